/*
 * Builds and fills the order-summary cell. didCreate creates its labels and two bordered buttons
 * once and keeps them. bindViewModel fills them from a bill header, wires the cancel and pay
 * blocks, and subscribes to the header's status and pay status together so that showState re-runs
 * on each change. unbind clears that subscription and the button targets. It runs from
 * prepareForReuse and at the start of every bindViewModel, so a reused cell stops reacting to its
 * previous header.
 */
#include "orders/QVOderMainInfoCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <tuple>

CM_DEFINE_CLASS(QVOderMainInfoCell)

namespace {

// Creates a label with the given font and color and adds it to parent, leaving layout to the
// caller.
std::shared_ptr<ui::Label> label(ui::View& parent, gfx::Font font, gfx::Color color)
{
    auto l = ui::Label::create();
    l->setFont(font);
    l->setTextColor(color);
    parent.addSubview(l);
    return l;
}

std::shared_ptr<ui::Button> cardButton(ui::View& parent, const char* title, gfx::Color color)
{
    auto b = ui::Button::create();
    b->setTitle(std::string(title));
    b->titleLabel()->setFont(F3());
    b->setTitleColor(color);
    b->layer()->setCornerRadius(3);
    b->layer()->setBorderWidth(0.5);
    b->layer()->setBorderColor(color);
    // Buttons start hidden; showState decides which one, if any, a bill's state shows.
    b->setHidden(true);
    parent.addSubview(b);
    return b;
}

}

std::shared_ptr<QVOderMainInfoCell> QVOderMainInfoCell::create(std::string reuseIdentifier)
{
    return View::make<QVOderMainInfoCell>({ 0, 0, 375, Height }, std::move(reuseIdentifier));
}

QVOderMainInfoCell::~QVOderMainInfoCell()
{
    // Ends the status subscription together with the cell.
    m_bindings->dispose();
}

// The prototype's layout: supplier and status on the first line, date and number on the second,
// a hairline, then the amount on the left and the buttons or the paid label on the right.
void QVOderMainInfoCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    content.setBackgroundColor(C0());
    auto agent = label(content, F4(), C6());
    agent->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-100);
        m.top.equalToSuperview().offset(12);
    });
    auto status = label(content, F3(), C7());
    status->setTextAlignment(gfx::TextAlignment::Right);
    status->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(12);
        m.width.equalTo(90);
    });
    auto time = label(content, F2(), C5());
    time->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.top.equalToSuperview().offset(38);
    });
    auto code = label(content, F2(), C5());
    code->setTextAlignment(gfx::TextAlignment::Right);
    code->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(38);
        m.left.equalToSuperview().offset(120);
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C3());
    content.addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview();
        m.top.equalToSuperview().offset(62);
        m.height.equalTo(0.5);
    });
    auto price = label(content, F5(), C7());
    price->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview().offset(31);
    });
    // Pay and cancel share one frame at the right, and showState never shows both, because cancel
    // needs "submit" and pay needs "approve" or "delivery".
    auto pay = cardButton(content, "立即支付", C7());
    pay->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview().offset(31);
        m.width.equalTo(76);
        m.height.equalTo(28);
    });
    auto cancel = cardButton(content, "取消订单", C5());
    cancel->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview().offset(31);
        m.width.equalTo(76);
        m.height.equalTo(28);
    });
    // The paid label takes the same right-hand spot and is shown only for paid bills in "approve"
    // or "delivery".
    auto paid = label(content, F3(), C11());
    paid->setText(PaidText);
    paid->setTextAlignment(gfx::TextAlignment::Right);
    paid->setHidden(true);
    paid->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview().offset(31);
    });
    m_agentLabel = agent;
    m_timeLabel = time;
    m_codeLabel = code;
    m_statusLabel = status;
    m_priceLabel = price;
    m_payBtn = pay;
    m_cancelBtn = cancel;
    m_payLabel = paid;
}

