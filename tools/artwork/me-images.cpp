// Draws the artwork of the me tab into resources/images (all at @2x): the message icon of the
// navigation bar, the no-signal picture of the address list's reload placeholder, the address
// row's edit arrow and its default-address check mark.
//
//   tools/artwork/draw-me-images   (builds this file against cairo and runs it)

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double Scale = 2;
std::string outputDir;

struct Rgba {
    double r, g, b, a = 1;
};

void setColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Rgba hex(unsigned v, double a = 1) { return { ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a }; }

const Rgba Red = hex(0xE8382F);
const Rgba Grey = hex(0xB4B4B4);
const Rgba Dark = hex(0x333333);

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

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources/images>\n", argv[0]);
        return 2;
    }
    outputDir = argv[1];
    msgIcon();
    signal();
    gotoArrow();
    selectedAddress();
    return 0;
}
