/*
 * Finds the text fields and text views a person can reach on one screen and orders them for Tab
 * and Return: screenViewOf picks the screen, textInputsInOrder gathers its reachable inputs depth
 * first and sorts them by window position, and nextTextInput returns the one after the given
 * input.
 */
#include "platform/ui/TextInputOrder.h"

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

bool isReachable(const View& view)
{
    if (!view.window() || !view.canBecomeFirstResponder())
        return false;
    // Each ancestor counts too: a hidden, nearly transparent (alpha below 0.01) or touch-disabled
    // superview hides the input.
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled())
            return false;
    }
    return true;
}

void collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out)
{
    if (isTextInput(*view)) {
        if (isReachable(*view))
            out.push_back(view);
        // A text input ends the search, so views inside it are never collected.
        return;
    }
    for (auto& subview : view->subviews())
        collect(subview, out);
}

}

bool isTextInput(const View& view) { return dynamic_cast<const TextField*>(&view) || dynamic_cast<const TextView*>(&view); }

std::shared_ptr<View> screenViewOf(const View& input)
{
    auto view = std::const_pointer_cast<View>(input.sharedView());
    for (auto v = view; v; v = v->superview()) {
        if (v->controllerResponder())
            return v;
        if (!v->superview())
            return v;
    }
    return view;
}

std::vector<std::shared_ptr<View>> textInputsInOrder(const View& screen)
{
    std::vector<std::shared_ptr<View>> inputs;
    collect(std::const_pointer_cast<View>(screen.sharedView()), inputs);
    auto key = [](const std::shared_ptr<View>& v) {
        // Rounded, so tops at 9.6 and 10.4 both give 10 and x decides their order; the stable sort
        // keeps tree order for exact ties.
        gfx::Rect r = v->convertRectToView(v->bounds(), nullptr);
        return std::pair { std::round(r.minY()), std::round(r.minX()) };
    };
    std::stable_sort(inputs.begin(), inputs.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return inputs;
}

std::shared_ptr<View> nextTextInput(const View& from)
{
    auto screen = screenViewOf(from);
    if (!screen)
        return nullptr;
    auto inputs = textInputsInOrder(*screen);
    auto it = std::find_if(inputs.begin(), inputs.end(), [&](const auto& v) { return v.get() == &from; });
    // An input that was not collected, a hidden one for instance, is not found and has no next.
    if (it == inputs.end() || ++it == inputs.end())
        return nullptr;
    return *it;
}

}
