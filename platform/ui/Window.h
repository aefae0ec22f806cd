#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {

class ViewController;

// The top of a view tree, shown on the screen. Hidden until made visible. It keeps the tree's
// first responder, lays the tree out on the main loop after setNeedsLayout, raises a redraw
// flag on every change of its tree, and turns raw touches into touch callbacks on the view
// they hit.
class Window : public View {
public:
    static std::shared_ptr<Window> create(const gfx::Rect& frame = Screen::mainScreen().bounds());
    ~Window() override;

    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // The root view controller comes with the controllers; until then a root view can be set:
    // it fills the window and resizes with it.
    const std::shared_ptr<View>& rootView() const { return m_rootView; }
    void setRootView(std::shared_ptr<View>);
    // Installs the controller's view as the root view and sends the appearance calls (defined
    // with the controllers, in WindowRootViewController.cpp).
    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController>);

    std::shared_ptr<Responder> firstResponder() const { return m_firstResponder.lock(); }

    // The system's input method, which the window host runs for the first responder: a text
    // input that dropped or replaced its composition itself asks for the input method's own
    // composition to be dropped (resetInputMethod); the host sets the handler that does it.
    void resetInputMethod(const Responder&);
    void setInputMethodResetHandler(std::function<void(const Responder&)> handler) { m_inputMethodReset = std::move(handler); }

    // True when something in the tree changed since didRedraw() (animations in flight keep it set).
    bool needsRedraw() const { return layer()->needsRedraw(); }
    void didRedraw() { layer()->clearNeedsRedraw(); }

    // Raw touches, in window points (the window host and tests call these). touchDown hits the
    // view under the point and sends it touchesBegan; the others follow that view. A touch
    // that hit nothing is returned too (its view() is null) and its later calls do nothing.
    // While the keyboard is up for an input in this window, a touch that begins over it goes
    // to the keyboard's host view (accessory and input views), its points in that view's space;
    // only where the bare key area covers a text input that could edit does the touch go to
    // that input, so that a tap on a field always reaches it.
    std::shared_ptr<Touch> touchDown(gfx::Point location, int tapCount = 1);
    void touchMove(const std::shared_ptr<Touch>&, gfx::Point location);
    void touchUp(const std::shared_ptr<Touch>&, gfx::Point location);
    void touchCancel(const std::shared_ptr<Touch>&);
    // A press and release at the point; returns the view that received them.
    std::shared_ptr<View> tap(gfx::Point location);

protected:
    Window();
    void didCreate() override;

private:
    friend class View;

    void setFirstResponderDirect(std::shared_ptr<Responder>);
    void scheduleLayoutPass();
    double now() const;

    std::weak_ptr<Responder> m_firstResponder;
    std::shared_ptr<View> m_rootView;
    std::shared_ptr<ViewController> m_rootViewController;
    bool m_layoutPassPending { false };
    std::function<void(const Responder&)> m_inputMethodReset;
};

}