std::string QVOderMainInfoCell::status(const std::optional<std::string>& status, const std::optional<std::string>& payStatus)
{
    // Example: "delivery" with pay status "success" gives "已经完成", and with any other or missing
    // pay status it gives "等待付款". Pay status matters only for "delivery"; a missing or unknown
    // status gives an empty text.
    bool paid = payStatus == "success";
    if (status == "submit")
        return "等待审核";
    if (status == "approve")
        return "等待收货";
    if (status == "delivery")
        return paid ? "已经完成" : "等待付款";
    if (status == "cancel")
        return "已经取消";
    if (status == "layup")
        return "已经搁置";
    if (status == "disable")
        return "审核失败";
    return std::string();
}

void QVOderMainInfoCell::unbind()
{
    m_bindings->dispose();
    // A fresh group replaces the disposed one, so the next bind has its own group to add to.
    m_bindings = rx::CompositeDisposable::create();
    // Removing the targets keeps a reused cell's buttons from calling the previous row's blocks.
    if (m_payToken)
        if (auto b = payBtn())
            b->removeTarget(*m_payToken);
    if (m_cancelToken)
        if (auto b = cancelBtn())
            b->removeTarget(*m_cancelToken);
    m_payToken.reset();
    m_cancelToken.reset();
}

void QVOderMainInfoCell::prepareForReuse()
{
    QVBaseTableViewCell::prepareForReuse();
    unbind();
}

void QVOderMainInfoCell::bindViewModel(const std::shared_ptr<QVOrderMainViewModel>& header, std::function<void()> cancelBlock,
    std::function<void()> payBlock)
{
    // Unbinding here also covers a second bind without reuse. A null header returns right after
    // it, so the labels keep their old texts and neither button reacts.
    unbind();
    m_viewModel = header;
    if (!header)
        return;
    if (auto l = agentLabel())
        l->setText(header->agentName().value_or(std::string()));
    if (auto l = timeLabel())
        l->setText(header->saleDate() ? QVHelper::dateToString(*header->saleDate(), std::string("yyyy-MM-dd")) : std::string());
    // A header without a number shows none.
    if (auto l = codeLabel())
        l->setText(header->code().value_or(std::string()));
    if (auto l = priceLabel())
        l->setText("￥" + QVHelper::stringDecimalNum(header->total()));
    if (auto l = payLabel())
        l->setHidden(true);
    if (auto b = payBtn())
        m_payToken = b->addTarget([payBlock](ui::Control&) {
            if (payBlock)
                payBlock();
        }, ui::ControlEventTouchUpInside);
    if (auto b = cancelBtn())
        m_cancelToken = b->addTarget([cancelBlock](ui::Control&) {
            if (cancelBlock)
                cancelBlock();
        }, ui::ControlEventTouchUpInside);
    // The header is changed on the main thread only, so its changes arrive there directly.
    std::weak_ptr<QVOderMainInfoCell> weak = std::static_pointer_cast<QVOderMainInfoCell>(shared_from_this());
    // combineLatest calls showState once both signals have a value, and again whenever either
    // changes, always with the latest pair.
    m_bindings->add(rx::combineLatest(header->statusSignal(), header->payStatusSignal())
            .subscribeNext([weak](const std::tuple<std::optional<std::string>, std::optional<std::string>>& pair) {
                if (auto self = weak.lock())
                    self->showState(std::get<0>(pair), std::get<1>(pair));
            }));
}

void QVOderMainInfoCell::showState(const std::optional<std::string>& state, const std::optional<std::string>& payStatus)
{
    bool paid = payStatus == "success";
    if (auto l = statusLabel())
        l->setText(status(state, payStatus));
    // Cancel is offered only while the bill awaits approval; pay is offered while it is approved
    // or delivered and still unpaid.
    bool cancel = state == "submit";
    bool pay = (state == "approve" || state == "delivery") && !paid;
    if (auto b = cancelBtn())
        b->setHidden(!cancel);
    if (auto b = payBtn())
        b->setHidden(!pay);
    // Example: "approve" with "success" hides both buttons and shows the paid label in their
    // place.
    if ((state == "approve" || state == "delivery") && paid)
        if (auto l = payLabel())
            l->setHidden(false);
}
