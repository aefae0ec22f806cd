/*
 * Builds an activity card row. didCreate lays out the rounded card body and lets the shared card
 * parts build inside it. bindViewModel fills those parts and sets the top spacing from the row's
 * position. layoutSubviews sizes the body from its width. Time-text changes reach the parts both
 * from their own callback and from each bind.
 */
#include "home/QVHomePageActivityCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVHomePageActivityCell)

std::shared_ptr<QVHomePageActivityCell> QVHomePageActivityCell::create(std::string reuseIdentifier)
{
    return View::make<QVHomePageActivityCell>({ 0, 0, 375, 247.4 }, std::move(reuseIdentifier));
}

void QVHomePageActivityCell::didCreate()
{
    QVHomePageBaseCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(C3());
    contentView()->setBackgroundColor(C3());

    auto center = ui::View::create();
    center->layer()->setCornerRadius(4);
    contentView()->addSubview(center);
    center->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(10);
        m.right.equalToSuperview().offset(-10);
        m_centerTopSpace = m.top.equalToSuperview().offset(10).constraint();
        m_centerHeightCons = m.height.equalTo(227.4).constraint();
    });
    m_centerView = center;
    // The callback holds the cell weakly so that the card parts, which the cell owns, do not keep
    // it alive.
    std::weak_ptr<QVHomePageActivityCell> weak = std::static_pointer_cast<QVHomePageActivityCell>(shared_from_this());
    m_card.build(center, [weak](const std::string& text) {
        if (auto self = weak.lock())
            self->timeTextChange(text);
    });
}

void QVHomePageActivityCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    bindViewModel(std::dynamic_pointer_cast<QVHomePageCellActivityViewModel>(viewModel));
}

void QVHomePageActivityCell::bindViewModel(const std::shared_ptr<QVHomePageCellActivityViewModel>& viewModel)
{
    // Binding the same model again only rechecks the expiry and leaves the filled card and the
    // spacing alone.
    if (viewModel == m_viewModel) {
        checkActExpires();
        return;
    }
    m_viewModel = viewModel;
    if (m_viewModel && m_viewModel->content())
        m_card.fill(*m_viewModel->content());
    checkActExpires();
    if (auto time = timeLab())
        timeTextChange(time->text());
    if (!m_viewModel)
        return;
    auto pos = m_viewModel->posType();
    // Only the first card of a run or a lone card gets a top gap of posOffset (10 by default);
    // middle and bottom cards sit flush.
    double top = (pos == QVHomePageCellBaseViewModel::Top || pos == QVHomePageCellBaseViewModel::Single) ? m_viewModel->posOffset() : 0;
    if (m_centerTopSpace && m_centerTopSpace->constant() != top) {
        m_centerTopSpace->setConstant(top);
        setNeedsLayout();
    }
}

void QVHomePageActivityCell::checkActExpires()
{
    m_card.checkActExpires(m_viewModel ? m_viewModel->content().get() : nullptr);
}

void QVHomePageActivityCell::timeTextChange(const std::string& text)
{
    bool bound = m_viewModel && m_viewModel->content() && m_viewModel->content()->agentBind();
    m_card.timeTextChange(text, bound);
}

void QVHomePageActivityCell::layoutSubviews()
{
    QVHomePageBaseCell::layoutSubviews();
    contentView()->layoutIfNeeded();
    m_card.footerDidLayout(bool(m_viewModel && m_viewModel->content() && m_viewModel->content()->agentBind()));
    auto center = centerView();
    if (!center)
        return;
    double width = center->bounds().width();
    // Skips the constraint update when the body's width has not changed since the last layout.
    if (width == m_lastCenterWidth)
        return;
    m_lastCenterWidth = width;
    double footer = 0;
    if (auto f = footerView())
        footer = f->bounds().height();
    if (footer <= 0)
        footer = home_detail::QVActivityCardParts::FooterHeight;
    if (m_centerHeightCons)
        m_centerHeightCons->setConstant(width * 288 / 600 + footer);
}
