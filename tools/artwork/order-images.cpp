// Draws the artwork of the order screens into resources/images (all at @2x): the grey coupon
// ticket "CouponIcon_Disable" (the shape of "CouponIcon", for used, expired and unusable coupons)
// and the chooser's ticked box "selectedCoupon".
//
//   tools/artwork/draw-order-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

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
    if (!takeOutputDir(argc, argv))
        return 2;
    disabledTicket();
    tickedBox();
    return 0;
}
