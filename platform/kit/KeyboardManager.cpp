#include "platform/kit/KeyboardManager.h"

#include "platform/ui/Application.h"

namespace kit {

KeyboardManager& KeyboardManager::sharedManager()
{
    static KeyboardManager manager;
    return manager;
}

void KeyboardManager::setShouldResignOnTouchOutside(bool resign)
{
    if (m_resignOnTouchOutside == resign)
        return;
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
    std::erase_if(m_installed, [](const Installed& i) { return i.window.expired() || i.recognizer.expired(); });
    for (const auto& installed : m_installed) {
        if (installed.window.lock() == window)
            return;
    }
    std::weak_ptr<ui::Window> weakWindow = window;
    auto recognizer = ui::TapGestureRecognizer::create([weakWindow](ui::GestureRecognizer& tap) {
        if (auto w = weakWindow.lock())
            KeyboardManager::sharedManager().handleTapInWindow(w, tap.locationInView(nullptr));
    });
    recognizer->setCancelsTouchesInView(false);
    window->addGestureRecognizer(recognizer);
    m_installed.push_back({ window, recognizer });
}

bool KeyboardManager::handleTapInWindow(const std::shared_ptr<ui::Window>& window, gfx::Point location)
{
    if (!window || !m_enabled || !m_resignOnTouchOutside)
        return false;
    auto editing = std::dynamic_pointer_cast<ui::View>(window->firstResponder());
    if (!editing || editing.get() == window.get())
        return false;
    auto inEditing = editing->convertPointFromView(location, nullptr);
    if (editing->pointInside(inEditing))
        return false;
    return window->endEditing(true);
}

void KeyboardManager::resetForTesting()
{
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
}

}
