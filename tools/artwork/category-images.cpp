// Draws the category pages' artwork into resources/images (all at @2x): the brand tile's
// placeholder, the white arrow of a selected parent category and the scan button's barcode icon.
//
//   tools/artwork/draw-category-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

// 100 x 100 points: a light grey rounded field with a grey price tag (a brand's label) in the
// middle, so a brand picture that has not arrived still reads as "brand".
void brandPlaceholder()
{
    image("BrandPlaceHolder", 100, 100, [](cairo_t* cr) {
        setColor(cr, hex(0xF2F3F5));
        roundedRect(cr, 0, 0, 100, 100, 10);
        cairo_fill(cr);
        setColor(cr, hex(0xC8CBD0));
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The tag: a pointed end at the left, a hole near the point.
        cairo_move_to(cr, 26, 50);
        cairo_line_to(cr, 42, 32);
        cairo_line_to(cr, 74, 32);
        cairo_line_to(cr, 74, 68);
        cairo_line_to(cr, 42, 68);
        cairo_close_path(cr);
        cairo_stroke(cr);
        cairo_arc(cr, 41, 50, 4, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 52, 44);
        cairo_line_to(cr, 66, 44);
        cairo_move_to(cr, 52, 56);
        cairo_line_to(cr, 62, 56);
        cairo_stroke(cr);
    });
}

// 14 x 14 points: a white chevron pointing down (an open section); turned a quarter anticlockwise
// it points right (a closed one).
void categoryArrow()
{
    image("categoryArrow", 14, 14, [](cairo_t* cr) {
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 3, 5);
        cairo_line_to(cr, 7, 9.5);
        cairo_line_to(cr, 11, 5);
        cairo_stroke(cr);
    });
}

// 24 x 24 points: the scan button, a dark barcode between four viewfinder corners.
void scanIcon()
{
    image("categoryScan", 24, 24, [](cairo_t* cr) {
        setColor(cr, hex(0x333333));
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        const double a = 2.5, b = 21.5, c = 7;
        cairo_move_to(cr, a, a + c - a + 1.5);
        cairo_line_to(cr, a, a);
        cairo_line_to(cr, a + c - a + 1.5, a);
        cairo_move_to(cr, b - c + a - 1.5, a);
        cairo_line_to(cr, b, a);
        cairo_line_to(cr, b, a + c - a + 1.5);
        cairo_move_to(cr, b, b - c + a - 1.5);
        cairo_line_to(cr, b, b);
        cairo_line_to(cr, b - c + a - 1.5, b);
        cairo_move_to(cr, a + c - a + 1.5, b);
        cairo_line_to(cr, a, b);
        cairo_line_to(cr, a, b - c + a - 1.5);
        cairo_stroke(cr);
        // Bars of two widths.
        const double bars[][2] = { { 6.5, 1.2 }, { 8.6, 0.7 }, { 10.2, 1.6 }, { 12.6, 0.7 }, { 14.2, 1.2 }, { 16.3, 0.7 }, { 17.5, 1.2 } };
        for (auto& bar : bars)
            cairo_rectangle(cr, bar[0], 7.5, bar[1], 9);
        cairo_fill(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return 1;
    }
    outputDir = argv[1];
    brandPlaceholder();
    categoryArrow();
    scanIcon();
    return 0;
}
