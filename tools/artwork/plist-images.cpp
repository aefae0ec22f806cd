// Draws the product list's artwork into resources/images (all at @2x): the favourite hearts of
// the goods rows (filled and outlined) and the picture of a search that found nothing.
//
//   tools/artwork/draw-plist-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

// A heart of the given width centred on (cx, cy): two lobes and a point below.
void heartPath(cairo_t* cr, double cx, double cy, double w)
{
    double s = w / 20.0;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + 8 * s);
    cairo_curve_to(cr, cx - 3 * s, cy + 5.5 * s, cx - 10 * s, cy + 1 * s, cx - 10 * s, cy - 3.5 * s);
    cairo_curve_to(cr, cx - 10 * s, cy - 7 * s, cx - 7.5 * s, cy - 9 * s, cx - 5 * s, cy - 9 * s);
    cairo_curve_to(cr, cx - 2.5 * s, cy - 9 * s, cx - 0.8 * s, cy - 7.5 * s, cx, cy - 5.5 * s);
    cairo_curve_to(cr, cx + 0.8 * s, cy - 7.5 * s, cx + 2.5 * s, cy - 9 * s, cx + 5 * s, cy - 9 * s);
    cairo_curve_to(cr, cx + 7.5 * s, cy - 9 * s, cx + 10 * s, cy - 7 * s, cx + 10 * s, cy - 3.5 * s);
    cairo_curve_to(cr, cx + 10 * s, cy + 1 * s, cx + 3 * s, cy + 5.5 * s, cx, cy + 8 * s);
    cairo_close_path(cr);
}

// 22 x 22 points: a red heart, filled (in the favourites) or outlined (not in them).
void hearts()
{
    image("HeartIcon", 22, 22, [](cairo_t* cr) {
        heartPath(cr, 11, 11.5, 19);
        setColor(cr, hex(0xF23030));
        cairo_fill(cr);
    });
    image("HeartEmptyIcon", 22, 22, [](cairo_t* cr) {
        heartPath(cr, 11, 11.5, 18);
        setColor(cr, hex(0x999999));
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    });
}

// 120 x 100 points: an empty open box with a magnifier over it, in light greys.
void emptyProduct()
{
    image("emptyProduct", 120, 100, [](cairo_t* cr) {
        const Rgba line = hex(0xC8CBD0);
        const Rgba fill = hex(0xECEEF1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Shadow under the box.
        cairo_save(cr);
        cairo_translate(cr, 52, 90);
        cairo_scale(cr, 40, 5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setColor(cr, hex(0xE3E5E8));
        cairo_fill(cr);
        // Box body.
        cairo_move_to(cr, 18, 46);
        cairo_line_to(cr, 52, 56);
        cairo_line_to(cr, 86, 46);
        cairo_line_to(cr, 86, 78);
        cairo_line_to(cr, 52, 88);
        cairo_line_to(cr, 18, 78);
        cairo_close_path(cr);
        setColor(cr, fill);
        cairo_fill_preserve(cr);
        setColor(cr, line);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 52, 56);
        cairo_line_to(cr, 52, 88);
        cairo_stroke(cr);
        // Open flaps.
        cairo_move_to(cr, 18, 46);
        cairo_line_to(cr, 8, 34);
        cairo_line_to(cr, 42, 26);
        cairo_line_to(cr, 52, 38);
        cairo_move_to(cr, 86, 46);
        cairo_line_to(cr, 96, 34);
        cairo_line_to(cr, 62, 26);
        cairo_line_to(cr, 52, 38);
        cairo_stroke(cr);
        // Magnifier.
        cairo_new_path(cr);
        cairo_arc(cr, 92, 22, 12, 0, 2 * M_PI);
        setColor(cr, hex(0xFFFFFF, 0.8));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xB0B4BA));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_move_to(cr, 100.5, 30.5);
        cairo_line_to(cr, 110, 40);
        cairo_set_line_width(cr, 4.5);
        cairo_stroke(cr);
    });
}

}

int main(int argc, char** argv)
{
    outputDir = argc > 1 ? argv[1] : ".";
    hearts();
    emptyProduct();
    return 0;
}
