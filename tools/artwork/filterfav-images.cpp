// Draws the artwork of the filter panel and the favourites screen into resources/images (@2x):
// the brand row's tick, the series header's arrow and empty mark, the small hearts, the delete
// mark and the empty-favourites picture.
//
//   tools/artwork/draw-filterfav-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

const Rgba Red = hex(0xE8363C);
const Rgba Grey = hex(0x999999);
const Rgba LightGrey = hex(0xD5D5D5);

// A heart filling a square of `size` points, centred on (cx, cy).
void heartPath(cairo_t* cr, double cx, double cy, double size)
{
    double s = size / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + 0.85 * s);
    cairo_curve_to(cr, cx - 1.05 * s, cy + 0.1 * s, cx - 1.05 * s, cy - 0.55 * s, cx - 0.55 * s, cy - 0.75 * s);
    cairo_curve_to(cr, cx - 0.25 * s, cy - 0.87 * s, cx - 0.02 * s, cy - 0.7 * s, cx, cy - 0.42 * s);
    cairo_curve_to(cr, cx + 0.02 * s, cy - 0.7 * s, cx + 0.25 * s, cy - 0.87 * s, cx + 0.55 * s, cy - 0.75 * s);
    cairo_curve_to(cr, cx + 1.05 * s, cy - 0.55 * s, cx + 1.05 * s, cy + 0.1 * s, cx, cy + 0.85 * s);
    cairo_close_path(cr);
}

// The brand row's tick: 14 x 14, a red check.
void tick()
{
    image("filterTick", 14, 14, [](cairo_t* cr) {
        setColor(cr, Red);
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 2.5, 7.5);
        cairo_line_to(cr, 5.8, 10.8);
        cairo_line_to(cr, 11.5, 3.5);
        cairo_stroke(cr);
    });
}

// The series header's arrow: 16 x 16, a grey chevron pointing up (the open section; the header
// turns it by half a turn for a closed one).
void arrow()
{
    image("filterArrow", 16, 16, [](cairo_t* cr) {
        setColor(cr, Grey);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 3.5, 10.5);
        cairo_line_to(cr, 8, 6);
        cairo_line_to(cr, 12.5, 10.5);
        cairo_stroke(cr);
    });
}

// A series without specs: 16 x 16, a short light-grey dash in a thin circle.
void emptyMark()
{
    image("filterEmptyMark", 16, 16, [](cairo_t* cr) {
        setColor(cr, LightGrey);
        cairo_set_line_width(cr, 1.2);
        cairo_arc(cr, 8, 8, 6, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 5.5, 8);
        cairo_line_to(cr, 10.5, 8);
        cairo_stroke(cr);
    });
}

// The small hearts of a favourite row: 22 x 22, filled red (in favourites) or a grey outline.
void hearts()
{
    image("HeartIcon_S", 22, 22, [](cairo_t* cr) {
        heartPath(cr, 11, 11.5, 17);
        setColor(cr, Red);
        cairo_fill(cr);
    });
    image("HeartEmptyIcon_S", 22, 22, [](cairo_t* cr) {
        heartPath(cr, 11, 11.5, 16);
        setColor(cr, Grey);
        cairo_set_line_width(cr, 1.4);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    });
}

// The delete mark of an unavailable favourite: 22 x 22, a grey bin.
void deleteMark()
{
    image("favoriteDelete", 22, 22, [](cairo_t* cr) {
        setColor(cr, Grey);
        cairo_set_line_width(cr, 1.4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 4, 6);
        cairo_line_to(cr, 18, 6);
        cairo_stroke(cr);
        cairo_move_to(cr, 8.5, 6);
        cairo_line_to(cr, 8.5, 3.8);
        cairo_line_to(cr, 13.5, 3.8);
        cairo_line_to(cr, 13.5, 6);
        cairo_stroke(cr);
        cairo_move_to(cr, 5.8, 6);
        cairo_line_to(cr, 6.8, 18.5);
        cairo_line_to(cr, 15.2, 18.5);
        cairo_line_to(cr, 16.2, 6);
        cairo_stroke(cr);
        cairo_move_to(cr, 9.5, 9);
        cairo_line_to(cr, 9.8, 15.5);
        cairo_move_to(cr, 12.5, 9);
        cairo_line_to(cr, 12.2, 15.5);
        cairo_stroke(cr);
    });
}

// The empty favourites: 100 x 100, a light grey heart in a ring, with a small plus.
void favoriteEmpty()
{
    image("FavoriteEmpty", 100, 100, [](cairo_t* cr) {
        setColor(cr, LightGrey);
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 50, 50, 44, 0, 2 * M_PI);
        cairo_stroke(cr);
        heartPath(cr, 50, 52, 50);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 50, 41);
        cairo_line_to(cr, 50, 57);
        cairo_move_to(cr, 42, 49);
        cairo_line_to(cr, 58, 49);
        cairo_stroke(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    tick();
    arrow();
    emptyMark();
    hearts();
    deleteMark();
    favoriteEmpty();
    return 0;
}
