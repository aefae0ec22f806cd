// Draws the share sheet's target icons into resources/images (all at @2x): copying a link,
// opening a link in the browser and saving a picture, each a white symbol on a round tile.
//
//   tools/artwork/draw-share-images   (builds this file against cairo and runs it)

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double Scale = 2;
constexpr double Side = 50;
std::string outputDir;

struct Rgba {
    double r, g, b, a = 1;
};

void setColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Rgba hex(unsigned v, double a = 1) { return { ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a }; }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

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
    std::string path = outputDir + "/" + name + "@2x.png";
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources/images>\n", argv[0]);
        return 2;
    }
    outputDir = argv[1];
    copyLink();
    openBrowser();
    saveImage();
    return 0;
}
