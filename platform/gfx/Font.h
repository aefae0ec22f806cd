#pragma once

#include <string>

namespace gfx {

enum class FontWeight { Light, Regular, Medium, Semibold, Bold };

// A font: a name and a point size. Every name draws with Noto Sans CJK SC, so that Chinese
// text renders; the weight is read from the name ("HelveticaNeue-Light", "PingFangSC-Medium",
// "HelveticaNeue-Bold", "HelveticaNeue" ...). Metrics come from the same engine that lays out
// text, so a label's line height and its measured text agree.
class Font {
public:
    // The system font at 17 points, regular.
    Font();

    static Font systemFontOfSize(double size, FontWeight = FontWeight::Regular);
    static Font boldSystemFontOfSize(double size);
    // Any font name is accepted; the suffix after the last '-' chooses the weight.
    static Font fontWithName(const std::string& name, double size);
    // The name the system font has at a weight: "NotoSansCJKsc-Light", "-Regular", "-Medium",
    // "-Semibold" or "-Bold".
    static std::string systemFontName(FontWeight);
    static FontWeight weightForName(const std::string& name);

    const std::string& fontName() const { return m_name; }
    // The family glyphs come from: always "Noto Sans CJK SC".
    std::string familyName() const;
    double pointSize() const { return m_size; }
    FontWeight weight() const { return m_weight; }

    Font withSize(double size) const;
    // The system font's name at that weight, at this size.
    Font withWeight(FontWeight) const;

    // In points; the descender is negative (below the baseline).
    double ascender() const;
    double descender() const;
    // The height of one laid-out line of text in this font.
    double lineHeight() const;

    // A Pango font description string ("Noto Sans CJK SC weight size") for this font.
    std::string pangoDescription() const;

    bool operator==(const Font& o) const { return m_name == o.m_name && m_size == o.m_size; }

private:
    Font(std::string name, FontWeight weight, double size);

    std::string m_name;
    FontWeight m_weight { FontWeight::Regular };
    double m_size { 17 };
};

}
