// Draws the share sheet's target icons into resources/images (all at @2x): copying a link,
// opening a link in the browser and saving a picture, each a white symbol on a round tile.
//
//   tools/artwork/draw-share-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

constexpr double Side = 50;

// A round tile of the colour, then the symbol in white strokes.
template<class Draw>
void icon(const std::string& name, Rgba tile, Draw draw)
{
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(Side * Scale), int(Side * Scale));
    auto* cr = cairo_create(surface);
    cairo_scale(cr, Scale, Scale);
    setColor(cr, tile);
    cairo_arc(cr, Side / 2, Side / 2, Side / 2, 0, 2 * M_PI);
    cairo_fill(cr);
    setColor(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    draw(cr);
    cairo_destroy(cr);
    writeImage(surface, name);
}

// Two chain links at 45 degrees.
void copyLink()
{
    icon("ShareCopyLink", hex(0x3D8BFD), [](cairo_t* cr) {
        cairo_translate(cr, Side / 2, Side / 2);
        cairo_rotate(cr, -M_PI / 4);
        roundedRect(cr, -15, -5.5, 17, 11, 5.5);
        cairo_stroke(cr);
        roundedRect(cr, -2, -5.5, 17, 11, 5.5);
        cairo_stroke(cr);
    });
}

// A globe: circle, equator, two meridians.
void openBrowser()
{
    icon("ShareOpenBrowser", hex(0x2BB673), [](cairo_t* cr) {
        const double cx = Side / 2, cy = Side / 2, r = 13;
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - r, cy);
        cairo_line_to(cr, cx + r, cy);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 0.45, 1);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - r * 0.85, cy - r * 0.5);
        cairo_line_to(cr, cx + r * 0.85, cy - r * 0.5);
        cairo_move_to(cr, cx - r * 0.85, cy + r * 0.5);
        cairo_line_to(cr, cx + r * 0.85, cy + r * 0.5);
        cairo_stroke(cr);
    });
}

// A picture frame with a mountain and a sun, and an arrow down into it.
void saveImage()
{
    icon("ShareSaveImage", hex(0xF5A623), [](cairo_t* cr) {
        roundedRect(cr, 12, 17, 26, 20, 3);
        cairo_stroke(cr);
        cairo_move_to(cr, 14, 35);
        cairo_line_to(cr, 22, 26);
        cairo_line_to(cr, 27, 31);
        cairo_line_to(cr, 30, 28);
        cairo_line_to(cr, 36, 35);
        cairo_stroke(cr);
        cairo_arc(cr, 31.5, 22.5, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, 25, 8);
        cairo_line_to(cr, 25, 16);
        cairo_move_to(cr, 21.5, 12.5);
        cairo_line_to(cr, 25, 16);
        cairo_line_to(cr, 28.5, 12.5);
        cairo_stroke(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    copyLink();
    openBrowser();
    saveImage();
    return 0;
}
