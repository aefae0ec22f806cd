// Draws the product detail's artwork into resources/images (all at @2x): the bar icons (back
// arrow and cart) in two looks, white on a dark disc while the bar is clear over the pictures and
// dark on nothing once the bar has turned white.
//
//   tools/artwork/draw-detail-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

constexpr double IconSide = 30;

const Rgba Dark = hex(0x333333);
const Rgba White = hex(0xFFFFFF);
const Rgba Disc = hex(0x000000, 0.35);

void disc(cairo_t* cr)
{
    setColor(cr, Disc);
    cairo_arc(cr, IconSide / 2, IconSide / 2, IconSide / 2, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A left-pointing chevron in the middle of the icon.
void chevron(cairo_t* cr, Rgba colour)
{
    setColor(cr, colour);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 17.5, 8);
    cairo_line_to(cr, 10.5, 15);
    cairo_line_to(cr, 17.5, 22);
    cairo_stroke(cr);
}

// A shopping trolley: handle, basket and two wheels.
void trolley(cairo_t* cr, Rgba colour)
{
    setColor(cr, colour);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 6.5, 8.5);
    cairo_line_to(cr, 9, 8.5);
    cairo_line_to(cr, 11.5, 18.5);
    cairo_line_to(cr, 21.5, 18.5);
    cairo_line_to(cr, 23.5, 11.5);
    cairo_line_to(cr, 10, 11.5);
    cairo_stroke(cr);
    cairo_arc(cr, 12.5, 22, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 20.5, 22, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 1;

    image("blackBackBtn", IconSide, IconSide, [](cairo_t* cr) {
        disc(cr);
        chevron(cr, White);
    });
    image("blackShopCarBtn", IconSide, IconSide, [](cairo_t* cr) {
        disc(cr);
        trolley(cr, White);
    });
    image("productBackBtn", IconSide, IconSide, [](cairo_t* cr) { chevron(cr, Dark); });
    image("shopCar", IconSide, IconSide, [](cairo_t* cr) { trolley(cr, Dark); });
    return 0;
}
