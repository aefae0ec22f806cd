/*
 * A width and height in points. isEmpty counts a zero, negative or NaN side as empty.
 */
#pragma once

namespace gfx {

struct Size {
    double width { 0 };
    double height { 0 };

    bool operator==(const Size&) const = default;
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
};

}
