// Draws the demo store's pictures from its world file (tools/demo-store/world.json): one
// product drawing per goods (front and label), the brand badges, the activity covers, the
// banners and the shortcut icons, all as plain PNG files named as the world names them. The
// build runs it into the demo store's pictures folder; by hand:
//
//   tools/artwork/draw-demo-store-images <pictures folder>

#include "Artwork.h"

#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace artwork;
using json = nlohmann::json;

// Set once by main from its second argument; picture() prefixes every file name with it, so it
// must be set before any picture is drawn.
std::string folder;

// Only the form "#RRGGBB" is read: seven characters starting with '#', the six after it parsed as
// a hex number for hex(). Anything else, including the empty string a missing field gives, returns
// fallback. So "#E8363C" gives hex(0xE8363C), while "E8363C" (six characters) gives mid grey
// unless the caller passes another fallback.
Rgba colorOf(const std::string& text, Rgba fallback = hex(0x888888))
{
    if (text.size() != 7 || text[0] != '#')
        return fallback;
    return hex(unsigned(std::stoul(text.substr(1), nullptr, 16)));
}

// Blends every channel, alpha included, linearly: t = 0 gives a and t = 1 gives b. Mixing with
// black at t = 0.25 keeps three quarters of each channel, so 0.8 becomes 0.6.
Rgba mix(Rgba a, Rgba b, double t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

// Light colours get dark text and the other way round.
Rgba ink(Rgba background)
{
    // Weighted brightness with weights summing to 1, so it stays in the 0..1 channel range. Pure
    // yellow (1, 1, 0) gives 0.886, above 0.62, so text is dark grey; pure red (1, 0, 0) gives
    // 0.299, so text is white.
    double light = 0.299 * background.r + 0.587 * background.g + 0.114 * background.b;
    return light > 0.62 ? hex(0x333333) : hex(0xFFFFFF);
}

// A picture of width x height pixels, drawn by draw(cr), written as <folder>/<name>.png.
template<class Draw>
void picture(const std::string& name, int width, int height, Draw draw)
{
    // Each picture gets its own new image surface, which starts fully transparent. A draw that
    // paints no background, as the round shortcut tiles don't, leaves its corners transparent in
    // the PNG.
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    std::string path = folder + "/" + name + ".png";
    // A failed write is only reported on stderr. The run goes on with the remaining pictures, and
    // the exit status is unchanged.
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
}

// Text centred on (cx, cy), wrapped to width, in the CJK sans face.
void text(cairo_t* cr, const std::string& content, double cx, double cy, double width, double size, Rgba color, bool bold = false)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
    // The size is absolute, in picture pixels; PANGO_SCALE converts it to Pango units. Size 20
    // therefore means glyphs about 20 pixels tall.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    // Lines break at words and fall back to single characters when a word is wider than the box.
    // Chinese text, which has no spaces, still wraps.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, content.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    setColor(cr, color);
    // Vertical centring uses the laid-out height h, so a text that wraps to two lines moves up by
    // half its height. Horizontally the box starts at cx - width / 2, and the centre alignment
    // places each line inside it.
    cairo_move_to(cr, cx - width / 2, cy - h / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void fillRounded(cairo_t* cr, double x, double y, double w, double h, double r, Rgba color)
{
    roundedRect(cr, x, y, w, h, r);
    setColor(cr, color);
    cairo_fill(cr);
}

// A soft shadow under a package standing on the floor.
void floorShadow(cairo_t* cr, double cx, double y, double w)
{
    // The scale between save and restore turns the unit circle into an ellipse w / 2 across and 10
    // high. Restoring before the fill keeps the path but drops the scale, so later drawing is not
    // squashed. For example, w = 150 gives an ellipse 150 wide and 20 tall.
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    cairo_scale(cr, w / 2, 10);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, hex(0x000000, 0.12));
    cairo_fill(cr);
}

// The package's outline for a shape of the world file, in a 400 x 400 picture; returns the
// label's box (x, y, w, h).
struct Box {
    double x, y, w, h;
};

// Each branch draws the floor shadow first, then the package, and returns where the label goes. A
// shape the chain doesn't name falls through to the box at the end.
Box package(cairo_t* cr, const std::string& shape, Rgba body)
{
    Rgba dark = mix(body, hex(0x000000), 0.25);
    Rgba light = mix(body, hex(0xFFFFFF), 0.35);
    // Makes a horizontal gradient across x to x + w: dark at both edges and lightest at 35% of the
    // width. Only x and w affect it.
    auto shade = [&](double x, double y, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, dark.r, dark.g, dark.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.35, light.r, light.g, light.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, dark.r, dark.g, dark.b, 1);
        (void)y;
        (void)h;
        return p;
    };
    // Fills the current path with p and then strokes the same preserved path with a 2-pixel darker
    // outline. It destroys p, so each pattern from shade() must pass through it exactly once.
    auto fillWith = [&](cairo_pattern_t* p) {
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        setColor(cr, mix(body, hex(0x000000), 0.45));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    if (shape == "bottle") {
        floorShadow(cr, 200, 372, 150);
        fillRounded(cr, 178, 28, 44, 26, 5, mix(body, hex(0x000000), 0.4)); // cap
        cairo_new_path(cr);
        cairo_move_to(cr, 182, 54);
        cairo_line_to(cr, 218, 54);
        cairo_curve_to(cr, 220, 100, 262, 110, 262, 150);
        cairo_line_to(cr, 262, 350);
        cairo_curve_to(cr, 262, 366, 250, 370, 240, 370);
        cairo_line_to(cr, 160, 370);
        cairo_curve_to(cr, 150, 370, 138, 366, 138, 350);
        cairo_line_to(cr, 138, 150);
        cairo_curve_to(cr, 138, 110, 180, 100, 182, 54);
        cairo_close_path(cr);
        fillWith(shade(138, 0, 124, 0));
        return { 130, 190, 140, 110 };
    }
    if (shape == "can") {
        floorShadow(cr, 200, 366, 160);
        roundedRect(cr, 125, 60, 150, 300, 18);
        fillWith(shade(125, 0, 150, 0));
        // The lid is drawn after the body, so it lies over the can's top edge.
        fillRounded(cr, 135, 52, 130, 16, 8, hex(0xBFC5CA));
        return { 125, 150, 150, 120 };
    }
    if (shape == "jug") {
        floorShadow(cr, 200, 368, 220);
        fillRounded(cr, 150, 40, 40, 24, 5, mix(body, hex(0x000000), 0.4));
        roundedRect(cr, 95, 62, 210, 304, 28);
        fillWith(shade(95, 0, 210, 0));
        // The handle.
        cairo_set_line_width(cr, 14);
        // The 14-wide handle is stroked after the body and its outline, so it overlaps the jug's
        // right side.
        setColor(cr, mix(body, hex(0x000000), 0.3));
        cairo_move_to(cr, 230, 80);
        cairo_curve_to(cr, 300, 80, 300, 150, 270, 150);
        cairo_stroke(cr);
        return { 105, 170, 190, 130 };
    }
    if (shape == "carton") {
        floorShadow(cr, 200, 370, 200);
        cairo_new_path(cr);
        cairo_move_to(cr, 110, 90);
        cairo_line_to(cr, 200, 40);
        cairo_line_to(cr, 290, 90);
        cairo_line_to(cr, 290, 368);
        cairo_line_to(cr, 110, 368);
        cairo_close_path(cr);
        fillWith(shade(110, 0, 180, 0));
        fillRounded(cr, 190, 30, 20, 20, 3, hex(0xBFC5CA));
        return { 115, 150, 170, 140 };
    }
    if (shape == "bag" || shape == "sack" || shape == "pack") {
        floorShadow(cr, 200, 368, 230);
        cairo_new_path(cr);
        // The three shapes share one outline; only "sack" starts its top edge lower, at 60 instead
        // of 50.
        double top = shape == "sack" ? 60 : 50;
        cairo_move_to(cr, 95, top);
        cairo_line_to(cr, 305, top);
        cairo_curve_to(cr, 320, 160, 320, 280, 300, 366);
        cairo_line_to(cr, 100, 366);
        cairo_curve_to(cr, 80, 280, 80, 160, 95, top);
        cairo_close_path(cr);
        fillWith(shade(85, 0, 230, 0));
        // The sealed edge.
        for (int i = 0; i < 11; ++i) {
            setColor(cr, mix(body, hex(0x000000), 0.3));
            cairo_rectangle(cr, 100 + i * 19, top + 2, 9, 14);
            cairo_fill(cr);
        }
        return { 100, 150, 200, 140 };
    }
    if (shape == "jar" || shape == "cup") {
        floorShadow(cr, 200, 366, 200);
        bool cup = shape == "cup";
        cairo_new_path(cr);
        // A cup narrows from 200 wide at the rim to 140 at the base, while a jar stays 170 wide.
        // Both are shaded across 100 to 300.
        cairo_move_to(cr, cup ? 100 : 115, 100);
        cairo_line_to(cr, cup ? 300 : 285, 100);
        cairo_line_to(cr, cup ? 270 : 285, 360);
        cairo_line_to(cr, cup ? 130 : 115, 360);
        cairo_close_path(cr);
        fillWith(shade(100, 0, 200, 0));
        fillRounded(cr, cup ? 92 : 108, 78, cup ? 216 : 184, 30, 8, cup ? hex(0xE5E8E8) : mix(body, hex(0x000000), 0.4));
        return { 115, 170, 170, 120 };
    }
    if (shape == "roll") {
        floorShadow(cr, 200, 370, 260);
        // Six white rolls in a 3 x 2 stack. The body colour appears only on the band at 329, which
        // is drawn over the top row.
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                double x = 80 + col * 82, y = 110 + row * 130;
                roundedRect(cr, x, y, 76, 124, 20);
                setColor(cr, hex(0xFDFEFE));
                cairo_fill_preserve(cr);
                setColor(cr, hex(0xD5D8DC));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
        }
        fillRounded(cr, 70, 90, 260, 40, 10, body);
        return { 90, 180, 220, 90 };
    }
    if (shape == "tube") {
        floorShadow(cr, 200, 360, 260);
        cairo_new_path(cr);
        cairo_move_to(cr, 70, 150);
        cairo_line_to(cr, 300, 130);
        cairo_line_to(cr, 300, 270);
        cairo_line_to(cr, 70, 250);
        cairo_close_path(cr);
        fillWith(shade(70, 0, 230, 0));
        fillRounded(cr, 300, 170, 40, 60, 6, hex(0xFDFEFE));
        return { 90, 155, 190, 90 };
    }
    if (shape == "bar") {
        floorShadow(cr, 200, 330, 260);
        roundedRect(cr, 70, 150, 260, 170, 30);
        fillWith(shade(70, 0, 260, 0));
        return { 85, 175, 230, 120 };
    }
    // "box" and anything else: a box seen slightly from above.
    floorShadow(cr, 200, 370, 240);
    cairo_new_path(cr);
    cairo_move_to(cr, 80, 110);
    cairo_line_to(cr, 130, 60);
    cairo_line_to(cr, 330, 60);
    cairo_line_to(cr, 280, 110);
    cairo_close_path(cr);
    setColor(cr, light);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 280, 110);
    cairo_line_to(cr, 330, 60);
    cairo_line_to(cr, 330, 318);
    cairo_line_to(cr, 280, 368);
    cairo_close_path(cr);
    setColor(cr, dark);
    cairo_fill(cr);
    cairo_rectangle(cr, 80, 110, 200, 258);
    fillWith(shade(80, 0, 200, 0));
    return { 85, 170, 190, 130 };
}

