// The reference for the application's start: a bare program that opens the same SDL window
// (750 x 1334 pixels), draws one frame like the login screen with Cairo (a bar, a title, text
// in Noto Sans CJK through Cairo's own text calls, two fields and a button) and prints
// "cratemill: first frame". With CRATEMILL_FIRST_FRAME_PNG=<file> it draws the frame into that
// PNG file instead of a window, as the application does. Nothing of Cratemill is linked.
//
// Like the application's window it asks SDL for a framebuffer without GL.

#include <SDL.h>
#include <cairo.h>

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

void drawFrame(cairo_surface_t* surface)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_rectangle(cr, 0, 0, Width, 128);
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
    cairo_rectangle(cr, 60, 748, 630, 88);
    cairo_fill(cr);
    text(cr, "登录", 32, 342, 806, 1, 1, 1);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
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
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height, SDL_WINDOW_SHOWN);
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
    drawFrame(surface);
    cairo_surface_destroy(surface);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window);
    firstFrame();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}
