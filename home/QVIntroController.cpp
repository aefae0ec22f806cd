#include "home/QVIntroController.h"

#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVIntroController)

void QVIntroController::viewDidLoad()
{
    QVPlaceholderController::viewDidLoad();
    const auto bounds = view()->bounds();
    m_skipButton = ui::Button::create(ui::ButtonType::Custom, { 60, bounds.height() - 120, bounds.width() - 120, 44 });
    m_skipButton->setTitle(std::string("开始使用"));
    m_skipButton->titleLabel()->setFont(F5());
    m_skipButton->setTitleColor(C0());
    m_skipButton->setBackgroundColor(C7());
    m_skipButton->layer()->setCornerRadius(22);
    m_skipButton->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleWidth);
    std::weak_ptr<QVIntroController> weak = std::static_pointer_cast<QVIntroController>(shared_from_this());
    m_skipButton->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->finishIntro();
    }, ui::ControlEventTouchUpInside);
    view()->addSubview(m_skipButton);
}

void QVIntroController::finishIntro()
{
    auto router = QVMainRouter::shareObject();
    auto window = router->window();
    if (!window)
        return;
    window->setRootViewController(router->bootstrapViewController());
    window->makeKeyAndVisible();
}
