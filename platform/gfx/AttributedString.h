#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ParagraphStyle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gfx {

// What a run of text looks like; unset fields fall back to the drawing's defaults.
struct TextAttributes {
    std::optional<Font> font {};
    std::optional<Color> color {};
    std::optional<Color> backgroundColor {};
    bool strikethrough { false };
    // The strikethrough line's colour; the text colour when unset.
    std::optional<Color> strikethroughColor {};
    bool underline { false };

    // `over`'s set fields replace these; its flags are or-ed in.
    TextAttributes mergedWith(const TextAttributes& over) const;
    bool operator==(const TextAttributes&) const = default;
};

// UTF-8 text with attributes over byte ranges, and one paragraph style for the whole text.
class AttributedString {
public:
    struct Run {
        std::size_t start { 0 };
        std::size_t length { 0 };
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes = {});

    const std::string& string() const { return m_text; }
    std::size_t length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.empty(); }

    void append(const std::string& text, const TextAttributes& = {});
    void append(const AttributedString&);
    // Merges `attributes` over bytes [start, start + length), clamped to the text; ranges are
    // widened to whole UTF-8 characters.
    void addAttributes(const TextAttributes&, std::size_t start, std::size_t length);
    // The runs cover the whole text in order, without gaps or empty runs.
    const std::vector<Run>& runs() const { return m_runs; }
    TextAttributes attributesAt(std::size_t index) const;

    const std::optional<ParagraphStyle>& paragraphStyle() const { return m_paragraphStyle; }
    void setParagraphStyle(std::optional<ParagraphStyle> style) { m_paragraphStyle = style; }

    bool operator==(const AttributedString&) const = default;

private:
    void splitAt(std::size_t index);
    void coalesce();

    std::string m_text;
    std::vector<Run> m_runs;
    std::optional<ParagraphStyle> m_paragraphStyle;
};

}
