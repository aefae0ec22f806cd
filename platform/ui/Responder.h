#pragma once

#include "platform/foundation/Object.h"
#include "platform/ui/Event.h"

#include <memory>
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

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
};

}
