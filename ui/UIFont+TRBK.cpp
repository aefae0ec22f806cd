/*
 * Works out the four weight names once, from system fonts at size 17, and keeps them. Every font
 * style and fontWithWeight looks up a name by weight, then builds the font by that name at the
 * size it needs.
 */
#include "ui/UIFont+TRBK.h"

#include <array>
#include <mutex>

namespace {

// Weight names in the order light, regular, medium, bold. This platform's Foundation is a
// recent one, so the names are the system font's at each weight.
const std::array<std::string, 4>& weightNames()
{
    static std::array<std::string, 4> names;
    static std::once_flag once;
    // call_once lets only the first caller fill the array and makes any concurrent caller wait, so
    // the names are never read half-filled.
    std::call_once(once, [] {
        // Size 17 only serves to obtain a name; the size actually used comes from the caller
        // later.
        names[0] = gfx::Font::systemFontOfSize(17, gfx::FontWeight::Light).fontName();
        names[1] = gfx::Font::systemFontOfSize(17, gfx::FontWeight::Regular).fontName();
        names[2] = gfx::Font::systemFontOfSize(17, gfx::FontWeight::Medium).fontName();
        names[3] = gfx::Font::systemFontOfSize(17, gfx::FontWeight::Bold).fontName();
    });
    return names;
}

gfx::Font styled(std::int32_t weight, double size)
{
    return gfx::Font::fontWithName(weightFontName(weight), size);
}

}

std::string weightFontName(std::int32_t weight)
{
    auto& names = weightNames();
    // Weight 1 and any unlisted value both take the regular name in names[1].
    switch (weight) {
    case 0:
        return names[0];
    case 2:
        return names[2];
    case 3:
        return names[3];
    default:
        return names[1];
    }
}

gfx::Font F0() { return styled(0, 9); }
gfx::Font F1() { return styled(0, 10); }
gfx::Font F2() { return styled(1, 12); }
gfx::Font F3() { return styled(1, 14); }
gfx::Font F4() { return styled(1, 15); }
gfx::Font F5() { return styled(1, 16); }
gfx::Font F6() { return styled(1, 17); }
gfx::Font F7() { return styled(2, 20); }
gfx::Font F8() { return styled(1, 24); }
gfx::Font F9() { return styled(1, 30); }

gfx::Font fontFromTRBKStyle(std::int32_t style)
{
    // After the cast to unsigned, negative numbers fall to default along with numbers above 9; for
    // example, -1 gives F6.
    switch (static_cast<std::uint32_t>(style)) {
    case 0: return F0();
    case 1: return F1();
    case 2: return F2();
    case 3: return F3();
    case 4: return F4();
    case 5: return F5();
    case 6: return F6();
    case 7: return F7();
    case 8: return F8();
    case 9: return F9();
    default: return F6();
    }
}

gfx::Font fontWithWeight(const gfx::Font& font, std::int32_t weight)
{
    return gfx::Font::fontWithName(weightFontName(weight), font.pointSize());
}
