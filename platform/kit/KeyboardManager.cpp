/*
 * Keeps the input being edited above the keyboard and ends editing on taps outside inputs.
 * Notifications registered in observe() drive adjustForInput when editing begins or the keyboard
 * shows, and restore when it hides. The shared manager remembers what adjustForInput changed (the
 * moved view and distance, the scroll view and its added inset), so a later call adjusts by the
 * difference and restore undoes it all. A tap recognizer per window, gated by TouchFilter, calls
 * handleTapInWindow.
 */
#include "platform/kit/KeyboardManager.h"

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInputOrder.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace kit {

namespace {

// The view in `window` being edited, if any.
std::shared_ptr<ui::View> editingView(const ui::Window& window)
{
    auto view = std::dynamic_pointer_cast<ui::View>(window.firstResponder());
    // A window that is its own first responder has nothing being edited, so it counts as none.
    return view && view.get() != &window ? view : nullptr;
}

// Whether a touch on `hit` belongs to something that handles taps itself: a text input, a
// control, a navigation bar.
bool isLeftAlone(const std::shared_ptr<ui::View>& hit)
{
    // Only the hit view itself is tested for being a text input or control; navigation bars are
    // also found among its ancestors.
    if (ui::isTextInput(*hit) || dynamic_cast<ui::Control*>(hit.get()))
        return true;
    for (auto v = hit; v; v = v->superview()) {
        if (dynamic_cast<ui::NavigationBar*>(v.get()))
            return true;
    }
    return false;
}

// The view of the controller shown on top in the window: the last one presented, else the root.
std::shared_ptr<ui::View> topControllerView(const ui::Window& window)
{
    auto controller = window.rootViewController();
    // Without a root controller the window's root view stands in; a top controller whose view is
    // not loaded gives null, so nothing is moved.
    if (!controller)
        return window.rootView();
    while (auto presented = controller->presentedViewController())
        controller = presented;
    return controller->isViewLoaded() ? controller->view() : nullptr;
}

// The nearest scroll view around the input that scrolls (an input's own scrolling excepted).
std::shared_ptr<ui::ScrollView> scrollViewAround(const ui::View& input)
{
    // The walk starts at the superview, so a text view that scrolls by itself is never chosen;
    // scroll views with scrolling disabled are passed over.
    for (auto v = input.superview(); v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v);
        if (scroll && scroll->isScrollEnabled())
            return scroll;
    }
    return nullptr;
}

}

// Lets the tap recognizer take part only while something edits in its window, and only in taps
// that land outside the inputs, controls and bars; it never stands in another recognizer's way.
class KeyboardManager::TouchFilter : public ui::GestureRecognizerDelegate {
public:
    // Refusing the touch here keeps the recognizer from ever firing while the setting is off,
    // outside a window, or while nothing edits there.
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override
    {
        auto& manager = KeyboardManager::sharedManager();
        auto window = std::dynamic_pointer_cast<ui::Window>(recognizer.view());
        if (!manager.m_resignOnTouchOutside || !window || !editingView(*window))
            return false;
        auto hit = touch.view();
        // A touch with no hit view is refused as well.
        return hit && !isLeftAlone(hit);
    }
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return true; }
};

KeyboardManager& KeyboardManager::sharedManager()
{
    // Never freed: keyboard notifications may still come while the process exits.
    static auto* manager = new KeyboardManager;
    return *manager;
}

// Observing starts in the constructor, so the first call to sharedManager turns the behaviour on.
KeyboardManager::KeyboardManager() : m_touchFilter(std::make_shared<TouchFilter>()) { observe(); }

void KeyboardManager::observe()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    // An input that begins editing while the keyboard is already up (moving from one input to
    // another) brings no keyboard notification: its own does.
    auto began = [](const fnd::Notification& n) {
        // The lambdas reach the manager through sharedManager rather than capturing this, which
        // suits a manager that is never freed.
        auto input = n.object.asObject<ui::View>();
        auto& manager = KeyboardManager::sharedManager();
        if (!input)
            return;
        // The recognizer is installed whatever the tap setting; TouchFilter keeps it inert while
        // the setting is off.
        if (auto window = input->window())
            manager.installInWindow(window);
        if (ui::Keyboard::shared().isVisible())
            manager.adjustForInput(input);
    };
    m_observers.push_back(center.addObserverForName(ui::TextField::TextDidBeginEditingNotification, {}, began));
    m_observers.push_back(center.addObserverForName(ui::TextView::TextDidBeginEditingNotification, {}, began));
    m_observers.push_back(center.addObserverForName(ui::Keyboard::DidShowNotification, {}, [](const fnd::Notification&) {
        if (auto input = ui::Keyboard::shared().input())
            KeyboardManager::sharedManager().adjustForInput(input);
    }));
    m_observers.push_back(center.addObserverForName(ui::Keyboard::WillHideNotification, {}, [](const fnd::Notification&) {
        KeyboardManager::sharedManager().restore();
    }));
}

