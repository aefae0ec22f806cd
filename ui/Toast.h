#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

// Short notices: an icon and a text in a progress HUD that hides itself one second after it
// appears (on the dispatch clock). Main thread only.
class Toast {
public:
    static constexpr double Duration = 1.0;

    // A success notice (icon "successNoticIcon").
    static void show(const std::string& text);
    // A failure notice (icon "failedNoticIcon").
    static void error(const std::string& text);
    // A notice with the named icon, over toastSuperView(); nothing without one.
    static void toast(const std::string& text, const std::string& iconName);
    // Where notices go: over the keyboard (its host view's superview) while one is shown and
    // placed in a window, else the application's window.
    static std::shared_ptr<ui::View> toastSuperView();
};