void goodsPictures(const json& goods, const json& brands)
{
    // Matches the brand by name. If several brands share a name the last one wins; if none
    // matches, brandColor stays empty and the label falls back to white.
    std::string brandColor;
    for (auto& b : brands) {
        if (b.value("name", "") == goods.value("brand", ""))
            brandColor = b.value("color", "");
    }
    Rgba body = colorOf(goods.value("color", ""));
    Rgba label = colorOf(brandColor, hex(0xFFFFFF));
    // A goods without an id gets "0", so its files are goods-0 and goods-0-b.
    std::string id = std::to_string(goods.value("id", 0));
    std::string name = goods.value("title", "");
    std::string brand = goods.value("brand", "");
    // The product itself, its name on the label.
    picture("goods-" + id, 400, 400, [&](cairo_t* cr) {
        setColor(cr, hex(0xFFFFFF));
        cairo_paint(cr);
        Box box = package(cr, goods.value("shape", "box"), body);
        // The label is inset 6 pixels on each side and is 92% opaque white. Its top 34 pixels form
        // a band in the brand colour, and the brand name is centred on that band at box.y + 17.
        fillRounded(cr, box.x + 6, box.y, box.w - 12, box.h, 10, hex(0xFFFFFF, 0.92));
        fillRounded(cr, box.x + 6, box.y, box.w - 12, 34, 10, label);
        text(cr, brand, box.x + box.w / 2, box.y + 17, box.w - 16, 20, ink(label), true);
        // Drops everything up to and including the first space, so "Brand Milk 1L" becomes "Milk
        // 1L"; a title with no space is kept whole. The result is centred in the label below the
        // band.
        std::string shortName = name.substr(name.find(' ') == std::string::npos ? 0 : name.find(' ') + 1);
        text(cr, shortName, box.x + box.w / 2, box.y + 34 + (box.h - 34) / 2, box.w - 20, 17, hex(0x333333));
        // Off-sale goods get a translucent dark plaque across the middle with a white caption.
        if (goods.value("offSale", false)) {
            fillRounded(cr, 110, 180, 180, 44, 8, hex(0x000000, 0.55));
            text(cr, "已下架", 200, 202, 170, 24, hex(0xFFFFFF), true);
        }
    });
    // The label seen close: name, pack size and the bar code.
    picture("goods-" + id + "-b", 400, 400, [&](cairo_t* cr) {
        // A vertical gradient from the body colour, mixed 75% toward white, at the top to plain
        // white at the bottom.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 400);
        Rgba top = mix(body, hex(0xFFFFFF), 0.75);
        cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(p, 1, 1, 1, 1);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        fillRounded(cr, 40, 40, 320, 320, 18, hex(0xFFFFFF));
        fillRounded(cr, 40, 40, 320, 70, 18, label);
        text(cr, brand, 200, 75, 300, 30, ink(label), true);
        text(cr, name, 200, 160, 280, 24, hex(0x333333), true);
        text(cr, "规格 " + goods.value("spec", "") + " · " + goods.value("series", ""), 200, 215, 280, 18, hex(0x666666));
        // A bar code drawn from the digits (a picture of one, not a scannable symbol).
        std::string code = goods.value("barcode", "");
        // Each character becomes four bars from the low four bits of its digit value, least
        // significant first. A set bit gives a bar 3 wide and a clear bit 1.5, each followed by a
        // 2.2 gap. For '5' (binary 0101) the widths are 3, 1.5, 3, 1.5, advancing x by 17.8 in
        // all.
        double x = 90;
        for (char c : code) {
            int d = c - '0';
            for (int k = 0; k < 4; ++k) {
                double w = ((d >> k) & 1) ? 3 : 1.5;
                setColor(cr, hex(0x222222));
                cairo_rectangle(cr, x, 250, w, 60);
                cairo_fill(cr);
                x += w + 2.2;
            }
        }
        text(cr, code, 200, 326, 280, 16, hex(0x333333));
    });
}

