// Draws the shared widget artwork into resources/images (all at @2x):
// the stepper's plus and minus, the pull-to-refresh truck and its four frames, the three
// waiting-dot frames and the two loupe frames.
//
//   tools/artwork/draw-kit-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

// The stepper's signs: 28 x 28 points, a 12-point stroke 1.5 points thick.
void stepperSign(const std::string& name, bool plus)
{
    image(name, 28, 28, [plus](cairo_t* cr) {
        setColor(cr, hex(0x555555));
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 8, 14);
        cairo_line_to(cr, 20, 14);
        if (plus) {
            cairo_move_to(cr, 14, 8);
            cairo_line_to(cr, 14, 20);
        }
        cairo_stroke(cr);
    });
}

// A small blue delivery truck, 60 x 36 points, driving right. `phase` (0 to 3) turns the
// wheels and moves the speed lines; -1 draws the still picture without speed lines.
void truck(const std::string& name, int phase)
{
    image(name, 60, 36, [phase](cairo_t* cr) {
        const Rgba blue = hex(0x2F7BE0);
        const Rgba darkBlue = hex(0x1D5AAE);
        const Rgba window = hex(0xD8ECFF);
        // Speed lines behind the truck.
        if (phase >= 0) {
            setColor(cr, hex(0x9BB7DA));
            cairo_set_line_width(cr, 1.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int i = 0; i < 3; ++i) {
                double shift = std::fmod(phase * 1.5 + i * 2.0, 6.0);
                double y = 9 + i * 6;
                cairo_move_to(cr, 1 + shift, y);
                cairo_line_to(cr, 6 + shift, y);
            }
            cairo_stroke(cr);
        }
        // Cargo box.
        roundedRect(cr, 10, 4, 30, 21, 2.5);
        setColor(cr, blue);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF, 0.9));
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, 15, 10);
        cairo_line_to(cr, 35, 10);
        cairo_move_to(cr, 15, 14.5);
        cairo_line_to(cr, 30, 14.5);
        cairo_stroke(cr);
        // Cab.
        cairo_new_path(cr);
        cairo_move_to(cr, 41, 10);
        cairo_line_to(cr, 50, 10);
        cairo_line_to(cr, 56, 17);
        cairo_line_to(cr, 56, 25);
        cairo_line_to(cr, 41, 25);
        cairo_close_path(cr);
        setColor(cr, darkBlue);
        cairo_fill(cr);
        cairo_move_to(cr, 44, 12.5);
        cairo_line_to(cr, 49, 12.5);
        cairo_line_to(cr, 53, 17);
        cairo_line_to(cr, 44, 17);
        cairo_close_path(cr);
        setColor(cr, window);
        cairo_fill(cr);
        // Chassis.
        setColor(cr, hex(0x3A3F47));
        cairo_rectangle(cr, 10, 25, 46, 2.5);
        cairo_fill(cr);
        // Wheels with a turning spoke.
        for (double cx : { 18.0, 48.0 }) {
            setColor(cr, hex(0x2B2F36));
            cairo_arc(cr, cx, 29, 5, 0, 2 * M_PI);
            cairo_fill(cr);
            setColor(cr, hex(0xC9CED6));
            cairo_arc(cr, cx, 29, 2.6, 0, 2 * M_PI);
            cairo_fill(cr);
            double angle = (phase < 0 ? 0 : phase) * M_PI / 4;
            setColor(cr, hex(0x2B2F36));
            cairo_set_line_width(cr, 1);
            cairo_move_to(cr, cx - 2.6 * std::cos(angle), 29 - 2.6 * std::sin(angle));
            cairo_line_to(cr, cx + 2.6 * std::cos(angle), 29 + 2.6 * std::sin(angle));
            cairo_stroke(cr);
        }
    });
}

// Three white dots, 44 x 16 points; the dot `active` is full and large, the others faint.
void holdingDots(const std::string& name, int active)
{
    image(name, 44, 16, [active](cairo_t* cr) {
        for (int i = 0; i < 3; ++i) {
            bool on = i == active;
            setColor(cr, hex(0xFFFFFF, on ? 1.0 : 0.4));
            cairo_arc(cr, 8 + i * 14, 8, on ? 4.5 : 3.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    });
}

void lensRing(cairo_t* cr, double cx, double cy, double rx, double ry, double ring)
{
    // Outer metal ring with a lighter inner edge; the glass stays clear.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx - ring, ry - ring);
    cairo_arc_negative(cr, 0, 0, 1, 2 * M_PI, 0);
    cairo_restore(cr);
    auto* gradient = cairo_pattern_create_linear(cx - rx, cy - ry, cx + rx, cy + ry);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.55, 0.58, 0.62);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.22, 0.24, 0.27);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx - ring, ry - ring);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, hex(0xFFFFFF, 0.7));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // A faint glare on the glass.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx - ring * 2.2, ry - ring * 2.2);
    cairo_arc(cr, 0, 0, 1, M_PI * 1.05, M_PI * 1.45);
    cairo_restore(cr);
    setColor(cr, hex(0xFFFFFF, 0.35));
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The frame of a style-0 loupe: a ring whose glass is the middle 93 percent.
void loupeMask()
{
    const double size = 100;
    image("LoupeMask", size, size, [size](cairo_t* cr) {
        double r = size / 2;
        lensRing(cr, r, r, r, r, r * (1 - 0.93));
    });
}

// The frame of a style-1 loupe: a magnifying glass whose glass spans 73.55 percent of the width
// and 80.52 percent of the height, starting 2.884 and 3.157 percent in, with a handle to the
// lower right.
void loupe()
{
    const double w = 104, h = 94.4;
    image("Loupe", w, h, [w, h](cairo_t* cr) {
        double glassX = w * 0.02884, glassY = h * 0.03157;
        double glassW = w * 0.7355, glassH = h * 0.8052;
        double cx = glassX + glassW / 2, cy = glassY + glassH / 2;
        double ring = glassW * 0.06;
        double rx = glassW / 2 + ring * 0.5, ry = glassH / 2 + ring * 0.5;
        // Handle first, under the ring.
        double angle = std::atan2(h - cy, w - cx);
        double startX = cx + rx * std::cos(angle) * 0.92, startY = cy + ry * std::sin(angle) * 0.92;
        double endX = w - 4, endY = h - 4;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColor(cr, hex(0x3A3F47));
        cairo_set_line_width(cr, 9);
        cairo_move_to(cr, startX, startY);
        cairo_line_to(cr, endX, endY);
        cairo_stroke(cr);
        setColor(cr, hex(0x8A5A2B));
        cairo_set_line_width(cr, 7);
        cairo_move_to(cr, startX + (endX - startX) * 0.35, startY + (endY - startY) * 0.35);
        cairo_line_to(cr, endX, endY);
        cairo_stroke(cr);
        lensRing(cr, cx, cy, rx, ry, ring * 1.5);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    stepperSign("addBtn", true);
    stepperSign("subBtn", false);
    truck("Pull_Loading", -1);
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Pull_Loading_%02d", i);
        truck(name, i);
    }
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "HoldLoading_%02d", i);
        holdingDots(name, i);
    }
    loupeMask();
    loupe();
    return 0;
}
