#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

void Window::setRootViewController(std::shared_ptr<ViewController> vc)
{
    if (m_rootViewController == vc)
        return;
    auto old = m_rootViewController;
    m_rootViewController = vc;
    if (vc)
        vc->view();
    if (old)
        old->beginAppearanceTransition(false, false);
    if (vc) {
        auto& view = vc->view();
        view->setFrame(bounds());
        vc->beginAppearanceTransition(true, false);
        setRootView(view);
    } else {
        setRootView(nullptr);
    }
    if (old)
        old->endAppearanceTransition();
    if (vc)
        vc->endAppearanceTransition();
}

}
