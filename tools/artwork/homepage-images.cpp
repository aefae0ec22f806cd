// Draws the home page's artwork into resources/images (all at @2x): the activity cover and
// banner placeholders, the banner backdrop, the clock of the remaining time and the shortcut
// tiles' icons shown until a tile's picture has loaded.
//
//   tools/artwork/draw-homepage-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

// A picture-frame mark (a sun over two hills) centred in a field, for covers not yet loaded.
void pictureMark(cairo_t* cr, double cx, double cy, double size, Rgba line)
{
    double w = size, h = size * 0.72;
    double x = cx - w / 2, y = cy - h / 2;
    setColor(cr, line);
    cairo_set_line_width(cr, size * 0.05);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    roundedRect(cr, x, y, w, h, size * 0.08);
    cairo_stroke(cr);
    cairo_arc(cr, x + w * 0.72, y + h * 0.3, size * 0.08, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, x + w * 0.1, y + h * 0.85);
    cairo_line_to(cr, x + w * 0.38, y + h * 0.45);
    cairo_line_to(cr, x + w * 0.58, y + h * 0.7);
    cairo_line_to(cr, x + w * 0.7, y + h * 0.58);
    cairo_line_to(cr, x + w * 0.9, y + h * 0.85);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// 300 x 144 points (the cover's 600 : 288): a pale field with the picture mark.
void promotePlaceholder()
{
    image("PromotePlaceholder", 300, 144, [](cairo_t* cr) {
        setColor(cr, hex(0xF2F3F5));
        cairo_paint(cr);
        pictureMark(cr, 150, 72, 56, hex(0xC8CBD0));
    });
}

// 320 x 175 points (the banner's 64 : 35): a soft red band with the picture mark.
void bannerPlaceholder()
{
    image("BannerPlaceHolder", 320, 175, [](cairo_t* cr) {
        auto* g = cairo_pattern_create_linear(0, 0, 320, 175);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.90, 0.90);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.84, 0.84);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        pictureMark(cr, 160, 87.5, 60, hex(0xE0A8A8));
    });
}

// 320 x 175 points: the backdrop behind the banners, a red gradient with light diagonal stripes.
void bannerBackground()
{
    image("BannerBG", 320, 175, [](cairo_t* cr) {
        auto* g = cairo_pattern_create_linear(0, 0, 0, 175);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.33, 0.31);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.84, 0.19, 0.20);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        setColor(cr, { 1, 1, 1, 0.08 });
        cairo_set_line_width(cr, 14);
        for (double x = -200; x < 360; x += 48) {
            cairo_move_to(cr, x, 175);
            cairo_line_to(cr, x + 175, 0);
        }
        cairo_stroke(cr);
    });
}

// 11 x 11 points: a clock outline, drawn in black and tinted by the card.
void actTimeIcon()
{
    image("ActTimeIcon", 11, 11, [](cairo_t* cr) {
        setColor(cr, hex(0x000000));
        cairo_set_line_width(cr, 1.1);
        cairo_arc(cr, 5.5, 5.5, 4.6, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 5.5, 2.8);
        cairo_line_to(cr, 5.5, 5.7);
        cairo_line_to(cr, 7.6, 6.9);
        cairo_stroke(cr);
    });
}

// 40 x 40 points: a round coloured disc with a white symbol, one per kind of shortcut.
template<class Symbol>
void shortcutIcon(const std::string& name, unsigned color, Symbol symbol)
{
    image(name, 40, 40, [&](cairo_t* cr) {
        setColor(cr, hex(color));
        cairo_arc(cr, 20, 20, 19, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        symbol(cr);
    });
}

void shortcutIcons()
{
    // A heart.
    shortcutIcon("FavoriteIcon", 0xF26B6B, [](cairo_t* cr) {
        cairo_move_to(cr, 20, 28);
        cairo_curve_to(cr, 8, 20, 11, 11, 16.5, 12);
        cairo_curve_to(cr, 18.5, 12.3, 19.5, 13.5, 20, 15);
        cairo_curve_to(cr, 20.5, 13.5, 21.5, 12.3, 23.5, 12);
        cairo_curve_to(cr, 29, 11, 32, 20, 20, 28);
        cairo_fill(cr);
    });
    // A list sheet.
    shortcutIcon("OrderItemIcon", 0x4A90E2, [](cairo_t* cr) {
        roundedRect(cr, 13, 11, 14, 18, 2);
        cairo_stroke(cr);
        for (double y : { 16.0, 20.0, 24.0 }) {
            cairo_move_to(cr, 16.5, y);
            cairo_line_to(cr, 23.5, y);
        }
        cairo_stroke(cr);
    });
    // A ticket with a notch.
    shortcutIcon("CouponItemIcon", 0xF5A623, [](cairo_t* cr) {
        roundedRect(cr, 11, 14, 18, 12, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, 17, 14);
        cairo_line_to(cr, 17, 26);
        cairo_set_dash(cr, (const double[]) { 1.5, 1.5 }, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    });
    // A telephone handset.
    shortcutIcon("SupportIcon", 0x2BB673, [](cairo_t* cr) {
        cairo_set_line_width(cr, 3.2);
        cairo_move_to(cr, 14, 13);
        cairo_curve_to(cr, 13, 21, 19, 27, 27, 26);
        cairo_stroke(cr);
        cairo_arc(cr, 14.5, 13, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, 27, 25.5, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    // A wallet.
    shortcutIcon("BalanceItemIcon", 0x9B59B6, [](cairo_t* cr) {
        roundedRect(cr, 11, 14, 18, 13, 2);
        cairo_stroke(cr);
        cairo_rectangle(cr, 22, 18.5, 7, 4);
        cairo_fill(cr);
    });
    // A bell.
    shortcutIcon("ActItemIcon", 0xE94E4E, [](cairo_t* cr) {
        cairo_move_to(cr, 13, 25);
        cairo_line_to(cr, 27, 25);
        cairo_curve_to(cr, 25, 23, 25.5, 21, 25.5, 18);
        cairo_curve_to(cr, 25.5, 14, 23, 12, 20, 12);
        cairo_curve_to(cr, 17, 12, 14.5, 14, 14.5, 18);
        cairo_curve_to(cr, 14.5, 21, 15, 23, 13, 25);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_arc(cr, 20, 27.5, 2, 0, 2 * M_PI);
        cairo_fill(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    outputDir = argv[1];
    promotePlaceholder();
    bannerPlaceholder();
    bannerBackground();
    actTimeIcon();
    shortcutIcons();
    return 0;
}
