/*
 * Lays out and fills the two kinds of day-book row on the balance page: the cash-out cell and the
 * coupon cell. In each cell, didCreate adds labels to the content view through the shared label
 * helper and keeps them only as weak pointers, so the content view holds the strong ones.
 * bindViewModel then casts the model it is given to a day-book entry, keeps it, and writes the
 * labels from it. bindViewModel does nothing while the entry or any label is missing, so it relies
 * on didCreate having run first.
 */
#include "orders/QVBalanceCashCell.h"
#include "orders/QVBalanceCouponCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVBalanceCashCell)
CM_DEFINE_CLASS(QVBalanceCouponCell)

namespace {

// Adds the label to parent before returning it, so the caller's later equalToSuperview constraints
// have a parent to measure against.
std::shared_ptr<ui::Label> label(ui::View& parent, gfx::Font font, gfx::Color color)
{
    auto l = ui::Label::create();
    l->setFont(font);
    l->setTextColor(color);
    parent.addSubview(l);
    return l;
}

// An entry with no creation date writes an empty time, which overwrites the text of the entry a
// reused row showed before.
std::string timeText(const QVBalanceDetailViewModel& entry)
{
    return entry.creationDate() ? QVHelper::dateToString(*entry.creationDate()) : std::string();
}

}

std::shared_ptr<QVBalanceCashCell> QVBalanceCashCell::create(std::string reuseIdentifier)
{
    // The frame starts at 375 by Height (121); the controller's heightForRowAtIndexPath gives the
    // same Height for cash rows.
    return View::make<QVBalanceCashCell>({ 0, 0, 375, Height }, std::move(reuseIdentifier));
}

// The prototype's layout: the time and the state on the first line, the account below, the
// amount large at the bottom right.
void QVBalanceCashCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    content.setBackgroundColor(C0());
    auto time = label(content, F3(), C5());
    time->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.top.equalToSuperview().offset(15);
    });
    auto status = label(content, F3(), C5());
    status->setTextAlignment(gfx::TextAlignment::Right);
    status->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(15);
    });
    auto channel = label(content, F3(), C6());
    channel->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(48);
    });
    auto summary = label(content, F7(), C6());
    summary->setTextAlignment(gfx::TextAlignment::Right);
    summary->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.bottom.equalToSuperview().offset(-15);
    });
    // Only weak pointers are stored, so the labels live as long as the content view keeps them as
    // subviews; after that the accessors return null and bindViewModel stops early.
    m_timeLable = time;
    m_statusLabel = status;
    m_channelLabel = channel;
    m_summaryLabel = summary;
}

void QVBalanceCashCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // A model of another type casts to null here, and the early return below then leaves the
    // labels showing whatever they held before.
    m_viewModel = std::dynamic_pointer_cast<QVBalanceDetailViewModel>(viewModel);
    auto time = timeLable();
    auto status = statusLabel();
    auto channel = channelLabel();
    auto summary = summaryLabel();
    if (!m_viewModel || !time || !status || !channel || !summary)
        return;
    auto& entry = *m_viewModel;
    time->setText(timeText(entry));
    // Any other state is shown as nothing, so a reused row never keeps another entry's state.
    if (entry.status() == "processing") {
        status->setText(Processing);
        status->setTextColor(C7());
    } else if (entry.status() == "processed") {
        status->setText(Processed);
        status->setTextColor(C5());
    } else {
        status->setText({});
    }
    // Kind and number are joined with no separator: accountType "A" and accountNum "123" show
    // "A123".
    channel->setText(fnd::format("%@%@", entry.accountType(), entry.accountNum()));
    // The sign comes only from outIn, never from the sign of money: outIn 1 with money 12.5 shows
    // "+" and the formatted 12.5, while outIn 0 shows "-" and the same figure.
    summary->setText(fnd::format(entry.outIn() != 0 ? "+%@" : "-%@", QVHelper::stringDecimalNum(entry.money())));
}

std::shared_ptr<QVBalanceCouponCell> QVBalanceCouponCell::create(std::string reuseIdentifier)
{
    // Same starting frame as the cash cell, here 375 by 69.
    return View::make<QVBalanceCouponCell>({ 0, 0, 375, Height }, std::move(reuseIdentifier));
}

// The prototype's layout: the time at the left, the amount at the right, both centred.
void QVBalanceCouponCell::didCreate()
{
    // Both labels are centred vertically, so the 69-high row has no second line.
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    content.setBackgroundColor(C0());
    auto time = label(content, F3(), C5());
    time->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
    });
    auto summary = label(content, F7(), C7());
    summary->setTextAlignment(gfx::TextAlignment::Right);
    summary->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview();
    });
    m_timeLable = time;
    m_summaryLabel = summary;
}

void QVBalanceCouponCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // As in the cash cell, a model of another type leaves the two labels untouched.
    m_viewModel = std::dynamic_pointer_cast<QVBalanceDetailViewModel>(viewModel);
    auto time = timeLable();
    auto summary = summaryLabel();
    if (!m_viewModel || !time || !summary)
        return;
    time->setText(timeText(*m_viewModel));
    // Money 5 with any outIn shows "+" followed by the formatted 5.
    summary->setText(fnd::format("+%@", QVHelper::stringDecimalNum(m_viewModel->money())));
}
