// Draws the artwork of the search screens into resources/images (all at @2x): the magnifier of
// the history field, the filter button's two states, the scan and search buttons of the
// navigation bar and the clear mark of the filter path.
//
//   tools/artwork/draw-search-images   (builds this file against cairo and runs it)

#include "Artwork.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace artwork;

// A grey magnifier, 30 x 20 points, the lens a little left of the middle: the left view of a
// search field, with room before the text.
void searchIcon()
{
    image("SearchIcon", 30, 20, [](cairo_t* cr) {
        setColor(cr, hex(0x9B9B9B));
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, 14, 9, 5, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 17.7, 12.7);
        cairo_line_to(cr, 21, 16);
        cairo_stroke(cr);
    });
}

// The filter button, 44 x 44 points: a funnel with a small chevron under it, pointing down while
// the panel is closed ("filterExpand") and up while it is open ("filterContract", in red).
void filterIcon(const std::string& name, bool open)
{
    image(name, 44, 44, [open](cairo_t* cr) {
        setColor(cr, open ? hex(0xE8382F) : hex(0x333333));
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 13, 12);
        cairo_line_to(cr, 31, 12);
        cairo_line_to(cr, 24.5, 20);
        cairo_line_to(cr, 24.5, 27);
        cairo_line_to(cr, 19.5, 29.5);
        cairo_line_to(cr, 19.5, 20);
        cairo_close_path(cr);
        cairo_stroke(cr);
        double y = open ? 35 : 32;
        double dy = open ? -3 : 3;
        cairo_move_to(cr, 18.5, y);
        cairo_line_to(cr, 22, y + dy);
        cairo_line_to(cr, 25.5, y);
        cairo_stroke(cr);
    });
}

// The scan button of the search bar, 44 x 44 points: four corner marks around a barcode.
void scanIcon()
{
    image("SearchScanIcon", 44, 44, [](cairo_t* cr) {
        setColor(cr, hex(0x333333));
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        const double l = 12, t = 12, r = 32, b = 32, m = 5;
        cairo_move_to(cr, l, t + m);
        cairo_line_to(cr, l, t);
        cairo_line_to(cr, l + m, t);
        cairo_move_to(cr, r - m, t);
        cairo_line_to(cr, r, t);
        cairo_line_to(cr, r, t + m);
        cairo_move_to(cr, r, b - m);
        cairo_line_to(cr, r, b);
        cairo_line_to(cr, r - m, b);
        cairo_move_to(cr, l + m, b);
        cairo_line_to(cr, l, b);
        cairo_line_to(cr, l, b - m);
        cairo_stroke(cr);
        // Bars of two widths.
        const double bars[][2] = { { 15.5, 1.2 }, { 18, 2 }, { 21, 1 }, { 23, 2.2 }, { 26.5, 1 }, { 28, 1.2 } };
        for (auto& bar : bars)
            cairo_rectangle(cr, bar[0], 16, bar[1], 12);
        cairo_fill(cr);
    });
}

// The search button of the navigation bar, 44 x 44 points: a dark magnifier.
void searchBarIcon()
{
    image("SearchBarIcon", 44, 44, [](cairo_t* cr) {
        setColor(cr, hex(0x333333));
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, 20.5, 20.5, 7, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 25.5, 25.5);
        cairo_line_to(cr, 31, 31);
        cairo_stroke(cr);
    });
}

// The clear mark after the filter path, 14 x 14 points: a white cross on a red disc.
void filterClearIcon()
{
    image("SearchFilterClear", 14, 14, [](cairo_t* cr) {
        setColor(cr, hex(0xE8382F));
        cairo_arc(cr, 7, 7, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        cairo_set_line_width(cr, 1.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 4.8, 4.8);
        cairo_line_to(cr, 9.2, 9.2);
        cairo_move_to(cr, 9.2, 4.8);
        cairo_line_to(cr, 4.8, 9.2);
        cairo_stroke(cr);
    });
}

}

int main(int argc, char** argv)
{
    if (!takeOutputDir(argc, argv))
        return 2;
    searchIcon();
    filterIcon("filterExpand", false);
    filterIcon("filterContract", true);
    scanIcon();
    searchBarIcon();
    filterClearIcon();
    return 0;
}
