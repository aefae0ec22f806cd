/*
 * A placeholder screen that shows its title in a centred label that wraps and fills the view.
 */
#include "ui/QVPlaceholderController.h"

#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVPlaceholderController)

QVPlaceholderController::QVPlaceholderController(std::string title)
{
    setTitle(std::move(title));
}

void QVPlaceholderController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto& view = this->view();
    view->setBackgroundColor(C1());
    // Inset 20 points on each side and kept in step with the view's size by the autoresizing mask.
    m_titleLabel = ui::Label::create({ 20, 0, view->bounds().width() - 40, view->bounds().height() });
    m_titleLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    m_titleLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setFont(F5());
    m_titleLabel->setTextColor(C5());
    view->addSubview(m_titleLabel);
}

void QVPlaceholderController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    // Refreshed on each appearance, so a title changed after loading shows the next time.
    if (m_titleLabel)
        m_titleLabel->setText(title());
}
