// Draws the cart's artwork into resources/images (all at @2x): the goods picture placeholder
// shown until a picture arrives, the gift icon of the cart's activity rows, the round select
// marks, the empty cart's picture and the stamp over goods that cannot be bought.
//
//   tools/artwork/draw-cart-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

// 100 x 100 points: a light grey field with a grey crate outline in the middle, so a goods
// picture that has not arrived reads as "picture of goods" at any size it is scaled to.
void productPlaceholder()
{
    image("ProductListPlaceholder", 100, 100, [](cairo_t* cr) {
        setColor(cr, hex(0xF2F3F5));
        cairo_paint(cr);
        const Rgba line = hex(0xC8CBD0);
        setColor(cr, line);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Front of the crate.
        cairo_rectangle(cr, 28, 42, 36, 30);
        // Top and side, in perspective.
        cairo_move_to(cr, 28, 42);
        cairo_line_to(cr, 40, 32);
        cairo_line_to(cr, 76, 32);
        cairo_line_to(cr, 64, 42);
        cairo_move_to(cr, 76, 32);
        cairo_line_to(cr, 76, 62);
        cairo_line_to(cr, 64, 72);
        cairo_stroke(cr);
        // The tape across the top and front.
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 46, 42);
        cairo_line_to(cr, 58, 32);
        cairo_move_to(cr, 46, 42);
        cairo_line_to(cr, 46, 52);
        cairo_stroke(cr);
    });
}

// 18 x 18 points: a red gift box with a ribbon and bow.
void giftIcon()
{
    image("shopCarGiftIcon", 18, 18, [](cairo_t* cr) {
        const Rgba red = hex(0xED0A3A);
        const Rgba ribbon = hex(0xFFEDCC);
        setColor(cr, red);
        roundedRect(cr, 2.5, 7.5, 13, 9, 1.2);
        cairo_fill(cr);
        roundedRect(cr, 1.5, 5, 15, 3.5, 1);
        cairo_fill(cr);
        setColor(cr, ribbon);
        cairo_rectangle(cr, 8.2, 5, 1.6, 11.5);
        cairo_fill(cr);
        cairo_rectangle(cr, 2.5, 8.5, 13, 1.1);
        cairo_fill(cr);
        // The bow: two loops above the lid.
        setColor(cr, red);
        cairo_set_line_width(cr, 1.3);
        cairo_save(cr);
        cairo_translate(cr, 6.6, 3.2);
        cairo_scale(cr, 1.5, 1);
        cairo_arc(cr, 0, 0, 1.4, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 11.4, 3.2);
        cairo_scale(cr, 1.5, 1);
        cairo_arc(cr, 0, 0, 1.4, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
    });
}

// 22 x 22 points: a red disc with a white tick (selected) and a grey ring (not selected).
void selectMarks()
{
    image("selected", 22, 22, [](cairo_t* cr) {
        setColor(cr, hex(0xED0A3A));
        cairo_arc(cr, 11, 11, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 6.5, 11.2);
        cairo_line_to(cr, 9.6, 14.2);
        cairo_line_to(cr, 15.5, 8);
        cairo_stroke(cr);
    });
    image("unselected", 22, 22, [](cairo_t* cr) {
        setColor(cr, hex(0xB4B8BE));
        cairo_set_line_width(cr, 1.2);
        cairo_arc(cr, 11, 11, 8.6, 0, 2 * M_PI);
        cairo_stroke(cr);
    });
}

// 120 x 100 points: a grey shopping cart with two wheels.
void emptyCar()
{
    image("EmptyCar", 120, 100, [](cairo_t* cr) {
        const Rgba grey = hex(0xC8CBD0);
        setColor(cr, grey);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 14, 18);
        cairo_line_to(cr, 28, 18);
        cairo_line_to(cr, 40, 66);
        cairo_line_to(cr, 94, 66);
        cairo_line_to(cr, 104, 30);
        cairo_line_to(cr, 32, 30);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.5);
        for (double x : { 52.0, 68.0, 84.0 }) {
            cairo_move_to(cr, x, 34);
            cairo_line_to(cr, x - 2, 62);
        }
        cairo_move_to(cr, 36, 48);
        cairo_line_to(cr, 99, 48);
        cairo_stroke(cr);
        cairo_arc(cr, 46, 80, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, 88, 80, 6, 0, 2 * M_PI);
        cairo_fill(cr);
    });
}

// 56 x 56 points: a grey round stamp, a double ring crossed by a bar, laid over the picture of
// goods that cannot be bought.
void failureStamp()
{
    image("Failure", 56, 56, [](cairo_t* cr) {
        const Rgba grey = hex(0x8A8F96, 0.85);
        setColor(cr, grey);
        cairo_set_line_width(cr, 2.5);
        cairo_arc(cr, 28, 28, 25, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1.2);
        cairo_arc(cr, 28, 28, 20.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 28, 28);
        cairo_rotate(cr, -M_PI / 8);
        roundedRect(cr, -24, -6, 48, 12, 2);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 1.6);
        for (double x : { -16.0, -8.0, 0.0, 8.0, 16.0 }) {
            cairo_move_to(cr, x - 2.5, 0);
            cairo_line_to(cr, x + 2.5, 0);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    productPlaceholder();
    giftIcon();
    selectMarks();
    emptyCar();
    failureStamp();
    return 0;
}
