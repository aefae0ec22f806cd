/*
 * Shows a bill's total and, from the bound header's status and pay status, the pay status text and
 * which of the cancel and pay buttons is visible. bindViewModel sets the total once, wires both
 * buttons to the given blocks and subscribes to the two header signals. Each combined value goes
 * to showState, which recomputes the text and visibility from scratch.
 */
#include "orders/QVOrderDetailFooterView.h"

#include "platform/foundation/StringUtils.h"
#include "ui/QVHelper.h"

#include <tuple>

std::shared_ptr<QVOrderDetailFooterView> QVOrderDetailFooterView::create(const gfx::Rect& frame)
{
    return View::make<QVOrderDetailFooterView>(frame);
}

QVOrderDetailFooterView::~QVOrderDetailFooterView()
{
    m_bindings->dispose();
}

void QVOrderDetailFooterView::bindViewModel(const std::shared_ptr<QVOrderMainViewModel>& header, std::function<void()> cancelBlock,
    std::function<void()> payBlock)
{
    // The previous binding's subscription ends before the new header is taken, so only the latest
    // header drives the state.
    m_bindings->dispose();
    m_bindings = rx::CompositeDisposable::create();
    m_viewModel = header;
    // With no header, the labels and buttons keep whatever they showed.
    if (!header)
        return;
    if (auto l = payAmountLab())
        l->setText(fnd::format("总计:￥%@", QVHelper::stringDecimalNum(header->total())));
    if (auto b = payBtn())
        b->addTarget(weak_from_this(), [payBlock](ui::Control&) {
            if (payBlock)
                payBlock();
        }, ui::ControlEventTouchUpInside);
    if (auto b = cancelBtn())
        b->addTarget(weak_from_this(), [cancelBlock](ui::Control&) {
            if (cancelBlock)
                cancelBlock();
        }, ui::ControlEventTouchUpInside);
    // The header is changed on the main thread only, so its changes arrive there directly.
    std::weak_ptr<QVOrderDetailFooterView> weak = std::static_pointer_cast<QVOrderDetailFooterView>(shared_from_this());
    // combineLatest emits once both signals have produced a value, then on every change of either.
    // The weak capture keeps the subscription from holding the view alive.
    m_bindings->add(rx::combineLatest(header->statusSignal(), header->payStatusSignal())
            .subscribeNext([weak](const std::tuple<std::optional<std::string>, std::optional<std::string>>& pair) {
                if (auto self = weak.lock())
                    self->showState(std::get<0>(pair), std::get<1>(pair));
            }));
}

void QVOrderDetailFooterView::showState(const std::optional<std::string>& status, const std::optional<std::string>& payStatus)
{
    // An empty optional compares unequal to any string, so a missing pay status counts as unpaid
    // and a missing status is neither payable nor "submit". Example: "approve" with "success"
    // gives "已付款" and hides both buttons.
    bool paid = payStatus == "success";
    bool payable = status == "approve" || status == "delivery";
    if (auto l = payStatusLab())
        l->setText(payable ? (paid ? "已付款" : "未付款") : "");
    if (auto b = cancelBtn())
        b->setHidden(status != "submit");
    if (auto b = payBtn())
        b->setHidden(!(payable && !paid));
}
