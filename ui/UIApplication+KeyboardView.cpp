/*
 * Checks first that the keyboard is visible, then compares its host view by identity with each
 * window's direct subviews, newest window first; a match and the fallback both return the same
 * host object.
 */
#include "ui/UIApplication+KeyboardView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

std::shared_ptr<ui::View> keyboardView()
{
    auto& keyboard = ui::Keyboard::shared();
    if (!keyboard.isVisible())
        return nullptr;
    auto host = keyboard.hostView();
    auto windows = ui::Application::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        for (auto& subview : (*it)->subviews()) {
            if (subview == host)
                return subview;
        }
    }
    return host;
}
