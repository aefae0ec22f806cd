// Draws the artwork of the me tab into resources/images (all at @2x): the message icon of the
// navigation bar, the no-signal picture of the address list's reload placeholder, the address
// row's edit arrow and its default-address check mark.
//
//   tools/artwork/draw-me-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

const Rgba Red = hex(0xE8382F);
const Rgba Grey = hex(0xB4B4B4);
const Rgba Dark = hex(0x333333);

// An envelope, 22 x 22 points, in dark grey outline.
void msgIcon()
{
    image("msgIcon", 22, 22, [](cairo_t* cr) {
        setColor(cr, Dark);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        roundedRect(cr, 2.5, 5, 17, 12.5, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, 3.5, 6.5);
        cairo_line_to(cr, 11, 12);
        cairo_line_to(cr, 18.5, 6.5);
        cairo_stroke(cr);
    });
}

// A Wi-Fi fan with a cross over its corner, 80 x 64 points, in light grey.
void signal()
{
    image("signal", 80, 64, [](cairo_t* cr) {
        setColor(cr, Grey);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 5);
        const double cx = 40, cy = 52;
        for (double r : { 14.0, 28.0, 42.0 }) {
            cairo_arc(cr, cx, cy, r, -M_PI * 0.75, -M_PI * 0.25);
            cairo_stroke(cr);
        }
        cairo_arc(cr, cx, cy, 4.5, 0, 2 * M_PI);
        cairo_fill(cr);
        // The cross, in a white-edged red disc at the lower right.
        cairo_arc(cr, 64, 48, 11, 0, 2 * M_PI);
        setColor(cr, hex(0xFFFFFF));
        cairo_fill_preserve(cr);
        setColor(cr, Red);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, 60, 44);
        cairo_line_to(cr, 68, 52);
        cairo_move_to(cr, 68, 44);
        cairo_line_to(cr, 60, 52);
        cairo_stroke(cr);
    });
}

// A right-pointing chevron, 22 x 22 points, in grey.
void gotoArrow()
{
    image("goto", 22, 22, [](cairo_t* cr) {
        setColor(cr, Grey);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 8.5, 4.5);
        cairo_line_to(cr, 15, 11);
        cairo_line_to(cr, 8.5, 17.5);
        cairo_stroke(cr);
    });
}

// A white check mark in a red disc, 22 x 22 points.
void selectedAddress()
{
    image("selectedAddress", 22, 22, [](cairo_t* cr) {
        setColor(cr, Red);
        cairo_arc(cr, 11, 11, 10, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 6, 11.5);
        cairo_line_to(cr, 9.5, 15);
        cairo_line_to(cr, 16, 7.5);
        cairo_stroke(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    msgIcon();
    signal();
    gotoArrow();
    selectedAddress();
    return 0;
}
