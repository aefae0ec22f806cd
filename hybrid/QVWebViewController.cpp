#include "hybrid/QVWebViewController.h"

#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVWebViewController)

void QVWebViewController::setWebUrl(std::string url)
{
    if (url == m_webUrl)
        return;
    m_webUrl = std::move(url);
    if (m_addressLabel)
        m_addressLabel->setText(m_webUrl);
}

void QVWebViewController::viewDidLoad()
{
    QVPlaceholderController::viewDidLoad();
    m_addressLabel = ui::Label::create({ 10, 8, view()->bounds().width() - 20, 20 });
    m_addressLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    m_addressLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_addressLabel->setFont(F2());
    m_addressLabel->setTextColor(C5());
    m_addressLabel->setText(m_webUrl);
    view()->addSubview(m_addressLabel);
}