void brandPicture(const json& brand)
{
    Rgba color = colorOf(brand.value("color", ""));
    std::string name = brand.value("name", "");
    picture(brand.value("picture", ""), 160, 160, [&](cairo_t* cr) {
        setColor(cr, hex(0xFFFFFF));
        cairo_paint(cr);
        cairo_arc(cr, 80, 70, 52, 0, 2 * M_PI);
        setColor(cr, color);
        cairo_fill(cr);
        // The first character of the name as the mark.
        std::size_t length = 1;
        unsigned char lead = static_cast<unsigned char>(name.empty() ? 'A' : name[0]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        text(cr, name.substr(0, length), 80, 70, 100, 52, ink(color), true);
        text(cr, name, 80, 142, 150, 20, hex(0x333333));
    });
}

// A wide picture with a title and a line of text on a coloured ground with a few circles.
void poster(const std::string& name, int width, int height, Rgba color, const std::string& title, const std::string& line)
{
    // The lambda captures by reference; picture() runs it before returning, so the parameters are
    // still alive.
    picture(name, width, height, [&](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, width, height);
        Rgba end = mix(color, hex(0x000000), 0.3);
        cairo_pattern_add_color_stop_rgb(p, 0, color.r, color.g, color.b);
        cairo_pattern_add_color_stop_rgb(p, 1, end.r, end.g, end.b);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        for (int i = 0; i < 6; ++i) {
            // Six faint circles with x from 10% to 95% of the width in 17% steps. Even i sit near
            // the top and odd i near the bottom, and the radius cycles through 12%, 16% and 20% of
            // the height. For example, i = 1 gives x = 0.27w, y = 0.85h and r = 0.16h.
            cairo_arc(cr, width * (0.1 + 0.17 * i), height * (i % 2 ? 0.85 : 0.15), height * (0.12 + 0.04 * (i % 3)), 0, 2 * M_PI);
            setColor(cr, hex(0xFFFFFF, 0.10));
            cairo_fill(cr);
        }
        // Title size is 16% of the height, so 57.6 on a 360-high cover; the line below it uses
        // 7.5%.
        text(cr, title, width / 2.0, height * 0.42, width * 0.86, height * 0.16, hex(0xFFFFFF), true);
        text(cr, line, width / 2.0, height * 0.68, width * 0.8, height * 0.075, hex(0xFFFFFF, 0.92));
    });
}