// Disabling puts everything back at once; enabling waits for the next editing or keyboard
// notification.
void KeyboardManager::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        restore();
}

void KeyboardManager::setShouldResignOnTouchOutside(bool resign)
{
    if (m_resignOnTouchOutside == resign)
        return;
    // Turning the setting off leaves installed recognizers in place; TouchFilter then refuses
    // their touches.
    m_resignOnTouchOutside = resign;
    if (resign) {
        if (auto window = ui::Application::sharedApplication()->keyWindow())
            installInWindow(window);
    }
}

void KeyboardManager::installInWindow(const std::shared_ptr<ui::Window>& window)
{
    if (!window)
        return;
    // Entries whose window or recognizer is gone are dropped first, so a window is never matched
    // through a stale entry, and at most one recognizer goes into each window.
    std::erase_if(m_installed, [](const Installed& i) { return i.window.expired() || i.recognizer.expired(); });
    for (const auto& installed : m_installed) {
        if (installed.window.lock() == window)
            return;
    }
    std::weak_ptr<ui::Window> weakWindow = window;
    // The window is held weakly because the window owns the recognizer and its action.
    auto recognizer = ui::TapGestureRecognizer::create([weakWindow](ui::GestureRecognizer& tap) {
        if (auto w = weakWindow.lock())
            KeyboardManager::sharedManager().handleTapInWindow(w, tap.locationInView(nullptr));
    });
    // The tap is only observed: the touched view still gets its touches.
    recognizer->setCancelsTouchesInView(false);
    recognizer->setDelegate(m_touchFilter);
    window->addGestureRecognizer(recognizer);
    m_installed.push_back({ window, recognizer });
}

bool KeyboardManager::handleTapInWindow(const std::shared_ptr<ui::Window>& window, gfx::Point location)
{
    if (!window || !m_resignOnTouchOutside)
        return false;
    auto editing = editingView(*window);
    if (!editing)
        return false;
    // The location is converted into the editing view's own coordinates; a tap inside it keeps
    // editing going.
    if (editing->pointInside(editing->convertPointFromView(location, nullptr)))
        return false;
    auto& keyboard = ui::Keyboard::shared();
    if (keyboard.isVisible() && keyboard.frame().contains(location))
        return false;
    if (auto hit = window->hitTest(location); hit && isLeftAlone(hit))
        return false;
    // Forces the first responder in this window to resign; the result says whether editing ended.
    return window->endEditing(true);
}

