/*
 * Builds a bill header together with its pay-URL command, and keeps its status and pay status in
 * step with the server. create() makes the shared object first and wires the command afterwards,
 * because the command's closure needs a weak reference taken through shared_from_this(). A "succ"
 * pay status becomes "success" both when properties are filled from JSON through convertValue and
 * when updateOrderStatus applies a reply.
 */
#include "orders/QVOrderMainViewModel.h"

#include "net/QVOrderService.h"

CM_DEFINE_CLASS(QVOrderMainViewModel)

namespace {

const char* const PaidStatus = "success";

// Returns the text unchanged unless it is "succ". When asString gives nothing, nothing is
// returned, and the caller then leaves payStatus as it was.
std::optional<std::string> paymentStatus(const fnd::Value& value)
{
    auto text = value.asString();
    if (text && *text == "succ")
        return std::string(PaidStatus);
    return text;
}

}

std::shared_ptr<QVOrderMainViewModel> QVOrderMainViewModel::create()
{
    auto header = std::shared_ptr<QVOrderMainViewModel>(new QVOrderMainViewModel);
    header->setupViewModel();
    return header;
}

void QVOrderMainViewModel::setupViewModel()
{
    std::weak_ptr<QVOrderMainViewModel> weak = std::static_pointer_cast<QVOrderMainViewModel>(shared_from_this());
    m_fetchPayUrlCMD = PayUrlCommand::create([weak](const fnd::Value&) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // billId is read when the command executes, not when it is made, so a later setBillId is
        // honoured.
        return QVOrderService::fetchPayUrlWithBillId(self->billId());
    });
}

fnd::Value QVOrderMainViewModel::convertValue(const fnd::Value& value, const std::string& propertyName)
{
    if (propertyName == "payStatus" && value.isString() && value.stringValue() == "succ")
        return fnd::Value(PaidStatus);
    return QVBaseViewModel::convertValue(value, propertyName);
}

rx::Signal<fnd::Value> QVOrderMainViewModel::updateOrderStatus()
{
    std::weak_ptr<QVOrderMainViewModel> weak = std::static_pointer_cast<QVOrderMainViewModel>(shared_from_this());
    return QVOrderService::fetchOrderStatusWithBillId(billId()).doNext([weak](const fnd::Value& reply) {
        auto self = weak.lock();
        if (!self)
            return;
        // Only fields present as text are applied; an absent or non-text field keeps the header's
        // current value.
        if (auto status = reply["status"].asString())
            self->setStatus(status);
        if (auto payStatus = paymentStatus(reply["payStatus"]))
            self->setPayStatus(payStatus);
    });
}

rx::Signal<fnd::Value> QVOrderMainViewModel::cancelOrder()
{
    return QVOrderService::cancelOrder(billId());
}