// The shortcut icons: a white glyph on a round coloured tile.
void shortcut(const std::string& name, Rgba color, const std::string& glyph)
{
    picture(name, 120, 120, [&](cairo_t* cr) {
        // Radius 56 in a 120 square leaves a 4-pixel transparent margin around the tile.
        cairo_arc(cr, 60, 60, 56, 0, 2 * M_PI);
        setColor(cr, color);
        cairo_fill(cr);
        text(cr, glyph, 60, 60, 100, 44, hex(0xFFFFFF), true);
    });
}

}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few bytes of its configuration for the life of the process (the build runs
// this program in sanitizer builds too).
extern "C" const char* __lsan_default_suppressions()
{
    // Tells LeakSanitizer to ignore leak reports whose stack passes through libfontconfig.so. The
    // function exists only when __SANITIZE_ADDRESS__ is defined.
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, and an unreadable world file with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <world.json> <pictures folder>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // Malformed JSON makes parse throw, and a missing key makes at() throw. Neither is caught, so
    // either one ends the program with std::terminate before or while drawing.
    json world = json::parse(in);
    folder = argv[2];

    // Drawn in the order goods, brands, activity covers (750 x 360), banners (750 x 410), then
    // extra home banners and shortcuts. Each goods gets the whole brand list because its label
    // colour comes from its brand.
    for (auto& goods : world.at("goods"))
        goodsPictures(goods, world.at("brands"));
    for (auto& brand : world.at("brands"))
        brandPicture(brand);
    for (auto& activity : world.at("activities"))
        poster(activity.value("cover", ""), 750, 360, colorOf(activity.value("color", "")), activity.value("title", ""), activity.value("remark", ""));
    for (auto& banner : world.at("banners"))
        poster(banner.value("picture", ""), 750, 410, colorOf(banner.value("color", "")), banner.value("name", ""), "点击查看详情");
    // Banners of the home page that the banner list does not have.
    for (auto& group : world.at("home")) {
        if (group.value("type", "") != "banner")
            continue;
        for (auto& item : group.at("content")) {
            bool drawn = false;
            for (auto& banner : world.at("banners"))
                drawn = drawn || banner.value("picture", "") == item.value("picture", "");
            if (!drawn)
                poster(item.value("picture", ""), 750, 410, hex(0x5D6D7E), item.value("title", ""), "Cratemill 本机演示");
        }
    }
    // Fixed shortcut tiles, each a colour and a single-character glyph. Their names are the same
    // on every run, whatever the world file holds.
    shortcut("shortcut-favorites", hex(0xF5A623), "常");
    shortcut("shortcut-orders", hex(0x4A90E2), "单");
    shortcut("shortcut-coupons", hex(0xE74C3C), "券");
    shortcut("shortcut-reminders", hex(0x9B59B6), "铃");
    shortcut("shortcut-balance", hex(0x27AE60), "¥");
    shortcut("shortcut-support", hex(0x16A085), "服");
    return 0;
}
