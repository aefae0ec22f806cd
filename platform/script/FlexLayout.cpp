/*
 * Computes flexbox-style frames for a tree of FlexNodes. FlexStyle::set turns script style
 * properties into lengths, edges and alignment, and layoutFlexTree lays out the tree from a root
 * of a given size. layoutNode sizes each visible flow child along the main axis from its basis,
 * grow and shrink, then writes frames and recurses with exact sizes when committing. measureNode
 * runs the same function without committing and caches sizes per constraint; the cache is dropped
 * when the global generation, bumped by each layoutFlexTree call, changes. Absolute children are
 * placed after the flow items, against the node's own outer size.
 */
#include "platform/script/FlexLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace script {

namespace {

// NaN marks an unknown or auto length throughout, so every check goes through std::isnan, since
// NaN never compares equal to itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

enum class Mode { Undefined, Exactly, AtMost };

// Undefined means no limit and leaves size as NaN; exactly and atMost clamp negative sizes to
// zero, so atMost(-5) becomes atMost(0).
struct Constraint {
    double size { NaN };
    Mode mode { Mode::Undefined };

    static Constraint exactly(double v) { return { std::max(0.0, v), Mode::Exactly }; }
    static Constraint atMost(double v) { return { std::max(0.0, v), Mode::AtMost }; }
    static Constraint undefined() { return {}; }
    double known() const { return mode == Mode::Undefined ? NaN : size; }
};

// The max is applied before the min, so the min wins when the two conflict: v=50, min=80, max=60
// gives 60, then 80. Percent limits resolve to NaN when the parent is unknown and are then
// ignored; the result is never negative.
double clampLength(double v, const FlexLength& min, const FlexLength& max, double parent)
{
    double lo = min.resolve(parent);
    double hi = max.resolve(parent);
    if (!std::isnan(hi))
        v = std::min(v, hi);
    if (!std::isnan(lo))
        v = std::max(v, lo);
    return std::max(0.0, v);
}

// Fits a wanted size into a constraint.
double fit(double wanted, Constraint c)
{
    // Wanted 120 under AtMost 100 gives 100; under Exactly 100 it gives 100 even when only 40 is
    // wanted.
    if (c.mode == Mode::Exactly)
        return c.size;
    if (c.mode == Mode::AtMost)
        return std::min(wanted, c.size);
    return wanted;
}

// Shared by every tree; each layoutFlexTree call bumps it, and a node whose cacheGeneration
// differs clears its cache on its next measure.
unsigned s_generation = 1;

gfx::Size layoutNode(FlexNode& node, Constraint cw, Constraint ch, bool commit);

gfx::Size measureNode(FlexNode& node, Constraint cw, Constraint ch)
{
    if (node.cacheGeneration != s_generation) {
        node.cache.clear();
        node.cacheGeneration = s_generation;
    }
    // Undefined sizes are stored as 0 because a NaN in the key would never match. The mode is part
    // of the key, so Undefined and Exactly 0 stay distinct.
    FlexNode::Key key { cw.mode == Mode::Undefined ? 0 : cw.size, int(cw.mode), ch.mode == Mode::Undefined ? 0 : ch.size, int(ch.mode) };
    if (auto found = node.cache.find(key); found != node.cache.end())
        return found->second;
    // commit is false, so no frames are written, though contentSize is still updated.
    auto size = layoutNode(node, cw, ch, false);
    node.cache.emplace(key, size);
    return size;
}

// Per-flow-child state, with margins mapped onto the main and cross axes so rows and columns share
// code: marginMain sums both sides and marginMainStart is the leading one. basis is the size
// before flexing, main the size after grow or shrink.
struct Item {
    FlexNode* node;
    double marginMain, marginCross, marginMainStart, marginCrossStart;
    Constraint cross;
    FlexStyle::Align align;
    double basis { 0 };
    double main { 0 };
    double crossSize { 0 };
};

gfx::Size layoutNode(FlexNode& node, Constraint cw, Constraint ch, bool commit)
{
    const auto& s = node.style;
    double padH = s.padding[FlexStyle::Left] + s.padding[FlexStyle::Right];
    double padV = s.padding[FlexStyle::Top] + s.padding[FlexStyle::Bottom];

    // Absolute children are not hidden, so a node whose only children are absolute still takes the
    // flex path below.
    bool hasFlowChildren = std::any_of(node.children.begin(), node.children.end(), [](FlexNode* c) { return !c->style.hidden; });
    if (!hasFlowChildren) {
        gfx::Size content;
        // The measure function is skipped when both sides are exact, because fit would discard its
        // result; without one, the content stays 0x0. The width it gets excludes padding and is
        // infinite when the width is undefined.
        if (node.measure && !(cw.mode == Mode::Exactly && ch.mode == Mode::Exactly)) {
            double available = cw.mode == Mode::Undefined ? Infinity : std::max(0.0, cw.size - padH);
            content = node.measure(available);
        }
        node.contentSize = { content.width + padH, content.height + padV };
        return { fit(content.width + padH, cw), fit(content.height + padV, ch) };
    }

    bool row = s.row;
    Constraint mainC = row ? cw : ch;
    Constraint crossC = row ? ch : cw;
    double padMain = row ? padH : padV;
    double padCross = row ? padV : padH;
    double padMainStart = row ? s.padding[FlexStyle::Left] : s.padding[FlexStyle::Top];
    double padCrossStart = row ? s.padding[FlexStyle::Top] : s.padding[FlexStyle::Left];

    double innerMain = mainC.mode == Mode::Undefined ? NaN : mainC.size - padMain;
    double innerCross = crossC.mode == Mode::Undefined ? NaN : crossC.size - padCross;
    // A scrolling node treats its main axis as unbounded: children never grow to fill it, and
    // main-axis percentages resolve to NaN.
    bool mainKnown = mainC.mode == Mode::Exactly && !node.scrollsContent;
    double innerMainExact = mainKnown ? innerMain : NaN;
    double innerCrossExact = crossC.mode == Mode::Exactly ? innerCross : NaN;
    double innerW = row ? innerMainExact : innerCrossExact;
    double innerH = row ? innerCrossExact : innerMainExact;

    std::vector<Item> items;
    std::vector<FlexNode*> absolutes;
    for (FlexNode* child : node.children) {
        const auto& cs = child->style;
        if (cs.hidden)
            continue;
        if (cs.absolute) {
            absolutes.push_back(child);
            continue;
        }
        // Auto inherits the parent's alignItems.
        Item item { child, 0, 0, 0, 0, {}, cs.alignSelf == FlexStyle::Align::Auto ? s.alignItems : cs.alignSelf };
        item.marginMainStart = row ? cs.margin[FlexStyle::Left] : cs.margin[FlexStyle::Top];
        item.marginMain = row ? cs.margin[FlexStyle::Left] + cs.margin[FlexStyle::Right] : cs.margin[FlexStyle::Top] + cs.margin[FlexStyle::Bottom];
        item.marginCrossStart = row ? cs.margin[FlexStyle::Top] : cs.margin[FlexStyle::Left];
        item.marginCross = row ? cs.margin[FlexStyle::Top] + cs.margin[FlexStyle::Bottom] : cs.margin[FlexStyle::Left] + cs.margin[FlexStyle::Right];

        const FlexLength& crossLength = row ? cs.height : cs.width;
        const FlexLength& mainLength = row ? cs.width : cs.height;
        // An explicit cross size wins, clamped by min and max. Otherwise a stretched item in an
        // exact cross fills it: inner cross 200 with margins 10+10 gives exactly 180. Otherwise it
        // is capped at the inner cross, or stays undefined.
        double crossStyle = crossLength.resolve(innerCrossExact);
        if (!std::isnan(crossStyle))
            item.cross = Constraint::exactly(clampLength(crossStyle, row ? cs.minHeight : cs.minWidth, row ? cs.maxHeight : cs.maxWidth, innerCrossExact));
        else if (item.align == FlexStyle::Align::Stretch && crossC.mode == Mode::Exactly)
            item.cross = Constraint::exactly(innerCross - item.marginCross);
        else if (!std::isnan(innerCross))
            item.cross = Constraint::atMost(innerCross - item.marginCross);

        // Precedence is flexBasis, then the main-axis width or height, then measuring the content.
        // Percentages need an exact inner main size.
        double basis = cs.basis.resolve(innerMainExact);
        if (std::isnan(basis))
            basis = mainLength.resolve(innerMainExact);
        if (std::isnan(basis)) {
            // Content is measured unbounded on the main axis inside scrolling or unknown
            // containers, otherwise at most the inner main size minus margins.
            Constraint mainMeasure = std::isnan(innerMain) || node.scrollsContent ? Constraint::undefined() : Constraint::atMost(innerMain - item.marginMain);
            auto size = row ? measureNode(*child, mainMeasure, item.cross) : measureNode(*child, item.cross, mainMeasure);
            basis = row ? size.width : size.height;
        }
        item.basis = clampLength(basis, row ? cs.minWidth : cs.minHeight, row ? cs.maxWidth : cs.maxHeight, innerMainExact);
        items.push_back(item);
    }

    // Shrink is weighted by basis, so larger items give up more space.
    double used = 0;
    double totalGrow = 0;
    double totalShrink = 0;
    for (const auto& item : items) {
        used += item.basis + item.marginMain;
        totalGrow += item.node->style.grow;
        totalShrink += item.node->style.shrink * item.basis;
    }
    // Shrinking also applies under an AtMost main constraint, but growing needs an exact one; with
    // no known space, free is 0 and items keep their basis.
    double available = mainKnown ? innerMain : (mainC.mode == Mode::AtMost && !node.scrollsContent ? innerMain : NaN);
    double free = std::isnan(available) ? 0 : available - used;
    // Grow: inner main 300, bases 100 and 50, grow 1 and 2, so free is 150 and both end at 150.
    // Shrink: available 100, same bases, shrink 1 each, so free is -50 and totalShrink 150, giving
    // 66.7 and 33.3.
    for (auto& item : items) {
        const auto& cs = item.node->style;
        item.main = item.basis;
        if (free > 0 && totalGrow > 0 && mainKnown)
            item.main += free * cs.grow / totalGrow;
        else if (free < 0 && totalShrink > 0)
            item.main += free * cs.shrink * item.basis / totalShrink;
        // Clamping after flexing does not hand the clipped space to other items.
        item.main = clampLength(item.main, row ? cs.minWidth : cs.minHeight, row ? cs.maxWidth : cs.maxHeight, innerMainExact);
    }

    double crossExtent = 0;
    double mainExtent = 0;
    for (auto& item : items) {
        // Non-exact cross sizes are measured with the main size fixed at its flexed value, so
        // wrapped content matches its final width.
        if (item.cross.mode == Mode::Exactly) {
            item.crossSize = item.cross.size;
        } else {
            auto size = row ? measureNode(*item.node, Constraint::exactly(item.main), item.cross)
                            : measureNode(*item.node, item.cross, Constraint::exactly(item.main));
            item.crossSize = row ? size.height : size.width;
        }
        crossExtent = std::max(crossExtent, item.crossSize + item.marginCross);
        mainExtent += item.main + item.marginMain;
    }

    // A scrolling node takes its constraint's size on the main axis as its own; when that
    // constraint is undefined, the lines below fall back to the content extent.
    double width = row ? fit(mainExtent + padMain, node.scrollsContent ? Constraint::exactly(cw.size) : cw) : fit(crossExtent + padCross, cw);
    double height = row ? fit(crossExtent + padCross, ch) : fit(mainExtent + padMain, node.scrollsContent && ch.mode != Mode::Undefined ? Constraint::exactly(ch.size) : ch);
    if (node.scrollsContent && cw.mode == Mode::Undefined && row)
        width = mainExtent + padMain;
    if (node.scrollsContent && ch.mode == Mode::Undefined && !row)
        height = mainExtent + padMain;
    // The full content extent, which for a scrolling node can exceed its own size.
    node.contentSize = row ? gfx::Size { mainExtent + padMain, crossExtent + padCross } : gfx::Size { crossExtent + padCross, mainExtent + padMain };

    // Measurement ends here without touching frames.
    if (!commit)
        return { width, height };

    // A scrolling node lays out over its content length, so remaining is 0 and justify adds no
    // space.
    double finalInnerMain = node.scrollsContent ? mainExtent : (row ? width : height) - padMain;
    double finalInnerCross = (row ? height : width) - padCross;
    // Never negative: overflowing items are not shifted back.
    double remaining = std::max(0.0, finalInnerMain - mainExtent);
    double position = padMainStart;
    double gap = 0;
    auto count = double(items.size());
    // With 90 left over and 3 items: SpaceBetween gives gaps of 45 from the start; SpaceAround
    // gives gaps of 30 and starts 15 in; SpaceEvenly gives gaps of 22.5 and starts 22.5 in.
    switch (s.justify) {
    case FlexStyle::Justify::Start: break;
    case FlexStyle::Justify::Center: position += remaining / 2; break;
    case FlexStyle::Justify::End: position += remaining; break;
    case FlexStyle::Justify::SpaceBetween: gap = count > 1 ? remaining / (count - 1) : 0; break;
    case FlexStyle::Justify::SpaceAround:
        gap = count > 0 ? remaining / count : 0;
        position += gap / 2;
        break;
    case FlexStyle::Justify::SpaceEvenly:
        gap = remaining / (count + 1);
        position += gap;
        break;
    }
    for (auto& item : items) {
        double crossSize = item.crossSize;
        const FlexLength& crossLength = row ? item.node->style.height : item.node->style.width;
        // An auto cross size stretches to the final inner cross even when sizing saw no exact
        // cross, as when the container took its cross size from its largest item.
        if (item.align == FlexStyle::Align::Stretch && crossLength.isAuto())
            crossSize = std::max(0.0, finalInnerCross - item.marginCross);
        double crossPosition = padCrossStart + item.marginCrossStart;
        // Can be negative, so centered or end-aligned items then start before the padding edge.
        double crossFree = finalInnerCross - crossSize - item.marginCross;
        if (item.align == FlexStyle::Align::Center)
            crossPosition += crossFree / 2;
        else if (item.align == FlexStyle::Align::End)
            crossPosition += crossFree;
        double mainPosition = position + item.marginMainStart;
        // Frames are relative to the parent's origin, and the padding is already in the positions.
        gfx::Rect frame = row ? gfx::Rect(mainPosition, crossPosition, item.main, crossSize) : gfx::Rect(crossPosition, mainPosition, crossSize, item.main);
        item.node->frame = frame;
        // The committed recursion gives the child exactly its frame size.
        layoutNode(*item.node, Constraint::exactly(frame.size.width), Constraint::exactly(frame.size.height), true);
        position += item.main + item.marginMain + gap;
    }

    // Offsets and percentages resolve against the node's outer size, not its inner box. With left
    // 10 and right 20 in a width of 300 and no width set, w becomes 270. A missing side is
    // measured with the width capped at the container width and the height unbounded.
    for (FlexNode* child : absolutes) {
        const auto& cs = child->style;
        double left = cs.left.resolve(width), right = cs.right.resolve(width);
        double top = cs.top.resolve(height), bottom = cs.bottom.resolve(height);
        double w = cs.width.resolve(width), h = cs.height.resolve(height);
        if (std::isnan(w) && !std::isnan(left) && !std::isnan(right))
            w = width - left - right;
        if (std::isnan(h) && !std::isnan(top) && !std::isnan(bottom))
            h = height - top - bottom;
        if (std::isnan(w) || std::isnan(h)) {
            auto size = measureNode(*child, std::isnan(w) ? Constraint::atMost(width) : Constraint::exactly(w),
                std::isnan(h) ? Constraint::undefined() : Constraint::exactly(h));
            if (std::isnan(w))
                w = size.width;
            if (std::isnan(h))
                h = size.height;
        }
        // With no offset, the child sits at the padding start. Only the left and top margins move
        // it.
        double x = !std::isnan(left) ? left : !std::isnan(right) ? width - right - w : s.padding[FlexStyle::Left];
        double y = !std::isnan(top) ? top : !std::isnan(bottom) ? height - bottom - h : s.padding[FlexStyle::Top];
        child->frame = { x + cs.margin[FlexStyle::Left], y + cs.margin[FlexStyle::Top], w, h };
        layoutNode(*child, Constraint::exactly(w), Constraint::exactly(h), true);
    }
    (void)innerW;
    (void)innerH;
    return { width, height };
}

// The suffix after the prefix picks the edges: none means all four, and unknown suffixes change
// nothing. Later calls overwrite, so padding 10 then paddingLeft 4 leaves the left at 4.
void setEdges(double (&edges)[4], std::string_view name, std::string_view prefix, double v)
{
    auto rest = name.substr(prefix.size());
    if (rest.empty()) {
        std::fill(std::begin(edges), std::end(edges), v);
    } else if (rest == "Horizontal") {
        edges[FlexStyle::Left] = edges[FlexStyle::Right] = v;
    } else if (rest == "Vertical") {
        edges[FlexStyle::Top] = edges[FlexStyle::Bottom] = v;
    } else if (rest == "Left") {
        edges[FlexStyle::Left] = v;
    } else if (rest == "Right") {
        edges[FlexStyle::Right] = v;
    } else if (rest == "Top") {
        edges[FlexStyle::Top] = v;
    } else if (rest == "Bottom") {
        edges[FlexStyle::Bottom] = v;
    }
}

// Any unrecognized string yields the fallback.
FlexStyle::Align alignFrom(const std::string& text, FlexStyle::Align fallback)
{
    if (text == "stretch")
        return FlexStyle::Align::Stretch;
    if (text == "flex-start")
        return FlexStyle::Align::Start;
    if (text == "center")
        return FlexStyle::Align::Center;
    if (text == "flex-end")
        return FlexStyle::Align::End;
    if (text == "auto")
        return FlexStyle::Align::Auto;
    return fallback;
}

// The only names FlexStyle::set accepts; it returns false for any other.
constexpr std::string_view LayoutProperties[] = {
    "flexDirection", "justifyContent", "alignItems", "alignSelf", "flex", "flexGrow", "flexShrink", "flexBasis",
    "width", "height", "minWidth", "minHeight", "maxWidth", "maxHeight",
    "padding", "paddingHorizontal", "paddingVertical", "paddingLeft", "paddingRight", "paddingTop", "paddingBottom",
    "margin", "marginHorizontal", "marginVertical", "marginLeft", "marginRight", "marginTop", "marginBottom",
    "position", "left", "top", "right", "bottom", "display",
};

} // namespace

