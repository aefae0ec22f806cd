/*
 * Lays out one promotion activity card inside a table row, with the drawing and counting handled
 * by the card parts object. The cell gives those parts its content body and a callback, then
 * forwards model changes, expiry checks, time-text changes and finished layouts to them. Each
 * forwarded call also passes whether the current model is agent-bound.
 */
#include "home/QVPromoteTableCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVPromoteTableCell)

std::shared_ptr<QVPromoteTableCell> QVPromoteTableCell::create(std::string reuseIdentifier)
{
    // The starting height is the row-height rule at width 375: (375 - 20) / 600 x 288 + 57 + 10 =
    // 170.4 + 67 = 237.4.
    return View::make<QVPromoteTableCell>({ 0, 0, 375, 237.4 }, std::move(reuseIdentifier));
}

void QVPromoteTableCell::didCreate()
{
    ui::TableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(C3());
    contentView()->setBackgroundColor(C3());
    auto body = ui::View::create();
    body->layer()->setCornerRadius(4);
    contentView()->addSubview(body);
    // The body is inset 10 on the left, right and top, and flush at the bottom, which leaves a
    // 10-point gap between rows.
    body->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(10);
        m.right.equalToSuperview().offset(-10);
        m.top.equalToSuperview().offset(10);
        m.bottom.equalToSuperview();
    });
    // The cell owns m_card and therefore the callback, so the callback reaches the cell weakly to
    // avoid keeping it alive.
    std::weak_ptr<QVPromoteTableCell> weak = std::static_pointer_cast<QVPromoteTableCell>(shared_from_this());
    m_card.build(body, [weak](const std::string& text) {
        if (auto self = weak.lock())
            self->timeTextChange(text);
    });
}

void QVPromoteTableCell::setViewModel(const std::shared_ptr<QVPromotionActViewModel>& viewModel)
{
    if (viewModel == m_viewModel) {
        checkActExpires();
        return;
    }
    m_viewModel = viewModel;
    // A null model is stored but fills nothing into the card.
    if (m_viewModel)
        m_card.fill(*m_viewModel);
    // This runs before the time text is read below, so timeTextChange sees the text for the new
    // model.
    checkActExpires();
    // The same time text as the last activity changes nothing above, but the tag may differ.
    if (auto time = timeLab())
        timeTextChange(time->text());
}

void QVPromoteTableCell::checkActExpires()
{
    m_card.checkActExpires(m_viewModel.get());
}

void QVPromoteTableCell::timeTextChange(const std::string& text)
{
    // With no model, agentBind() is false.
    m_card.timeTextChange(text, agentBind());
}

void QVPromoteTableCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // The content view is laid out first so the footer has its final frames when the card measures
    // it.
    contentView()->layoutIfNeeded();
    m_card.footerDidLayout(agentBind());
}
