// Draws the artwork of the coupon popup into resources/images (all at @2x): the heading ribbon
// "AlertCouponTitle", the close button "popCloseIcon", the card "AlertCouponBG" (stretched
// between its top 24 and bottom 25 points) and the coupon ticket "CouponIcon".
//
//   tools/artwork/draw-finance-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

void star(cairo_t* cr, double cx, double cy, double outer, double inner)
{
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 ? inner : outer;
        double a = -M_PI / 2 + i * M_PI / 5;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

const Rgba Gold = hex(0xFFD36B);
const Rgba DeepGold = hex(0xE8A631);
const Rgba Cream = hex(0xFFF6E5);

// 200 x 28 points: a gold ribbon with folded ends and three stars, the card's heading.
void heading()
{
    image("AlertCouponTitle", 200, 28, [](cairo_t* cr) {
        // The folded ends behind the band.
        setColor(cr, DeepGold);
        for (int side = 0; side < 2; ++side) {
            double x = side ? 200 : 0;
            double dir = side ? -1 : 1;
            cairo_move_to(cr, x, 8);
            cairo_line_to(cr, x + dir * 26, 8);
            cairo_line_to(cr, x + dir * 26, 26);
            cairo_line_to(cr, x, 26);
            cairo_line_to(cr, x + dir * 8, 17);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // The band.
        setColor(cr, Gold);
        roundedRect(cr, 16, 2, 168, 20, 3);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF, 0.35));
        cairo_rectangle(cr, 18, 4, 164, 4);
        cairo_fill(cr);
        // Stars.
        setColor(cr, hex(0xED0A3A));
        star(cr, 70, 12, 5, 2.2);
        star(cr, 100, 12, 7, 3);
        star(cr, 130, 12, 5, 2.2);
        cairo_fill(cr);
    });
}

// 22 x 22 points: a white ring with a cross, over the dimmed background.
void closeIcon()
{
    image("popCloseIcon", 22, 22, [](cairo_t* cr) {
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, 11, 11, 10, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 7, 7);
        cairo_line_to(cr, 15, 15);
        cairo_move_to(cr, 15, 7);
        cairo_line_to(cr, 7, 15);
        cairo_stroke(cr);
    });
}

// 280 x 60 points: a cream card with rounded corners and a gold edge; the rows between 24 and
// 35 are plain, so it stretches to any height.
void card()
{
    image("AlertCouponBG", 280, 60, [](cairo_t* cr) {
        setColor(cr, Cream);
        roundedRect(cr, 0.5, 0.5, 279, 59, 8);
        cairo_fill_preserve(cr);
        setColor(cr, DeepGold);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
}

// 260 x 93 points: a coupon ticket, a red stub on the left (the value) and a white body on the
// right, parted by a perforation with a half-round notch at each end.
void ticket()
{
    image("CouponIcon", 260, 93, [](cairo_t* cr) {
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
        // The white body.
        outline();
        setColor(cr, hex(0xFFFFFF));
        cairo_fill(cr);
        // The stub, tinted.
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, stub, 93);
        cairo_clip(cr);
        outline();
        setColor(cr, hex(0xFFE9EC));
        cairo_fill(cr);
        cairo_restore(cr);
        // The perforation.
        setColor(cr, hex(0xF2A0AE));
        cairo_set_line_width(cr, 1);
        const double dash[] = { 3, 3 };
        cairo_set_dash(cr, dash, 2, 0);
        cairo_move_to(cr, stub, notch + 3);
        cairo_line_to(cr, stub, 93 - notch - 3);
        cairo_stroke(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    heading();
    closeIcon();
    card();
    ticket();
    return 0;
}
