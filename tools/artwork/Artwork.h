// The drawing helpers shared by the artwork programs in tools/artwork: colours, rounded
// rectangles and the writing of @2x PNGs into the images folder given on the command line.
// Each program includes this file by its relative name and is built with cairo alone (plus
// pangocairo where it sets text), so nothing here may need more than cairo.

#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace artwork {

// Pixels per point of every image drawn: the files are the @2x variants.
constexpr double Scale = 2;

// The folder the images are written into.
inline std::string outputDir;

struct Rgba {
    double r, g, b, a = 1;
};

inline void setColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// A colour written as 0xRRGGBB, with an optional opacity.
inline Rgba hex(unsigned v, double a = 1) { return { ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a }; }

// Takes the images folder from the only argument; prints the usage and returns false without it.
inline bool takeOutputDir(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return false;
    }
    outputDir = argv[1];
    return true;
}

// Writes the surface as <outputDir>/<name>@2x.png and releases it.
inline void writeImage(cairo_surface_t* surface, const std::string& name)
{
    std::string path = outputDir + "/" + name + "@2x.png";
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
}

// An image of width x height points, drawn by draw(cr) in point coordinates on a clear surface.
template<class Draw>
void image(const std::string& name, double width, double height, Draw draw)
{
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::lround(width * Scale)), int(std::lround(height * Scale)));
    auto* cr = cairo_create(surface);
    cairo_scale(cr, Scale, Scale);
    draw(cr);
    cairo_destroy(cr);
    writeImage(surface, name);
}

// Adds a closed rectangle with corners of radius r as a new sub-path.
inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}