// For example 50% of 300 gives 150; a percent of an unknown parent gives NaN.
double FlexLength::resolve(double parent) const
{
    switch (kind) {
    case Kind::Auto: return NaN;
    case Kind::Points: return value;
    case Kind::Percent: return std::isnan(parent) ? NaN : parent * value / 100;
    }
    return NaN;
}

// Numbers become points and strings ending in % become percents of the number before the sign.
// Anything else, including plain numeric strings, yields a default-constructed FlexLength.
FlexLength FlexLength::from(const fnd::Value& v)
{
    if (v.type() == fnd::Value::Type::Integer || v.type() == fnd::Value::Type::Double)
        return { Kind::Points, v.doubleValue() };
    if (auto text = v.asString(); text && !text->empty() && text->back() == '%')
        return { Kind::Percent, fnd::Value(text->substr(0, text->size() - 1)).doubleValue() };
    return {};
}

bool FlexStyle::isLayoutProperty(std::string_view name)
{
    return std::find(std::begin(LayoutProperties), std::end(LayoutProperties), name) != std::end(LayoutProperties);
}

bool FlexStyle::set(std::string_view name, const fnd::Value& v)
{
    if (!isLayoutProperty(name))
        return false;
    if (name == "flexDirection") {
        // Any value other than "row" makes the node a column.
        row = v.stringValue() == "row";
    } else if (name == "justifyContent") {
        auto t = v.stringValue();
        // Unknown values fall back to Start.
        justify = t == "center" ? Justify::Center : t == "flex-end" ? Justify::End : t == "space-between" ? Justify::SpaceBetween
            : t == "space-around" ? Justify::SpaceAround : t == "space-evenly" ? Justify::SpaceEvenly : Justify::Start;
    } else if (name == "alignItems") {
        alignItems = alignFrom(v.stringValue(), Align::Stretch);
        // Items inherit alignItems through Auto, so it must never be Auto itself.
        if (alignItems == Align::Auto)
            alignItems = Align::Stretch;
    } else if (name == "alignSelf") {
        alignSelf = alignFrom(v.stringValue(), Align::Auto);
    } else if (name == "flex") {
        // flex 2 gives grow 2, shrink 1 and basis 0, so items share space purely by grow; zero or
        // negative clears grow and shrink and resets the basis.
        double f = v.doubleValue();
        grow = f > 0 ? f : 0;
        shrink = f > 0 ? 1 : 0;
        basis = f > 0 ? FlexLength { FlexLength::Kind::Points, 0 } : FlexLength {};
    } else if (name == "flexGrow") {
        // Negative factors clamp to zero.
        grow = std::max(0.0, v.doubleValue());
    } else if (name == "flexShrink") {
        shrink = std::max(0.0, v.doubleValue());
    } else if (name == "flexBasis") {
        basis = FlexLength::from(v);
    } else if (name == "width") {
        width = FlexLength::from(v);
    } else if (name == "height") {
        height = FlexLength::from(v);
    } else if (name == "minWidth") {
        minWidth = FlexLength::from(v);
    } else if (name == "minHeight") {
        minHeight = FlexLength::from(v);
    } else if (name == "maxWidth") {
        maxWidth = FlexLength::from(v);
    } else if (name == "maxHeight") {
        maxHeight = FlexLength::from(v);
    } else if (name.starts_with("padding")) {
        // Edges take plain numbers through doubleValue, not FlexLengths.
        setEdges(padding, name, "padding", v.doubleValue());
    } else if (name.starts_with("margin")) {
        setEdges(margin, name, "margin", v.doubleValue());
    } else if (name == "position") {
        // Any value other than "absolute" keeps the child in flow.
        absolute = v.stringValue() == "absolute";
    } else if (name == "left") {
        left = FlexLength::from(v);
    } else if (name == "top") {
        top = FlexLength::from(v);
    } else if (name == "right") {
        right = FlexLength::from(v);
    } else if (name == "bottom") {
        bottom = FlexLength::from(v);
    } else if (name == "display") {
        // Any value other than "none" shows the node.
        hidden = v.stringValue() == "none";
    }
    // True for every layout property, even when its value was not recognized.
    return true;
}

// Bumping the generation first makes every node's cache stale, so no size measured in an earlier
// layout is reused.
void layoutFlexTree(FlexNode& root, gfx::Size size)
{
    ++s_generation;
    root.frame = { 0, 0, size.width, size.height };
    layoutNode(root, Constraint::exactly(size.width), Constraint::exactly(size.height), true);
}

}
