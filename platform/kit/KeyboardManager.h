#pragma once

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <memory>
#include <vector>

namespace kit {

// Application-wide keyboard behaviour. With shouldResignOnTouchOutside, a tap in a window
// outside the view that is editing ends editing in that window; the tap still reaches whatever
// it hit. Windows are watched through a tap recognizer that cancels nothing: the key window
// when the setting is turned on, and each window passed to installInWindow. There is no
// toolbar above the keyboard on this platform; enableAutoToolbar is only remembered.
// Main thread only.
class KeyboardManager {
public:
    static KeyboardManager& sharedManager();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enableAutoToolbar() const { return m_enableAutoToolbar; }
    void setEnableAutoToolbar(bool enabled) { m_enableAutoToolbar = enabled; }
    bool shouldResignOnTouchOutside() const { return m_resignOnTouchOutside; }
    void setShouldResignOnTouchOutside(bool);

    void installInWindow(const std::shared_ptr<ui::Window>&);
    // Ends editing in the window when the point (in window points) lies outside its first
    // responder; answers whether it did. The recognizer calls this.
    bool handleTapInWindow(const std::shared_ptr<ui::Window>&, gfx::Point location);

    void resetForTesting();

private:
    KeyboardManager() = default;

    struct Installed {
        std::weak_ptr<ui::Window> window;
        std::weak_ptr<ui::TapGestureRecognizer> recognizer;
    };

    bool m_enabled { true };
    bool m_enableAutoToolbar { true };
    bool m_resignOnTouchOutside { false };
    std::vector<Installed> m_installed;
};

}
