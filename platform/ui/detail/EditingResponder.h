#pragma once

#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>

// The first-responder steps that TextField and TextView share. Each takes the input view (whose
// delegate answers shouldBeginEditing and shouldEndEditing) and hooks for what differs between
// them: what an edit's start and end change and send. The input stays alive while they run.
namespace ui::detail {

// Asks the delegate, takes first responder inside one keyboard switch (so that moving from
// one input to another does not hide and show the keyboard), runs `didBegin()` and, if the input
// is still first responder, shows the keyboard with the given views (read after didBegin).
template<typename Input, typename DidBegin>
bool beginEditing(Input& input, const std::shared_ptr<View>& accessoryView, const std::shared_ptr<View>& inputView, DidBegin didBegin)
{
    if (input.isFirstResponder())
        return true;
    if (!input.window() || !input.canBecomeFirstResponder())
        return false;
    auto keep = input.sharedView();
    if (auto d = input.delegate(); d && !d->shouldBeginEditing(input))
        return false;
    auto& keyboard = Keyboard::shared();
    keyboard.beginSwitch();
    bool became = input.View::becomeFirstResponder();
    if (became) {
        didBegin();
        if (input.isFirstResponder())
            keyboard.inputDidBecomeFirstResponder(keep, accessoryView, inputView);
    }
    keyboard.endSwitch();
    return became && input.isFirstResponder();
}

// Asks the delegate, resigns and runs `finish()`. An input that is not first responder just
// resigns.
template<typename Input, typename Finish>
bool endEditing(Input& input, Finish finish)
{
    if (!input.isFirstResponder())
        return input.View::resignFirstResponder();
    auto keep = input.sharedView();
    if (auto d = input.delegate(); d && !d->shouldEndEditing(input))
        return false;
    if (!input.View::resignFirstResponder())
        return false;
    finish();
    return true;
}

// Ends an edit once: clears `editing`, hides the keyboard, then runs `didEnd()`.
template<typename DidEnd>
void finishEditing(View& input, bool& editing, DidEnd didEnd)
{
    if (!editing)
        return;
    auto keep = input.sharedView();
    editing = false;
    Keyboard::shared().inputDidResign(input);
    didEnd();
}

// Leaving the window takes the first responder away without asking; the edit then finishes.
template<typename Finish>
void leaveWindow(View& input, bool editing, const std::shared_ptr<Window>& newWindow, Finish finish)
{
    if (!editing || newWindow == input.window())
        return;
    if (auto w = input.window(); w && w->firstResponder().get() == &input)
        input.View::resignFirstResponder();
    finish();
}

}
