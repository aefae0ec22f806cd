// Draws the intro pages' artwork into resources/images (all at @2x): the two phone pictures,
// whose screens lie at the pixel rectangle x 15, y 66, 350 x 622 of each picture, the two titles,
// the two descriptions and the enter button.
//
//   tools/artwork/draw-promo-images   (builds this file against cairo and pango and runs it)

#include "Artwork.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace artwork;

const Rgba Red { 0.93, 0.04, 0.23 };
const Rgba Orange { 0.96, 0.38, 0.13 };
const Rgba Dark = hex(0x333333);
const Rgba Grey = hex(0x777777);
const Rgba LightGrey = hex(0xEEEEEE);
const Rgba White = hex(0xFFFFFF);

void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgba c, double radius = 0)
{
    setColor(cr, c);
    if (radius > 0)
        roundedRect(cr, x, y, w, h, radius);
    else
        cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Text in Noto Sans CJK; align 0 left of x, 1 centred on x, 2 right of x. Returns the width.
double text(cairo_t* cr, const std::string& s, double x, double y, double size, Rgba c, bool bold = false, int align = 0)
{
    auto* layout = pango_cairo_create_layout(cr);
    auto* font = pango_font_description_from_string("Noto Sans CJK SC");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, s.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    double left = align == 1 ? x - w / 2.0 : align == 2 ? x - w : x;
    setColor(cr, c);
    cairo_move_to(cr, left, y);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    return w;
}

// The phone pictures: 380 x 754 pixels (190 x 377 points), the screen at pixels (15, 66) of
// 350 x 622, that is points (7.5, 33) of 175 x 311.
constexpr double PhoneW = 190, PhoneH = 377;
constexpr double ScreenX = 7.5, ScreenY = 33, ScreenW = 175, ScreenH = 311;

void phone(const std::string& name, const std::function<void(cairo_t*)>& screen)
{
    image(name, PhoneW, PhoneH, [&](cairo_t* cr) {
        fillRect(cr, 0.5, 0.5, PhoneW - 1, PhoneH - 1, hex(0x2B2D33), 26);
        setColor(cr, hex(0x50535C));
        cairo_set_line_width(cr, 1);
        roundedRect(cr, 0.5, 0.5, PhoneW - 1, PhoneH - 1, 26);
        cairo_stroke(cr);
        // Speaker and camera above the screen, the home button below it.
        fillRect(cr, PhoneW / 2 - 18, 15, 36, 4, hex(0x50535C), 2);
        setColor(cr, hex(0x50535C));
        cairo_arc(cr, PhoneW / 2 - 30, 17, 2.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, PhoneW / 2, ScreenY + ScreenH + 16.5, 10, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_rectangle(cr, ScreenX, ScreenY, ScreenW, ScreenH);
        cairo_clip(cr);
        cairo_translate(cr, ScreenX, ScreenY);
        fillRect(cr, 0, 0, ScreenW, ScreenH, hex(0xF3F4F6));
        screen(cr);
        cairo_restore(cr);
    });
}

// The top of an application screen: a red bar with a white search field.
void searchBar(cairo_t* cr, const std::string& placeholder)
{
    fillRect(cr, 0, 0, ScreenW, 34, Red);
    fillRect(cr, 8, 8, ScreenW - 16, 19, White, 9.5);
    setColor(cr, hex(0xAAAAAA));
    cairo_set_line_width(cr, 1);
    cairo_arc(cr, 18, 16.5, 3.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 20.5, 19);
    cairo_line_to(cr, 23, 21.5);
    cairo_stroke(cr);
    text(cr, placeholder, 27, 11, 8, hex(0xAAAAAA));
}

// A goods picture: a tinted tile with a simple bottle or box on it.
void goodsTile(cairo_t* cr, double x, double y, double s, Rgba tint, bool bottle)
{
    fillRect(cr, x, y, s, s, tint, 3);
    setColor(cr, White);
    if (bottle) {
        roundedRect(cr, x + s * 0.36, y + s * 0.3, s * 0.28, s * 0.58, 3);
        cairo_fill(cr);
        cairo_rectangle(cr, x + s * 0.43, y + s * 0.14, s * 0.14, s * 0.17);
        cairo_fill(cr);
    } else {
        roundedRect(cr, x + s * 0.2, y + s * 0.3, s * 0.6, s * 0.48, 2);
        cairo_fill(cr);
        setColor(cr, tint);
        cairo_rectangle(cr, x + s * 0.2, y + s * 0.42, s * 0.6, s * 0.05);
        cairo_fill(cr);
    }
}

// Page 1: a goods list with prices; the row at 40 % of the picture's height carries the price
// that the loupe glides to.
void introImg01()
{
    phone("IntroImg01", [](cairo_t* cr) {
        searchBar(cr, "搜索商品、条码");
        struct Row {
            const char* name;
            const char* spec;
            const char* price;
            unsigned tint;
            bool bottle;
        };
        const Row rows[] = {
            { "清爽绿茶 500ml", "1箱 × 15瓶", "¥42.00", 0x6CC08B, true },
            { "鲜橙汁 1L", "1箱 × 12瓶", "¥66.00", 0xF5A25D, true },
            { "原味苏打饼干", "1箱 × 24包", "¥58.80", 0xE3C16F, false },
            { "纯牛奶 250ml", "1箱 × 24盒", "¥55.20", 0x7FB2E5, false },
            { "矿泉水 550ml", "1箱 × 24瓶", "¥28.80", 0x8ED1E0, true },
        };
        double y = 42;
        for (const auto& row : rows) {
            fillRect(cr, 0, y, ScreenW, 50, White);
            goodsTile(cr, 8, y + 6, 38, hex(row.tint), row.bottle);
            text(cr, row.name, 52, y + 5, 8.5, Dark, true);
            text(cr, row.spec, 52, y + 19, 7, Grey);
            text(cr, row.price, 52, y + 31, 9, Red, true);
            fillRect(cr, ScreenW - 26, y + 30, 16, 16, Red, 8);
            setColor(cr, White);
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, ScreenW - 22, y + 38);
            cairo_line_to(cr, ScreenW - 14, y + 38);
            cairo_move_to(cr, ScreenW - 18, y + 34);
            cairo_line_to(cr, ScreenW - 18, y + 42);
            cairo_stroke(cr);
            y += 54;
        }
        // The cart bar.
        fillRect(cr, 0, ScreenH - 30, ScreenW, 30, hex(0x2F3136));
        text(cr, "合计 ¥222.00", 10, ScreenH - 23, 9, White, true);
        fillRect(cr, ScreenW - 60, ScreenH - 30, 60, 30, Red);
        text(cr, "去结算", ScreenW - 30, ScreenH - 23, 9, White, true, 1);
    });
}

// Page 2: promotion cards; the tag at about 31 % of the picture's height is where the loupe
// comes to rest.
void introImg02()
{
    phone("IntroImg02", [](cairo_t* cr) {
        searchBar(cr, "搜索促销活动");
        struct Card {
            const char* tag;
            const char* title;
            const char* time;
            unsigned from, to;
        };
        const Card cards[] = {
            { "满减", "饮料满10箱送1箱", "剩3天5小时", 0xF56B3F, 0xF0A35E },
            { "特价", "休闲零食限时特价", "剩1天2小时", 0xE8405E, 0xF27C95 },
            { "赠品", "乳品满额赠好礼", "剩12小时", 0x3E8EDE, 0x7CB8F0 },
        };
        double y = 42;
        for (const auto& card : cards) {
            fillRect(cr, 6, y, ScreenW - 12, 82, White, 4);
            auto* gradient = cairo_pattern_create_linear(6, y, ScreenW - 6, y);
            auto a = hex(card.from), b = hex(card.to);
            cairo_pattern_add_color_stop_rgb(gradient, 0, a.r, a.g, a.b);
            cairo_pattern_add_color_stop_rgb(gradient, 1, b.r, b.g, b.b);
            cairo_set_source(cr, gradient);
            roundedRect(cr, 6, y, ScreenW - 12, 56, 4);
            cairo_fill(cr);
            cairo_pattern_destroy(gradient);
            fillRect(cr, 12, y + 8, 26, 13, White, 2);
            text(cr, card.tag, 25, y + 9.5, 7.5, hex(card.from), true, 1);
            text(cr, card.title, 12, y + 28, 10, White, true);
            text(cr, card.title, 12, y + 61, 7.5, Dark);
            text(cr, card.time, ScreenW - 12, y + 61, 7, Red, false, 2);
            y += 88;
        }
    });
}

void title(const std::string& name, const std::string& s)
{
    image(name, 260, 34, [&](cairo_t* cr) { text(cr, s, 130, 2, 24, Dark, true, 1); });
}

void desc(const std::string& name, const std::string& s)
{
    image(name, 300, 22, [&](cairo_t* cr) { text(cr, s, 150, 1, 14, Grey, false, 1); });
}

void enterButton()
{
    image("IntroEnterBtn", 143, 29, [](cairo_t* cr) {
        fillRect(cr, 0, 0, 143, 29, Red, 14.5);
        text(cr, "立即体验", 71.5, 5, 13, White, true, 1);
    });
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return 1;
    }
    outputDir = argv[1];
    introImg01();
    introImg02();
    title("IntroTitle1", "海量商品 轻松订货");
    desc("IntroDesc1", "品牌厂家直供，一键下单送货到店");
    title("IntroTitle2", "促销活动 一手掌握");
    desc("IntroDesc2", "实时查看优惠，领券下单更划算");
    enterButton();
    return 0;
}
