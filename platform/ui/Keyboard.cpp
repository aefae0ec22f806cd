#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

gfx::Rect offscreenFrame(double height)
{
    gfx::Rect screen = Screen::mainScreen().bounds();
    return { 0, screen.maxY(), screen.width(), height };
}

}

Keyboard& Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

Keyboard::Keyboard() : m_frame(offscreenFrame(DefaultHeight)) { }

const std::shared_ptr<View>& Keyboard::hostView()
{
    if (!m_host) {
        m_host = View::create(m_frame);
        // In no window: it tells the renderer itself that it changed.
        m_host->layer()->setRedrawRoot(true);
    }
    return m_host;
}

fnd::Value Keyboard::rectValue(const gfx::Rect& r)
{
    return fnd::Value::dictionary({ { "x", r.x() }, { "y", r.y() }, { "width", r.width() }, { "height", r.height() } });
}

gfx::Rect Keyboard::rectFromValue(const fnd::Value& v)
{
    return { v["x"].doubleValue(), v["y"].doubleValue(), v["width"].doubleValue(), v["height"].doubleValue() };
}

void Keyboard::endSwitch()
{
    if (m_switching > 0)
        --m_switching;
    // The switch did not complete: the input that resigned leaves no one to serve.
    if (m_switching == 0 && m_resignedDuringSwitch) {
        m_resignedDuringSwitch = false;
        if (!m_input.lock() || !m_input.lock()->isFirstResponder())
            hide();
    }
}

void Keyboard::inputDidBecomeFirstResponder(const std::shared_ptr<View>& input, std::shared_ptr<View> accessoryView,
    std::shared_ptr<View> inputView)
{
    m_resignedDuringSwitch = false;
    m_input = input;
    double accessoryHeight = accessoryView ? accessoryView->frame().height() : 0;
    double keysHeight = inputView ? inputView->frame().height() : DefaultHeight;
    detachViews();
    m_accessoryView = std::move(accessoryView);
    m_inputView = std::move(inputView);
    show(keysHeight + accessoryHeight);
}

void Keyboard::inputDidResign(const View& input)
{
    auto current = m_input.lock();
    if (current && current.get() != &input)
        return;
    if (m_switching > 0) {
        m_resignedDuringSwitch = true;
        return;
    }
    hide();
}

void Keyboard::show(double height)
{
    gfx::Rect screen = Screen::mainScreen().bounds();
    gfx::Rect end { 0, screen.maxY() - height, screen.width(), height };
    if (m_visible && end == m_frame) {
        attachViews();
        return;
    }
    gfx::Rect begin = m_visible ? m_frame : offscreenFrame(height);
    m_visible = true;
    m_frame = end;
    attachViews();
    post(WillShowNotification, begin, end);
    post(DidShowNotification, begin, end);
}

void Keyboard::hide()
{
    if (!m_visible)
        return;
    gfx::Rect begin = m_frame;
    gfx::Rect end = offscreenFrame(begin.height());
    m_visible = false;
    m_frame = end;
    m_input.reset();
    detachViews();
    post(WillHideNotification, begin, end);
    post(DidHideNotification, begin, end);
}

void Keyboard::attachViews()
{
    auto& host = hostView();
    host->setFrame(m_frame);
    double y = 0;
    if (m_accessoryView) {
        double h = m_accessoryView->frame().height();
        host->addSubview(m_accessoryView);
        m_accessoryView->setFrame({ 0, 0, m_frame.width(), h });
        y = h;
    }
    if (m_inputView) {
        host->addSubview(m_inputView);
        m_inputView->setFrame({ 0, y, m_frame.width(), m_frame.height() - y });
    }
}

void Keyboard::detachViews()
{
    if (m_accessoryView && m_accessoryView->superview() == m_host)
        m_accessoryView->removeFromSuperview();
    if (m_inputView && m_inputView->superview() == m_host)
        m_inputView->removeFromSuperview();
    m_accessoryView.reset();
    m_inputView.reset();
}

void Keyboard::post(const char* name, const gfx::Rect& begin, const gfx::Rect& end)
{
    fnd::NotificationCenter::defaultCenter().postNotificationName(name, {},
        fnd::Value::dictionary({
            { FrameBeginUserInfoKey, rectValue(begin) },
            { FrameEndUserInfoKey, rectValue(end) },
            { AnimationDurationUserInfoKey, AnimationDuration },
            { AnimationCurveUserInfoKey, AnimationCurve },
        }));
}

void Keyboard::resetForTesting()
{
    detachViews();
    m_visible = false;
    m_frame = offscreenFrame(DefaultHeight);
    m_input.reset();
    m_switching = 0;
    m_resignedDuringSwitch = false;
    m_host.reset();
}

}
