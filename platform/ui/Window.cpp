#include "platform/ui/Window.h"

#include "platform/dispatch/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInputOrder.h"
#include "platform/ui/detail/GestureRouting.h"

#include <optional>

namespace ui {

std::shared_ptr<Window> Window::create(const gfx::Rect& frame) { return make<Window>(frame); }

Window::Window()
{
    layer()->setRedrawRoot(true);
    layer()->setHidden(true);
}

Window::~Window() = default;

void Window::didCreate()
{
    Application::sharedApplication()->registerWindow(std::static_pointer_cast<Window>(sharedView()));
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    Application::sharedApplication()->setKeyWindow(std::static_pointer_cast<Window>(sharedView()));
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow().get() == this; }

void Window::setRootView(std::shared_ptr<View> view)
{
    if (m_rootView == view)
        return;
    if (m_rootView)
        m_rootView->removeFromSuperview();
    m_rootView = std::move(view);
    if (m_rootView) {
        m_rootView->setFrame(bounds());
        m_rootView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        addSubview(m_rootView);
    }
}

void Window::setFirstResponderDirect(std::shared_ptr<Responder> responder)
{
    m_firstResponder = responder;
}

void Window::resetInputMethod(const Responder& responder)
{
    // The handler may replace itself.
    if (auto handler = m_inputMethodReset)
        handler(responder);
}

void Window::scheduleLayoutPass()
{
    if (m_layoutPassPending)
        return;
    m_layoutPassPending = true;
    dispatch::RunLoop::main().post([weak = std::weak_ptr<View>(sharedView())] {
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self)
            return;
        self->m_layoutPassPending = false;
        self->layoutIfNeeded();
    });
}

double Window::now() const { return dispatch::Clock::current()->now(); }

namespace {

// While the keyboard serves an input in `window`, points over it belong to the keyboard's
// host view (its accessory and input views); the origin to take off window points then.
std::optional<gfx::Point> keyboardOriginAt(const Window& window, gfx::Point p)
{
    auto& keyboard = Keyboard::shared();
    auto input = keyboard.isVisible() ? keyboard.input() : nullptr;
    if (!input || input->window().get() != &window || !keyboard.frame().contains(p))
        return std::nullopt;
    return keyboard.frame().origin;
}

// Touches that began over the keyboard carry points in its host view's space.
gfx::Point touchPoint(const std::shared_ptr<Touch>& touch, gfx::Point p)
{
    auto v = touch->view();
    while (v && v->superview())
        v = v->superview();
    if (v && v == Keyboard::shared().hostView())
        return { p.x - v->frame().x(), p.y - v->frame().y() };
    return p;
}

}

std::shared_ptr<Touch> Window::touchDown(gfx::Point location, int tapCount)
{
    auto self = std::static_pointer_cast<Window>(sharedView());
    layoutIfNeeded();
    std::shared_ptr<View> hit;
    if (auto origin = keyboardOriginAt(*this, location)) {
        gfx::Point inKeyboard { location.x - origin->x, location.y - origin->y };
        auto& host = Keyboard::shared().hostView();
        host->layoutIfNeeded();
        hit = host->hitTest(inKeyboard);
        // The bare key area lets a tap through to a text input it covers: a tap on a field
        // always makes it the first responder (and brings it above the keys).
        auto under = hit == host ? hitTest(location) : nullptr;
        if (under && isTextInput(*under) && under->canBecomeFirstResponder())
            hit = under;
        else
            location = inKeyboard;
    } else {
        hit = hitTest(location);
    }
    auto touch = Touch::create(self, hit, location, tapCount, now());
    if (hit) {
        Event event { touch->timestamp(), { touch } };
        if (detail::routeTouchToGestureRecognizers(touch, event))
            hit->touchesBegan({ touch }, event);
    }
    return touch;
}

void Window::touchMove(const std::shared_ptr<Touch>& touch, gfx::Point location)
{
    auto view = touch ? touch->view() : nullptr;
    if (!view || touch->phase() == Touch::Phase::Ended || touch->phase() == Touch::Phase::Cancelled)
        return;
    touch->moveTo(touchPoint(touch, location), now());
    touch->setPhase(Touch::Phase::Moved);
    Event event { touch->timestamp(), { touch } };
    if (detail::routeTouchToGestureRecognizers(touch, event))
        view->touchesMoved({ touch }, event);
}

void Window::touchUp(const std::shared_ptr<Touch>& touch, gfx::Point location)
{
    auto view = touch ? touch->view() : nullptr;
    if (!view || touch->phase() == Touch::Phase::Ended || touch->phase() == Touch::Phase::Cancelled)
        return;
    touch->moveTo(touchPoint(touch, location), now());
    touch->setPhase(Touch::Phase::Ended);
    Event event { touch->timestamp(), { touch } };
    if (detail::routeTouchToGestureRecognizers(touch, event))
        view->touchesEnded({ touch }, event);
}

void Window::touchCancel(const std::shared_ptr<Touch>& touch)
{
    auto view = touch ? touch->view() : nullptr;
    if (!view || touch->phase() == Touch::Phase::Ended || touch->phase() == Touch::Phase::Cancelled)
        return;
    touch->setPhase(Touch::Phase::Cancelled);
    Event event { now(), { touch } };
    if (detail::routeTouchToGestureRecognizers(touch, event))
        view->touchesCancelled({ touch }, event);
}

std::shared_ptr<View> Window::tap(gfx::Point location)
{
    auto touch = touchDown(location);
    touchUp(touch, location);
    return touch->view();
}

}
