#include "platform/gfx/PangoSupport.h"

namespace gfx::detail {

namespace {

struct ThreadContext {
    PangoFontMap* fontMap { nullptr };
    PangoContext* context { nullptr };

    ThreadContext()
    {
        fontMap = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72.0);
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72.0);
        pango_context_set_round_glyph_positions(context, FALSE);
        PangoLanguage* zh = pango_language_from_string("zh-cn");
        pango_context_set_language(context, zh);
    }
    ~ThreadContext()
    {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
};

}

PangoContext* pangoContext()
{
    thread_local ThreadContext tc;
    return tc.context;
}

PangoFontDescription* newFontDescription(const Font& font)
{
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, "Noto Sans CJK SC");
    PangoWeight w = PANGO_WEIGHT_NORMAL;
    switch (font.weight()) {
    case FontWeight::Light: w = PANGO_WEIGHT_LIGHT; break;
    case FontWeight::Regular: w = PANGO_WEIGHT_NORMAL; break;
    case FontWeight::Medium: w = PANGO_WEIGHT_MEDIUM; break;
    case FontWeight::Semibold: w = PANGO_WEIGHT_SEMIBOLD; break;
    case FontWeight::Bold: w = PANGO_WEIGHT_BOLD; break;
    }
    pango_font_description_set_weight(desc, w);
    pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
    return desc;
}

}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig loses a few bytes while parsing its configuration files when Pango first starts
// it; that is the library's own and happens once per process. Every program that draws text
// links this file, so the leak checker of sanitizer builds is told here. (Only one definition
// of this hook may exist in a program.)
// WPE WebKit's own allocator hands out blocks from inside the engine (some from its script
// engine's generated code) that it keeps for the life of the process and never frees, as WebKit
// cannot be shut down; the web view (platform/web) runs it in every program that shows a page,
// and the script runtime (platform/script) runs its JavaScriptCore in every script screen.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libWPEWebKit-1.1.so\n";
}
#endif
