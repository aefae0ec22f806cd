// The reference for the application's start: a bare program that opens the same SDL window as
// the application (375 x 667 points at 2 pixels a point, 750 x 1334 pixels, scaled down alike to
// fit a smaller display, such as the 1024 x 768 of SDL's offscreen driver), draws one frame like
// the login screen with Cairo (a bar with its hairline, a title, text in Noto Sans CJK through
// Cairo's own text calls, two fields, a rounded button and the two links under it) and prints
// "cratemill: first frame". With CRATEMILL_FIRST_FRAME_PNG=<file> it draws the frame into that
// PNG file instead of a window, as the application does. Nothing of Cratemill is linked.
//
// Like the application's window it asks SDL for a framebuffer without GL.

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Width = 750;
constexpr int Height = 1334;

void text(cairo_t* cr, const char* utf8, double size, double x, double y, double r, double g, double b)
{
    cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8);
}

void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The frame in pixels of the 750 x 1334 screen, scaled by `scale` into the surface.
void drawFrame(cairo_surface_t* surface, double scale = 1)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_rectangle(cr, 0, 0, Width, 128);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    cairo_rectangle(cr, 0, 128, Width, 1);
    cairo_fill(cr);
    text(cr, "登录", 34, 335, 98, 0, 0, 0);
    text(cr, "Cratemill", 60, 250, 338, 0.9, 0.1, 0.3);
    text(cr, "门店订货，一站搞定", 26, 250, 396, 0.5, 0.5, 0.5);
    text(cr, "请输入手机号", 30, 60, 546, 0.8, 0.8, 0.8);
    text(cr, "请输入密码", 30, 60, 654, 0.8, 0.8, 0.8);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_rectangle(cr, 60, 576, 630, 2);
    cairo_rectangle(cr, 60, 684, 630, 2);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.98, 0.72, 0.77);
    roundedRectangle(cr, 60, 748, 630, 88, 8);
    cairo_fill(cr);
    text(cr, "登录", 32, 342, 806, 1, 1, 1);
    text(cr, "注册新账号", 26, 60, 900, 0.9, 0.1, 0.3);
    text(cr, "忘记密码？", 26, 552, 900, 0.5, 0.5, 0.5);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// The window's size: the application's rule, the screen scaled down to leave room for the
// desktop's panels on a smaller display.
void windowSize(int& w, int& h)
{
    double fit = 2;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
        fit = std::max(0.25, std::min({ 2.0, (mode.h - 80) / 667.0, (mode.w - 40) / 375.0 }));
    w = static_cast<int>(std::lround(375 * fit));
    h = static_cast<int>(std::lround(667 * fit));
}

void firstFrame()
{
    std::puts("cratemill: first frame");
    std::fflush(stdout);
}

}

int main(int, char**)
{
    if (const char* png = std::getenv("CRATEMILL_FIRST_FRAME_PNG"); png && *png) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
        drawFrame(surface);
        bool written = cairo_surface_write_to_png(surface, png) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!written)
            return 1;
        firstFrame();
        return 0;
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int w = Width, h = Height;
    windowSize(w, h);
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!target) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) { }
    SDL_LockSurface(target);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(target->pixels), CAIRO_FORMAT_RGB24,
        target->w, target->h, target->pitch);
    drawFrame(surface, std::min(double(target->w) / Width, double(target->h) / Height));
    cairo_surface_destroy(surface);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window);
    firstFrame();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}
