#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <memory>
#include <vector>

namespace kit {

// Application-wide keyboard behaviour, on from the first use of the shared manager.
//
// Keeping the input in view (while enabled): when a text field or text view begins editing
// with the keyboard up, or the keyboard comes up or changes height for it, the input is
// brought above the keyboard's top with keyboardDistanceFromTextField points to spare. The
// nearest scroll view around the input that scrolls does it first: its bottom inset grows by
// the part the keyboard covers (so that everything above can still be scrolled to) and its
// content scrolls as far as needed. Whatever it cannot do is done by moving the view of the
// window's top-most controller (the one presented last, else the root) up, never so far that
// the input's top leaves the window. When the keyboard goes, the view moves back and the
// scroll view loses the added inset, its offset brought back into range.
//
// Ending editing on a tap outside (shouldResignOnTouchOutside): a tap in a window that lands
// on no text input, control or navigation bar and not on the keyboard ends editing in that
// window; the tap still reaches what it hit. The tap recognizer goes into each window an input
// begins editing in (also the key window when the setting is turned on, and each window passed
// to installInWindow); it takes part only while something edits there, cancels no touches and
// gets in the way of no other recognizer.
//
// There is no toolbar above the keyboard on this platform; enableAutoToolbar is only
// remembered. Main thread only.
class KeyboardManager {
public:
    static constexpr double DefaultKeyboardDistance = 10;

    static KeyboardManager& sharedManager();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    bool enableAutoToolbar() const { return m_enableAutoToolbar; }
    void setEnableAutoToolbar(bool enabled) { m_enableAutoToolbar = enabled; }
    bool shouldResignOnTouchOutside() const { return m_resignOnTouchOutside; }
    void setShouldResignOnTouchOutside(bool);
    double keyboardDistanceFromTextField() const { return m_distance; }
    void setKeyboardDistanceFromTextField(double distance) { m_distance = distance; }

    void installInWindow(const std::shared_ptr<ui::Window>&);
    // Ends editing in the window when the point (in window points) lies outside the text
    // inputs, controls and bars; answers whether it did. The recognizer calls this.
    bool handleTapInWindow(const std::shared_ptr<ui::Window>&, gfx::Point location);

    // Brings the input being edited above the keyboard now (the keyboard's and the inputs'
    // notifications call this).
    void adjustForInput(const std::shared_ptr<ui::View>& input);
    // Puts back what adjustForInput moved.
    void restore();

    // Everything put back and the settings at their defaults.
    void resetForTesting();

private:
    KeyboardManager();
    void observe();

    struct Installed {
        std::weak_ptr<ui::Window> window;
        std::weak_ptr<ui::TapGestureRecognizer> recognizer;
    };
    class TouchFilter;

    bool m_enabled { true };
    bool m_enableAutoToolbar { true };
    bool m_resignOnTouchOutside { false };
    double m_distance { DefaultKeyboardDistance };
    std::vector<Installed> m_installed;
    std::shared_ptr<TouchFilter> m_touchFilter;
    std::vector<fnd::ObserverToken> m_observers;

    // What adjustForInput changed: the moved view and by how much, the scroll view and the inset
    // added to its bottom.
    std::weak_ptr<ui::View> m_movedView;
    double m_movedBy { 0 };
    std::weak_ptr<ui::ScrollView> m_scrollView;
    double m_addedBottomInset { 0 };
};

}
