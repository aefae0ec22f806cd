#pragma once

#include "platform/foundation/Object.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/Event.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

// Something that receives touches, scrolling and keys. What a responder does not handle goes
// to its next responder (a view's superview, or the controller that owns the view).
class Responder : public fnd::Object {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet&, const Event&);
    virtual void touchesMoved(const TouchSet&, const Event&);
    virtual void touchesEnded(const TouchSet&, const Event&);
    virtual void touchesCancelled(const TouchSet&, const Event&);

    // The wheel or a two-finger drag, in points of content movement (positive dy shows what
    // lies further down). Returns whether some responder took it.
    virtual bool scrollWheel(double dx, double dy);
    // Keys and text, sent to the window's first responder.
    virtual void insertText(const std::string& text);
    virtual void deleteBackward();
    virtual bool keyPressed(const KeyPress&);

    // Text input. A responder that takes typed text while it is first responder says so; the
    // window host then has the system's text input (and input method) running. An input
    // method's composition ("marked text") is shown at the caret but is not part of the text:
    // insertText commits, an empty composition or unmarkText drops it. `cursor` counts
    // characters into the composition. The caret's rectangle, in window points, places the
    // input method's candidate window. A responder that drops or replaces its composition
    // itself (a tap that moves the caret, text or a selection set in code) asks its window to
    // have the input method drop it too (Window::resetInputMethod), or the input method would
    // commit it later.
    virtual bool acceptsTextInput() const { return false; }
    // Whether an input method may compose for this responder. When it may not (a secret entry,
    // a keyboard for numbers or addresses), the window host keeps the system's text input, and
    // with it the input method, off while the responder edits, and types the characters of the
    // keys pressed (by the keyboard layout, shift and caps lock) through insertText.
    virtual bool allowsInputMethod() const { return true; }
    virtual void setMarkedText(const std::string& text, std::size_t cursor);
    virtual void unmarkText() { }
    virtual std::string markedText() const { return {}; }
    virtual std::optional<gfx::Rect> caretRectInWindow() const { return std::nullopt; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
};

}
