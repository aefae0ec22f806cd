/*
 * Paints ui layer trees through a Cairo-backed gfx::Painter and renders views into canvases,
 * images and PNG files. drawLayer and drawLayerContents differ only in how they place a layer;
 * both pass its presentation state to drawBody, which draws the layer and recurses into sublayers
 * through drawLayer. Shadows are blurred by filling the path into an A8 mask in device pixels and
 * running boxBlur over it.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace render {

namespace {

gfx::Path roundedBounds(const gfx::Rect& b, double radius)
{
    return radius > 0 ? gfx::Path::roundedRect(b, radius) : gfx::Path::rect(b);
}

// The painter's scale factor is the square root of the transform determinant's magnitude, so a
// uniform scale of 2 gives 2; a singular transform gives 1.
double deviceScale(const gfx::Painter& p)
{
    auto t = p.transform();
    double s = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    return s > 0 ? s : 1;
}

// Three passes of a box blur over an A8 bitmap approximate a Gaussian blur.
void boxBlur(std::uint8_t* data, int width, int height, int stride, int radius)
{
    if (radius <= 0)
        return;
    std::vector<int> line(static_cast<std::size_t>(std::max(width, height)));
    // Each pass blurs every row or column in place. The row is copied into line first because
    // writing back overwrites values the sliding sum still needs. Pixels beyond the edge count as
    // 0, so edges fade.
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j)
                line[static_cast<std::size_t>(j)] = at(i, j);
            int sum = 0, window = 2 * radius + 1;
            for (int j = -radius; j <= radius; ++j)
                sum += (j >= 0 && j < length) ? line[static_cast<std::size_t>(j)] : 0;
            for (int j = 0; j < length; ++j) {
                at(i, j) = static_cast<std::uint8_t>(sum / window);
                int out = j - radius, in = j + radius + 1;
                sum -= (out >= 0 && out < length) ? line[static_cast<std::size_t>(out)] : 0;
                sum += (in >= 0 && in < length) ? line[static_cast<std::size_t>(in)] : 0;
            }
        }
    };
    for (int n = 0; n < 3; ++n) {
        pass(height, width, [&](int y, int x) -> std::uint8_t& { return data[y * stride + x]; });
        pass(width, height, [&](int x, int y) -> std::uint8_t& { return data[y * stride + x]; });
    }
}

void drawShadow(gfx::Painter& p, const ui::Layer& layer, const ui::LayerState& s)
{
    if (s.shadowOpacity <= 0 || s.shadowColor.alpha <= 0)
        return;
    gfx::Path path;
    if (layer.shadowPath())
        path = *layer.shadowPath();
    else if (s.backgroundColor.alpha > 0)
        path = roundedBounds(s.bounds, s.cornerRadius);
    if (path.isEmpty())
        return;
    gfx::Color color = s.shadowColor.withAlpha(s.shadowColor.alpha * std::min(1.0, s.shadowOpacity));
    path = path.transformed(gfx::AffineTransform::translation(s.shadowOffset.width, s.shadowOffset.height));
    double blur = std::max(0.0, s.shadowRadius);
    double scale = deviceScale(p);
    // The area reaches 2·blur+1 beyond the path on every side to hold the blurred fringe. Bounds
    // of 100×50 with blur 4 give 118×68 points, which is a 236×136 mask at scale 2.
    gfx::Rect area = path.bounds().insetBy(-2 * blur - 1, -2 * blur - 1);
    int w = static_cast<int>(std::ceil(area.width() * scale));
    int h = static_cast<int>(std::ceil(area.height() * scale));
    // No blur, an empty area, or a mask above 4096×4096 pixels falls back to a plain fill of the
    // offset path.
    if (blur <= 0 || w <= 0 || h <= 0 || static_cast<long long>(w) * h > 4096LL * 4096LL) {
        p.save();
        p.setFillColor(color);
        p.fill(path);
        p.restore();
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* mc = cairo_create(mask);
    // Scaling before translating puts the area's top-left at mask pixel (0,0), in device pixels.
    cairo_scale(mc, scale, scale);
    cairo_translate(mc, -area.x(), -area.y());
    path.addToCairo(mc);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    // Flushing before the bytes are edited and marking the surface dirty afterwards keep Cairo in
    // step with the raw data.
    cairo_surface_flush(mask);
    boxBlur(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask),
        static_cast<int>(std::lround(blur * scale / 2)));
    cairo_surface_mark_dirty(mask);
    cairo_t* cr = p.cairo();
    cairo_save(cr);
    cairo_translate(cr, area.x(), area.y());
    // Undoing the scale makes one mask pixel cover one device pixel.
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

std::shared_ptr<gfx::Image> renderMask(const ui::Layer& mask, const gfx::Rect& bounds, double scale)
{
    auto canvas = gfx::Canvas::create(bounds.size, scale);
    if (!canvas)
        return nullptr;
    {
        gfx::Painter mp = canvas->painter();
        mp.translate(-bounds.x(), -bounds.y());
        Renderer::drawLayer(mp, mask);
    }
    return canvas->makeImage();
}

void drawBody(gfx::Painter& p, const ui::Layer& layer, const ui::LayerState& s)
{
    cairo_t* cr = p.cairo();
    // Below full opacity the whole layer is drawn into a group and painted once with that alpha,
    // so its own parts do not show through each other.
    bool group = s.opacity < 1;
    if (group)
        cairo_push_group(cr);
    const gfx::Rect b = s.bounds;
    p.save();
    if (layer.mask()) {
        auto image = renderMask(*layer.mask(), b, deviceScale(p));
        if (image)
            p.clipToMask(*image, b);
        else
            p.clipToRect({ 0, 0, 0, 0 });
    }
    // The shadow is drawn before the background so it lies underneath it.
    drawShadow(p, layer, s);
    if (s.backgroundColor.alpha > 0) {
        p.setFillColor(s.backgroundColor);
        p.fill(roundedBounds(b, s.cornerRadius));
    }
    // This save limits the bounds clip to contents, view drawing and sublayers; the border drawn
    // after the matching restore is not clipped.
    p.save();
    if (layer.masksToBounds())
        p.clip(roundedBounds(b, s.cornerRadius));
    if (auto& image = layer.contents())
        p.drawImage(*image, ui::contentRect(layer.contentsGravity(), image->size(), b));
    if (auto* view = layer.view()) {
        p.save();
        view->drawRect(p, b);
        p.restore();
    }
    p.save();
    layer.drawContents(p, s);
    p.restore();
    // auto copies the returned list, so the loop walks a snapshot.
    auto sublayers = layer.sublayers();
    for (auto& sub : sublayers)
        Renderer::drawLayer(p, *sub);
    p.restore();
    if (s.borderWidth > 0 && s.borderColor.alpha > 0) {
        double w = s.borderWidth;
        p.setStrokeColor(s.borderColor);
        p.setLineWidth(w);
        p.setLineDash({});
        // The stroke is inset by half its width so it stays inside the bounds, and the radius
        // shrinks to match. Bounds 100×40 at (0,0) with width 2 and radius 10 give a 98×38
        // rectangle at (1,1) with radius 9.
        p.stroke(roundedBounds(b.insetBy(w / 2, w / 2), std::max(0.0, s.cornerRadius - w / 2)));
    }
    p.restore();
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, std::max(0.0, s.opacity));
    }
}

}

void Renderer::drawLayer(gfx::Painter& p, const ui::Layer& layer)
{
    // A hidden layer, or one with no opacity, skips its whole tree, sublayers included.
    if (layer.isHidden())
        return;
    ui::LayerState s = layer.presentation();
    if (s.opacity <= 0)
        return;
    p.save();
    p.concat(s.toSuperlayer());
    drawBody(p, layer, s);
    p.restore();
}

void Renderer::drawLayerContents(gfx::Painter& p, const ui::Layer& layer)
{
    if (layer.isHidden())
        return;
    ui::LayerState s = layer.presentation();
    if (s.opacity <= 0)
        return;
    p.save();
    p.translate(-s.bounds.x(), -s.bounds.y());
    drawBody(p, layer, s);
    p.restore();
}

bool Renderer::isKeyboardShownIn(const ui::Window& window)
{
    auto& keyboard = ui::Keyboard::shared();
    if (!keyboard.isVisible())
        return false;
    auto input = keyboard.input();
    // This matches by object identity: the keyboard's input must belong to this very window.
    return input && input->window().get() == &window;
}

void Renderer::drawKeyboard(gfx::Painter& p, const ui::Window& window)
{
    if (!isKeyboardShownIn(window))
        return;
    auto& keyboard = ui::Keyboard::shared();
    auto& host = keyboard.hostView();
    host->layoutIfNeeded();
    p.save();
    p.setFillColor(KeyboardColor);
    p.fillRect(keyboard.frame());
    drawLayer(p, *host->layer());
    p.restore();
    // Clearing the flag after drawing lets WindowHost::renderIfNeeded, which checks the host
    // layer's needsRedraw, skip frames until the keyboard changes again.
    host->layer()->clearNeedsRedraw();
}

std::shared_ptr<gfx::Canvas> renderToCanvas(ui::View& view, double scale)
{
    view.layoutIfNeeded();
    gfx::Size size = view.bounds().size;
    if (size.isEmpty())
        return nullptr;
    auto canvas = gfx::Canvas::create(size, scale);
    if (!canvas)
        return nullptr;
    {
        gfx::Painter p = canvas->painter();
        Renderer::drawLayerContents(p, *view.layer());
        if (auto* window = dynamic_cast<ui::Window*>(&view))
            Renderer::drawKeyboard(p, *window);
    }
    return canvas;
}

std::shared_ptr<gfx::Image> renderToImage(ui::View& view, double scale)
{
    auto canvas = renderToCanvas(view, scale);
    return canvas ? canvas->makeImage() : nullptr;
}

bool renderToPNG(ui::View& view, const std::string& path, double scale)
{
    auto canvas = renderToCanvas(view, scale);
    // Returns false when the canvas cannot be made or the PNG cannot be written.
    return canvas && canvas->writePNG(path);
}

}