void KeyboardManager::adjustForInput(const std::shared_ptr<ui::View>& input)
{
    auto& keyboard = ui::Keyboard::shared();
    auto window = input ? input->window() : nullptr;
    // Does nothing unless enabled, the input is in a window, the keyboard is visible and the input
    // is still first responder.
    if (!m_enabled || !window || !keyboard.isVisible() || !input->isFirstResponder())
        return;
    // Laying out first makes the frames measured below current.
    window->layoutIfNeeded();
    const double keyboardTop = window->convertPointFromView(keyboard.frame().origin, nullptr).y;
    // E.g. keyboard top 500, distance 10: limit 490; an input ending at 520 needs to go up 30.
    const double bottomLimit = keyboardTop - m_distance;

    // Another scroll view than last time gives its inset back first.
    auto scroll = scrollViewAround(*input);
    auto previous = m_scrollView.lock();
    // Switching to another scroll view first takes back the inset added to the old one.
    if (previous && previous != scroll) {
        auto inset = previous->contentInset();
        inset.bottom -= m_addedBottomInset;
        previous->setContentInset(inset);
        m_addedBottomInset = 0;
        m_scrollView.reset();
    }

    gfx::Rect field = input->convertRectToView(input->bounds(), nullptr);
    // How far the input must go up (negative: how far it may come down).
    double needed = field.maxY() - bottomLimit;

    if (scroll) {
        gfx::Rect frame = scroll->convertRectToView(scroll->bounds(), nullptr);
        // The part of the scroll view below the keyboard's top, 0 when it ends above it.
        double covered = std::max(0.0, frame.maxY() - keyboardTop);
        auto inset = scroll->contentInset();
        // Only the change from the previously added amount is applied, so repeated calls do not
        // stack the inset.
        inset.bottom += covered - m_addedBottomInset;
        m_addedBottomInset = covered;
        m_scrollView = scroll;
        scroll->setContentInset(inset);
        double visibleTop = frame.minY() + inset.top;
        // Adding covered back gives the bottom before our inset; the result is capped at the limit
        // above the keyboard.
        double visibleBottom = std::min(frame.maxY() - inset.bottom + covered, bottomLimit);
        double by = 0;
        // Scrolls up by the overflow but never so far that the input's top passes the visible top:
        // e.g. visible 64 to 490, input 470 to 530: by = min(40, 406) = 40. An input above the
        // visible top scrolls down to it.
        if (field.maxY() > visibleBottom)
            by = std::min(field.maxY() - visibleBottom, field.minY() - visibleTop);
        else if (field.minY() < visibleTop)
            by = field.minY() - visibleTop;
        if (by != 0) {
            gfx::Point offset = scroll->contentOffset();
            // The inner max keeps the range valid when the maximum offset is below the minimum.
            double target = std::clamp(offset.y + by, scroll->minimumContentOffset().y,
                std::max(scroll->minimumContentOffset().y, scroll->maximumContentOffset().y));
            scroll->setContentOffset({ offset.x, target });
            // Re-measures after scrolling so the view move below uses the input's new place.
            window->layoutIfNeeded();
            field = input->convertRectToView(input->bounds(), nullptr);
        }
        needed = field.maxY() - bottomLimit;
    }

    // The rest: the top controller's view moves, up as needed, or back down as far as it went.
    auto root = topControllerView(*window);
    auto moved = m_movedView.lock();
    // A different top view than last time is first moved back, and the need measured again.
    if (moved && moved != root) {
        gfx::Rect f = moved->frame();
        moved->setFrame({ f.x(), f.y() + m_movedBy, f.width(), f.height() });
        m_movedBy = 0;
        m_movedView.reset();
        field = input->convertRectToView(input->bounds(), nullptr);
        needed = field.maxY() - bottomLimit;
    }
    if (!root || !input->isDescendantOfView(root.get()))
        return;
    // Up by the need but at most the input's top, so the top stays at or below the window's top
    // (need 30, top 20: up 20); down only as far as earlier moves went (need -50, moved 30: down
    // 30).
    double by = needed > 0 ? std::min(needed, std::max(0.0, field.minY())) : std::max(needed, -m_movedBy);
    // Moves under half a point are skipped.
    if (std::abs(by) < 0.5)
        return;
    gfx::Rect f = root->frame();
    root->setFrame({ f.x(), f.y() - by, f.width(), f.height() });
    m_movedBy += by;
    m_movedView = root;
    // Once back to within half a point of its place, the view is no longer tracked.
    if (m_movedBy < 0.5) {
        m_movedBy = 0;
        m_movedView.reset();
    }
}

void KeyboardManager::restore()
{
    // The view goes back down by the whole distance it was moved.
    if (auto moved = m_movedView.lock()) {
        gfx::Rect f = moved->frame();
        moved->setFrame({ f.x(), f.y() + m_movedBy, f.width(), f.height() });
    }
    m_movedView.reset();
    m_movedBy = 0;
    if (auto scroll = m_scrollView.lock()) {
        auto inset = scroll->contentInset();
        inset.bottom -= m_addedBottomInset;
        // A new inset brings an offset it leaves out of range back into range.
        scroll->setContentInset(inset);
    }
    m_scrollView.reset();
    m_addedBottomInset = 0;
}

void KeyboardManager::resetForTesting()
{
    restore();
    // Recognizers are removed from their windows; the notification observers stay registered.
    for (const auto& installed : m_installed) {
        auto window = installed.window.lock();
        auto recognizer = installed.recognizer.lock();
        if (window && recognizer)
            window->removeGestureRecognizer(recognizer);
    }
    m_installed.clear();
    m_enabled = true;
    m_enableAutoToolbar = true;
    m_resignOnTouchOutside = false;
    m_distance = DefaultKeyboardDistance;
}

}
