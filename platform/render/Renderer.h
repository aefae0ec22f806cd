#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace render {

// Draws view and layer trees with their presentation values (the animations at the current
// clock time). Each layer, in its superlayer's space: position, transform and anchor point;
// opacity (as a group); shadow (from the shadow path, or the rounded bounds when there is a
// background colour; blurred by the shadow radius); the mask layer; background colour with
// the corner radius; clip to the rounded bounds when it masks to bounds; contents image;
// the view's drawRect; the layer's own drawing (shape layers); sublayers and subviews in
// order; border on top.
class Renderer {
public:
    // The key area's colour.
    static constexpr gfx::Color KeyboardColor { 0.82, 0.835, 0.86 };
    // The layer and its tree, placed by its geometry in the painter's current space.
    static void drawLayer(gfx::Painter&, const ui::Layer&);
    // The layer's tree in its own bounds space (its position and transform left out), the
    // bounds origin at the painter's origin.
    static void drawLayerContents(gfx::Painter&, const ui::Layer&);
    // The on-screen keyboard while it serves an input in `window`: its key area in the
    // keyboard's grey and its host view (accessory view on top) at the keyboard's frame, in
    // window points. Nothing when it is hidden or serves another window.
    static void drawKeyboard(gfx::Painter&, const ui::Window&);
    static bool isKeyboardShownIn(const ui::Window&);
};

// The view's tree (laid out first) drawn into a new canvas of the view's bounds size, with
// its top-left at the bounds origin; a window gives the whole screen, with the keyboard over it
// while it is up. nullptr for an empty view.
std::shared_ptr<gfx::Canvas> renderToCanvas(ui::View&, double scale = 2.0);
std::shared_ptr<gfx::Image> renderToImage(ui::View&, double scale = 2.0);
bool renderToPNG(ui::View&, const std::string& path, double scale = 2.0);

}
