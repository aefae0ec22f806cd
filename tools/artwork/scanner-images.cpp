// Draws the barcode scanner's artwork into resources/images (all at @2x): the scan frame with its
// four corner marks, the scan line that moves down the window, and the bottom bar's icons
// (cancel, torch off and on, pictures).
//
//   tools/artwork/draw-scanner-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

const Rgba Accent = hex(0x22C25A);
const Rgba Icon = hex(0x9B9B9B);

// 260 x 170 points, wide as the codes on goods are: a thin light border of the window and a
// thick corner mark at each corner. The middle stays clear so the camera shows through.
void scanBarFrame()
{
    const double w = 260, h = 170, arm = 22, thick = 4;
    image("scanBarFrame", w, h, [&](cairo_t* cr) {
        setColor(cr, hex(0xFFFFFF, 0.45));
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 5.5, 5.5, w - 11, h - 11);
        cairo_stroke(cr);
        setColor(cr, Accent);
        // Each corner: an L of two bars along the outer edge.
        cairo_rectangle(cr, 0, 0, arm, thick);
        cairo_rectangle(cr, 0, 0, thick, arm);
        cairo_rectangle(cr, w - arm, 0, arm, thick);
        cairo_rectangle(cr, w - thick, 0, thick, arm);
        cairo_rectangle(cr, 0, h - thick, arm, thick);
        cairo_rectangle(cr, 0, h - arm, thick, arm);
        cairo_rectangle(cr, w - arm, h - thick, arm, thick);
        cairo_rectangle(cr, w - thick, h - arm, thick, arm);
        cairo_fill(cr);
    });
}

// 250 x 4 points: a bright line that fades out towards both ends, with a soft glow.
void scanLine()
{
    const double w = 250, h = 4;
    image("scanLine", w, h, [&](cairo_t* cr) {
        auto* glow = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(glow, 0, Accent.r, Accent.g, Accent.b, 0);
        cairo_pattern_add_color_stop_rgba(glow, 0.5, Accent.r, Accent.g, Accent.b, 0.45);
        cairo_pattern_add_color_stop_rgba(glow, 1, Accent.r, Accent.g, Accent.b, 0);
        cairo_set_source(cr, glow);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        auto* core = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(core, 0, Accent.r, Accent.g, Accent.b, 0);
        cairo_pattern_add_color_stop_rgba(core, 0.15, Accent.r, Accent.g, Accent.b, 1);
        cairo_pattern_add_color_stop_rgba(core, 0.85, Accent.r, Accent.g, Accent.b, 1);
        cairo_pattern_add_color_stop_rgba(core, 1, Accent.r, Accent.g, Accent.b, 0);
        cairo_set_source(cr, core);
        cairo_rectangle(cr, 0, 1.25, w, 1.5);
        cairo_fill(cr);
        cairo_pattern_destroy(core);
    });
}

// 22 x 22 points: a cross in a circle.
void quitButton()
{
    image("quitBtn", 22, 22, [](cairo_t* cr) {
        setColor(cr, Icon);
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, 11, 11, 9.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 7.5, 7.5);
        cairo_line_to(cr, 14.5, 14.5);
        cairo_move_to(cr, 14.5, 7.5);
        cairo_line_to(cr, 7.5, 14.5);
        cairo_stroke(cr);
    });
}

// 22 x 22 points: a torch, its head up; lit, it shines in the accent colour with rays.
void torch(const std::string& name, bool lit)
{
    image(name, 22, 22, [lit](cairo_t* cr) {
        setColor(cr, lit ? Accent : Icon);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Head.
        cairo_move_to(cr, 6.5, 7);
        cairo_line_to(cr, 15.5, 7);
        cairo_line_to(cr, 13.5, 11);
        cairo_line_to(cr, 8.5, 11);
        cairo_close_path(cr);
        if (lit)
            cairo_fill_preserve(cr);
        cairo_stroke(cr);
        // Body.
        cairo_rectangle(cr, 8.5, 11, 5, 9);
        cairo_stroke(cr);
        // Switch.
        cairo_move_to(cr, 11, 13.5);
        cairo_line_to(cr, 11, 15.5);
        cairo_stroke(cr);
        if (lit) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, 11, 1.5);
            cairo_line_to(cr, 11, 4);
            cairo_move_to(cr, 5, 3);
            cairo_line_to(cr, 6.5, 5);
            cairo_move_to(cr, 17, 3);
            cairo_line_to(cr, 15.5, 5);
            cairo_stroke(cr);
        }
    });
}

// 22 x 22 points: a picture, a framed landscape with a sun.
void albumButton()
{
    image("albumBtn", 22, 22, [](cairo_t* cr) {
        setColor(cr, Icon);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_rectangle(cr, 2.75, 4.75, 16.5, 12.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 3.5, 16);
        cairo_line_to(cr, 9, 10);
        cairo_line_to(cr, 12.5, 13.5);
        cairo_line_to(cr, 14.5, 11.5);
        cairo_line_to(cr, 18.5, 16);
        cairo_stroke(cr);
        cairo_arc(cr, 15, 8.5, 1.5, 0, 2 * M_PI);
        cairo_fill(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    scanBarFrame();
    scanLine();
    quitButton();
    torch("openLight", false);
    torch("closeLight", true);
    albumButton();
    return 0;
}
