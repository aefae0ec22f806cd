#pragma once

#include "platform/foundation/Value.h"
#include "platform/gfx/Rect.h"

#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace script {

// A length of a flex style: none (auto), points, or a percentage of the parent's inner size.
struct FlexLength {
    enum class Kind { Auto, Points, Percent };
    Kind kind { Kind::Auto };
    double value { 0 };

    bool isAuto() const { return kind == Kind::Auto; }
    // NaN for auto, and for a percentage of an unknown size.
    double resolve(double parent) const;
    // A number is points, "50%" a percentage, anything else auto.
    static FlexLength from(const fnd::Value&);
};

struct FlexStyle {
    enum class Justify { Start, Center, End, SpaceBetween, SpaceAround, SpaceEvenly };
    enum class Align { Auto, Stretch, Start, Center, End };
    enum Edge { Left, Top, Right, Bottom };

    bool row { false };
    Justify justify { Justify::Start };
    Align alignItems { Align::Stretch };
    Align alignSelf { Align::Auto };
    double grow { 0 };
    double shrink { 0 };
    FlexLength basis;
    FlexLength width, height, minWidth, minHeight, maxWidth, maxHeight;
    double padding[4] { 0, 0, 0, 0 };
    double margin[4] { 0, 0, 0, 0 };
    bool absolute { false };
    FlexLength left, top, right, bottom;
    bool hidden { false };

    // Takes one style property by its script name ("flexDirection", "paddingHorizontal", ...);
    // false when the name is not a layout property.
    bool set(std::string_view name, const fnd::Value&);
    static bool isLayoutProperty(std::string_view name);
};

// A node of the layout tree: its style, children and, for leaves that size themselves (text,
// inputs), a measure function that gets the width available (infinite when unbounded).
struct FlexNode {
    FlexStyle style;
    std::vector<FlexNode*> children;
    std::function<gfx::Size(double availableWidth)> measure;
    // Children lay out along an unbounded main axis (a scroll view's content).
    bool scrollsContent { false };

    // Results, relative to the parent node.
    gfx::Rect frame;
    gfx::Size contentSize;

    // Internal: sizes already worked out in this pass.
    struct Key {
        double w;
        int wMode;
        double h;
        int hMode;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, gfx::Size> cache;
    unsigned cacheGeneration { 0 };
};

// Lays the tree out inside a box of the given size: the root gets exactly that size.
void layoutFlexTree(FlexNode& root, gfx::Size size);

}
