/*
 * Keeps UTF-8 text with attribute runs that, after every change, cover the text in order with no
 * empty runs and no two equal neighbours. Appends add runs at the end. addAttributes splits runs
 * at the range's edges and merges into the runs inside. Each change ends with coalesce, which
 * restores that rule.
 */
#include "platform/gfx/AttributedString.h"

#include <algorithm>
#include <utility>

namespace gfx {

TextAttributes TextAttributes::mergedWith(const TextAttributes& over) const
{
    TextAttributes r = *this;
    if (over.font)
        r.font = over.font;
    if (over.color)
        r.color = over.color;
    if (over.backgroundColor)
        r.backgroundColor = over.backgroundColor;
    if (over.strikethroughColor)
        r.strikethroughColor = over.strikethroughColor;
    // A merge can turn a flag on but never off.
    r.strikethrough = strikethrough || over.strikethrough;
    r.underline = underline || over.underline;
    return r;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) : m_text(std::move(text))
{
    if (!m_text.empty())
        m_runs.push_back({ 0, m_text.size(), std::move(attributes) });
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes)
{
    if (text.empty())
        return;
    m_runs.push_back({ m_text.size(), text.size(), attributes });
    m_text += text;
    coalesce();
}

void AttributedString::append(const AttributedString& other)
{
    std::size_t offset = m_text.size();
    m_text += other.m_text;
    // Only text and runs are taken from other; this string keeps its own paragraph style.
    for (auto run : other.m_runs) {
        run.start += offset;
        m_runs.push_back(std::move(run));
    }
    coalesce();
}

void AttributedString::splitAt(std::size_t index)
{
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        // The bounds are strict: an index on a run boundary or at the end splits nothing.
        if (index > run.start && index < run.start + run.length) {
            Run tail = run;
            tail.start = index;
            tail.length = run.start + run.length - index;
            run.length = index - run.start;
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
    }
}

void AttributedString::addAttributes(const TextAttributes& attributes, std::size_t start, std::size_t length)
{
    start = std::min(start, m_text.size());
    // Clamping length to what remains keeps start + length from overflowing. For "aé" (61 C3 A9),
    // start 2 and length 1 widen to [1, 3), so the whole "é" is covered.
    std::size_t end = start + std::min(length, m_text.size() - start);
    auto isContinuation = [this](std::size_t i) { return i < m_text.size() && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80; };
    while (start > 0 && isContinuation(start))
        --start;
    while (isContinuation(end))
        ++end;
    if (start >= end)
        return;
    splitAt(start);
    splitAt(end);
    // After the two splits each run lies wholly inside or wholly outside the range, so whole-run
    // checks suffice.
    for (auto& run : m_runs)
        if (run.start >= start && run.start + run.length <= end)
            run.attributes = run.attributes.mergedWith(attributes);
    coalesce();
}

TextAttributes AttributedString::attributesAt(std::size_t index) const
{
    for (auto& run : m_runs)
        if (index >= run.start && index < run.start + run.length)
            return run.attributes;
    return {};
}

void AttributedString::coalesce()
{
    std::vector<Run> merged;
    for (auto& run : m_runs) {
        if (run.length == 0)
            continue;
        // Runs are kept in order, so only the last merged run can join the next one.
        if (!merged.empty() && merged.back().attributes == run.attributes
            && merged.back().start + merged.back().length == run.start) {
            merged.back().length += run.length;
            continue;
        }
        merged.push_back(run);
    }
    m_runs = std::move(merged);
}

}
