// Draws the artwork of the order screens into resources/images (all at @2x): the grey coupon
// ticket "CouponIcon_Disable" (the shape of "CouponIcon", for used, expired and unusable coupons)
// and the chooser's ticked box "selectedCoupon".
//
//   tools/artwork/draw-order-images   (builds this file against cairo and runs it)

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

// A ticket 260 x 93 with a stub of 86 cut off by two notches and a dashed line.
void disabledTicket()
{
    image("CouponIcon_Disable", 260, 93, [](cairo_t* cr) {
        const double stub = 86;
        const double notch = 6;
        auto outline = [&] {
            cairo_new_path(cr);
            roundedRect(cr, 0, 0, 260, 93, 6);
            cairo_new_sub_path(cr);
            cairo_arc(cr, stub, 0, notch, 0, M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, stub, 93, notch, M_PI, 2 * M_PI);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        };
        outline();
        setColor(cr, hex(0xFAFAFA));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, stub, 93);
        cairo_clip(cr);
        outline();
        setColor(cr, hex(0xE6E6E6));
        cairo_fill(cr);
        cairo_restore(cr);
        setColor(cr, hex(0xBBBBBB));
        cairo_set_line_width(cr, 1);
        const double dash[] = { 3, 3 };
        cairo_set_dash(cr, dash, 2, 0);
        cairo_move_to(cr, stub, notch + 3);
        cairo_line_to(cr, stub, 93 - notch - 3);
        cairo_stroke(cr);
    });
}

// A red disc with a white tick, 22 x 22.
void tickedBox()
{
    image("selectedCoupon", 22, 22, [](cairo_t* cr) {
        setColor(cr, hex(0xF23C50));
        cairo_arc(cr, 11, 11, 10, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 6.5, 11.5);
        cairo_line_to(cr, 9.5, 14.5);
        cairo_line_to(cr, 15.5, 8);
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
    disabledTicket();
    tickedBox();
    return 0;
}
