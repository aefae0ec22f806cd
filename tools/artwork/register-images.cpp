// Draws the artwork of the registration and supplier screens into resources/images (at @2x):
// "blueCar", the empty supplier list's picture of a parked delivery truck.
//
//   tools/artwork/draw-register-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

// 120 x 80 points: a soft blue truck facing right on a short road, with a box mark on its
// cargo space, in the blue of the pull-to-refresh truck.
void blueCar()
{
    const double width = 120, height = 80;
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * Scale), int(height * Scale));
    auto* cr = cairo_create(surface);
    cairo_scale(cr, Scale, Scale);

    const Rgba blue = hex(0x5B9BEB);
    const Rgba darkBlue = hex(0x2F7BE0);
    const Rgba glass = hex(0xE3F0FF);

    // The road: a pale shadow and two dashes.
    setColor(cr, hex(0x2F7BE0, 0.12));
    cairo_save(cr);
    cairo_translate(cr, 60, 71);
    cairo_scale(cr, 52, 4);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    setColor(cr, hex(0x9BB7DA));
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double x : { 4.0, 104.0 }) {
        cairo_move_to(cr, x, 75);
        cairo_line_to(cr, x + 12, 75);
    }
    cairo_stroke(cr);

    // Cargo space with a parcel mark.
    roundedRect(cr, 14, 10, 60, 44, 5);
    setColor(cr, blue);
    cairo_fill(cr);
    roundedRect(cr, 34, 22, 20, 18, 2);
    setColor(cr, hex(0xFFFFFF, 0.9));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 44, 22);
    cairo_line_to(cr, 44, 29);
    cairo_stroke(cr);

    // Cab with its window.
    cairo_new_path(cr);
    cairo_move_to(cr, 77, 22);
    cairo_line_to(cr, 96, 22);
    cairo_line_to(cr, 108, 37);
    cairo_line_to(cr, 108, 54);
    cairo_line_to(cr, 77, 54);
    cairo_close_path(cr);
    setColor(cr, darkBlue);
    cairo_fill(cr);
    cairo_move_to(cr, 82, 27);
    cairo_line_to(cr, 94, 27);
    cairo_line_to(cr, 102, 37);
    cairo_line_to(cr, 82, 37);
    cairo_close_path(cr);
    setColor(cr, glass);
    cairo_fill(cr);

    // Chassis and wheels.
    setColor(cr, hex(0x3A3F47));
    cairo_rectangle(cr, 14, 54, 94, 4);
    cairo_fill(cr);
    for (double cx : { 32.0, 92.0 }) {
        setColor(cr, hex(0x2B2F36));
        cairo_arc(cr, cx, 62, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, hex(0xC9CED6));
        cairo_arc(cr, cx, 62, 4.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }

    cairo_destroy(cr);
    writeImage(surface, "blueCar");
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    blueCar();
    return 0;
}
