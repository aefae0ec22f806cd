// Draws the product detail's artwork into resources/images (all at @2x): the bar icons (back
// arrow and cart) in two looks, white on a dark disc while the bar is clear over the pictures and
// dark on nothing once the bar has turned white.
//
//   tools/artwork/draw-detail-images   (builds this file against cairo and runs it)

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double Scale = 2;
constexpr double IconSide = 30;
std::string outputDir;

struct Rgba {
    double r, g, b, a = 1;
};

void setColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Rgba hex(unsigned v, double a = 1) { return { ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a }; }

const Rgba Dark = hex(0x333333);
const Rgba White = hex(0xFFFFFF);
const Rgba Disc = hex(0x000000, 0.35);

template<class Draw>
void image(const std::string& name, double width, double height, Draw draw)
{
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::lround(width * Scale)), int(std::lround(height * Scale)));
    auto* cr = cairo_create(surface);
    cairo_scale(cr, Scale, Scale);
    draw(cr);
    cairo_destroy(cr);
    std::string path = outputDir + "/" + name + "@2x.png";
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
}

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return 1;
    }
    outputDir = argv[1];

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
