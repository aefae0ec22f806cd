#pragma once

#include "platform/foundation/Value.h"
#include "platform/gfx/Rect.h"

#include <memory>

namespace ui {

class View;

// The on-screen keyboard. It shows when a text input becomes first responder and hides when
// the input resigns; moving the first responder straight from one input to another keeps it
// up without new notifications (unless its height changes, which posts will-show and
// did-show again with the new frame). It sits at the bottom of the 375 x 667 screen, 216
// points high (or the input view's height) plus the input accessory view's height.
//
// Notifications go to the default centre without an object, will-show then did-show (and
// will-hide then did-hide) one after the other. Their user info is a dictionary:
//   "UIKeyboardFrameBeginUserInfoKey", "UIKeyboardFrameEndUserInfoKey": rectangles in screen
//       points, each a dictionary {"x", "y", "width", "height"} of numbers (see rectValue);
//       hidden, the keyboard's frame lies just below the screen;
//   "UIKeyboardAnimationDurationUserInfoKey": 0.25 (seconds);
//   "UIKeyboardAnimationCurveUserInfoKey": 7 (the keyboard's own curve).
class Keyboard {
public:
    static constexpr const char* WillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* DidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* WillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* DidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* FrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* FrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* AnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* AnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
    static constexpr double DefaultHeight = 216;
    static constexpr double AnimationDuration = 0.25;
    static constexpr int AnimationCurve = 7;

    static Keyboard& shared();

    bool isVisible() const { return m_visible; }
    // Where the keyboard is (below the screen while hidden).
    gfx::Rect frame() const { return m_frame; }
    // The input it serves while visible.
    std::shared_ptr<View> input() const { return m_input.lock(); }
    // The view the keyboard shows its accessory and input views in (accessory on top, as wide
    // as the screen); it has the keyboard's frame and is in no window.
    const std::shared_ptr<View>& hostView();

    static fnd::Value rectValue(const gfx::Rect&);
    static gfx::Rect rectFromValue(const fnd::Value&);

    // Called by text inputs. While a switch is in progress an input's resigning does not hide
    // the keyboard; the input that then becomes first responder takes it over.
    void beginSwitch() { ++m_switching; }
    void endSwitch();
    void inputDidBecomeFirstResponder(const std::shared_ptr<View>& input, std::shared_ptr<View> accessoryView,
        std::shared_ptr<View> inputView);
    void inputDidResign(const View& input);

    // Hidden, with nothing posted.
    void resetForTesting();

private:
    Keyboard();
    void show(double height);
    void hide();
    void post(const char* name, const gfx::Rect& begin, const gfx::Rect& end);
    void attachViews();
    void detachViews();

    bool m_visible { false };
    gfx::Rect m_frame;
    std::weak_ptr<View> m_input;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_inputView;
    std::shared_ptr<View> m_host;
    int m_switching { 0 };
    bool m_resignedDuringSwitch { false };
};

}
