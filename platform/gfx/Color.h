#pragma once

#include <cstdint>

namespace gfx {

// An sRGB colour with straight (not premultiplied) components from 0 to 1.
class Color {
public:
    double red { 0 }, green { 0 }, blue { 0 }, alpha { 0 };

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1.0) : red(r), green(g), blue(b), alpha(a) { }

    static constexpr Color fromWhite(double white, double a = 1.0) { return { white, white, white, a }; }
    // Opaque; bits 16-23 red, 8-15 green, 0-7 blue, each over 255; higher bits are ignored.
    static Color fromHex(std::uint64_t rgb);
    // Straight 0xAARRGGBB.
    static Color fromARGB32(std::uint32_t argb);

    static constexpr Color white() { return { 1, 1, 1, 1 }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color gray() { return fromWhite(0.5); }
    static constexpr Color lightGray() { return fromWhite(2.0 / 3.0); }
    static constexpr Color darkGray() { return fromWhite(1.0 / 3.0); }

    Color withAlpha(double a) const { return { red, green, blue, a }; }
    bool isOpaque() const { return alpha >= 1.0; }
    // Straight 0xAARRGGBB, each component rounded to 8 bits.
    std::uint32_t toARGB32() const;
    // Every component within `tolerance` of the other's (default: less than one 8-bit step).
    bool isClose(const Color& other, double tolerance = 0.5 / 255.0) const;

    bool operator==(const Color&) const = default;
};

}
