/*
 * Builds fonts whose weight is parsed from the name's last dash-separated suffix, and measures
 * ascent, descent and line height through Pango. Construction only stores a name, weight and size;
 * metrics are measured lazily on the first ascender(), descender() or lineHeight() call and then
 * kept in a process-wide cache. The cache is keyed by weight and size only, so fonts with
 * different names but the same weight and size share one entry. The cache is guarded by a mutex.
 */
#include "platform/gfx/Font.h"

#include "platform/gfx/PangoSupport.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <utility>

namespace gfx {

Font::Font() : Font(systemFontName(FontWeight::Regular), FontWeight::Regular, 17) { }

Font::Font(std::string name, FontWeight weight, double size) : m_name(std::move(name)), m_weight(weight), m_size(size) { }

std::string Font::systemFontName(FontWeight weight)
{
    switch (weight) {
    case FontWeight::Light: return "NotoSansCJKsc-Light";
    case FontWeight::Regular: return "NotoSansCJKsc-Regular";
    case FontWeight::Medium: return "NotoSansCJKsc-Medium";
    case FontWeight::Semibold: return "NotoSansCJKsc-Semibold";
    case FontWeight::Bold: return "NotoSansCJKsc-Bold";
    }
    // Reached only for a value outside the five enumerators, which the switch does not cover.
    return "NotoSansCJKsc-Regular";
}

FontWeight Font::weightForName(const std::string& name)
{
    // rfind picks the last dash, so "Foo-Condensed-Bold" yields "bold", while a name with no dash
    // such as "HelveticaNeue" is Regular.
    auto dash = name.rfind('-');
    if (dash == std::string::npos)
        return FontWeight::Regular;
    std::string suffix = name.substr(dash + 1);
    // Lowercases through unsigned char so bytes above 127 stay valid for tolower;
    // "PingFangSC-Medium" then matches "medium". Unknown suffixes fall through to Regular.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    if (suffix == "light" || suffix == "thin" || suffix == "ultralight" || suffix == "extralight")
        return FontWeight::Light;
    if (suffix == "medium")
        return FontWeight::Medium;
    if (suffix == "semibold" || suffix == "demibold")
        return FontWeight::Semibold;
    if (suffix == "bold" || suffix == "heavy" || suffix == "black" || suffix == "condensedbold")
        return FontWeight::Bold;
    return FontWeight::Regular;
}

Font Font::systemFontOfSize(double size, FontWeight weight) { return Font(systemFontName(weight), weight, size); }

Font Font::boldSystemFontOfSize(double size) { return systemFontOfSize(size, FontWeight::Bold); }

Font Font::fontWithName(const std::string& name, double size) { return Font(name, weightForName(name), size); }

std::string Font::familyName() const { return "Noto Sans CJK SC"; }

Font Font::withSize(double size) const { return Font(m_name, m_weight, size); }

// Drops this font's name and returns the system font name for the new weight, keeping only the
// size.
Font Font::withWeight(FontWeight weight) const { return systemFontOfSize(m_size, weight); }

namespace {

struct Metrics {
    double ascent { 0 };
    double descent { 0 };
    double lineHeight { 0 };
};

Metrics metricsFor(const Font& font)
{
    static std::mutex lock;
    // Entries are never removed; each distinct weight and size pair adds one.
    static std::map<std::pair<int, double>, Metrics> cache;
    auto key = std::make_pair(static_cast<int>(font.weight()), font.pointSize());
    {
        std::lock_guard guard(lock);
        // The lock is released before measuring, so two threads can measure the same key at once;
        // each stores an equal result and the later store overwrites the earlier.
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    PangoContext* context = detail::pangoContext();
    PangoFontDescription* desc = detail::newFontDescription(font);
    PangoFontMetrics* fm = pango_context_get_metrics(context, desc, nullptr);
    Metrics m;
    // Pango reports metrics in units of PANGO_SCALE per point, so dividing gives points.
    m.ascent = pango_font_metrics_get_ascent(fm) / double(PANGO_SCALE);
    m.descent = pango_font_metrics_get_descent(fm) / double(PANGO_SCALE);
    pango_font_metrics_unref(fm);

    // The height of a laid-out line, so that it matches what TextLayout measures.
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, desc);
    // The sample contains a capital and a descender, and the logical rectangle of the laid-out
    // line supplies the height.
    pango_layout_set_text(layout, "Xg", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    m.lineHeight = logical.height / double(PANGO_SCALE);
    g_object_unref(layout);
    pango_font_description_free(desc);

    std::lock_guard guard(lock);
    cache[key] = m;
    return m;
}

}

double Font::ascender() const { return metricsFor(*this).ascent; }
// Pango's descent is a positive distance; negating it puts the descender below the baseline as the
// header promises.
double Font::descender() const { return -metricsFor(*this).descent; }
double Font::lineHeight() const { return metricsFor(*this).lineHeight; }

std::string Font::pangoDescription() const
{
    PangoFontDescription* desc = detail::newFontDescription(*this);
    // The string is allocated by GLib, so it is copied into a std::string and then released with
    // g_free.
    char* text = pango_font_description_to_string(desc);
    std::string result = text;
    g_free(text);
    pango_font_description_free(desc);
    return result;
}

}
