/*
 * Implements the order confirmation. initWithOrders sums the payable total from the bills it is
 * given. billsBody turns the bills and the receiver data into the submission's JSON. makeOrder's
 * command posts that JSON with the chosen coupon and hands the reply to submitted, which keeps
 * only the bills the reply names. couponRemindCommand asks how many coupons fit the total and
 * stores the count in couponRemind. Both commands are made on first use, cached, and hold the
 * model weakly.
 */
#include "orders/QVMakeOrderViewModel.h"

#include "core/QVViewModelDomain.h"
#include "net/QVFinanceService.h"
#include "net/QVOrderService.h"
#include "platform/foundation/Error.h"
#include "platform/kit/Analytics.h"

#include <charconv>
#include <cmath>

CM_DEFINE_CLASS(QVMakeOrderViewModel)

std::shared_ptr<QVMakeOrderViewModel> QVMakeOrderViewModel::initWithOrders(QVOrderList orders)
{
    auto model = std::shared_ptr<QVMakeOrderViewModel>(new QVMakeOrderViewModel);
    model->setAddressManagerViewModel(QVAddressManagerViewModel::create());
    model->setShopCheckingViewModel(QVShopCheckingViewModel::create());
    // Computed here from the lines as given. Example: lines of 12.5 × 2 and 3 × 1 plus a free gift
    // give 28.
    double total = 0;
    for (auto& order : orders) {
        for (auto& line : order->details()) {
            if (!line->isFree())
                total += line->price() * line->amount();
        }
    }
    model->setOrders(std::move(orders));
    model->setTotal(total);
    return model;
}

std::weak_ptr<QVMakeOrderViewModel> QVMakeOrderViewModel::weakSelf()
{
    return std::static_pointer_cast<QVMakeOrderViewModel>(shared_from_this());
}

void QVMakeOrderViewModel::selectGift()
{
    for (auto& order : orders())
        order->selectGift();
}

// Submission

fnd::Value QVMakeOrderViewModel::billsBody(const fnd::Value& receiver) const
{
    fnd::Value bills = fnd::Value::array();
    for (auto& order : orders()) {
        auto header = order->orderMainViewModel();
        // Each bill's main starts from a copy of the receiver data, so contact, phone and address
        // repeat in every bill. A receiver that is not a dictionary gives a main holding only the
        // bill's own keys.
        fnd::Value main = receiver.isDictionary() ? receiver : fnd::Value::dictionary();
        if (header) {
            main.set("mobileBillId", header->mobileBillId() ? fnd::Value(*header->mobileBillId()) : fnd::Value());
            main.set("remark", header->remark().value_or(std::string()));
            main.set("agentCode", header->agentCode() ? fnd::Value(*header->agentCode()) : fnd::Value());
        } else {
            main.set("remark", "");
        }
        fnd::Value lines = fnd::Value::array();
        for (auto& line : order->details()) {
            // A free line is sent only when the operator chose it; paid lines are always sent.
            if (line->isFree() && !line->userSelected())
                continue;
            lines.append(fnd::Value::dictionary({
                { "goodsId", line->goodsId() },
                { "amount", line->amount() },
                { "activityId", line->activityId() },
                { "storeShoppingCartId", line->shopCartGoodId() },
                { "isFree", line->isFree() },
            }));
        }
        bills.append(fnd::Value::dictionary({ { "main", std::move(main) }, { "details", std::move(lines) } }));
    }
    return bills;
}

std::shared_ptr<QVMakeOrderViewModel::SubmitCommand> QVMakeOrderViewModel::makeOrder()
{
    if (m_makeOrder)
        return m_makeOrder;
    auto weak = weakSelf();
    // The capture is weak because the model holds the command and the command holds this closure,
    // so a strong capture would keep both alive. If the model is already gone, the execution
    // completes without a value.
    m_makeOrder = SubmitCommand::create([weak](const fnd::Value& receiver) -> rx::Signal<OrderedLines> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<OrderedLines>::empty();
        return QVOrderService::commitProductsToService(self->billsBody(receiver), self->userCouponId())
            .flattenMap([weak](const fnd::Value& reply) {
                if (auto self = weak.lock())
                    return self->submitted(reply);
                return rx::Signal<OrderedLines>::empty();
            });
    });
    return m_makeOrder;
}

rx::Signal<QVMakeOrderViewModel::OrderedLines> QVMakeOrderViewModel::submitted(const fnd::Value& reply)
{
    const fnd::Value& billIds = reply["billIds"];
    OrderedLines ordered;
    std::vector<std::shared_ptr<QVOrderMainViewModel>> created;
    for (auto& order : orders()) {
        auto header = order->orderMainViewModel();
        // A bill counts as created only when billIds maps its mobileBillId to a non-null value. A
        // bill with no header or no id is never counted.
        if (!header || !header->mobileBillId() || billIds[*header->mobileBillId()].isNull())
            continue;
        // Keyed by supplier code, which is empty when missing. Two bills with the same code merge
        // their cart-line ids into one set.
        auto& ids = ordered[header->agentCode().value_or(std::string())];
        for (auto& line : order->details())
            ids.insert(line->shopCartGoodId());
        created.push_back(header);
    }
    // A reply that created nothing is no success: the cart must not drop the lines.
    if (created.empty())
        return rx::Signal<OrderedLines>::error(fnd::Error::make(kQVViewModelDomain, -10003, "订单提交失败"));

    for (auto& header : created) {
        // Rounded to cents for the purchase event; for example, 19.996 becomes 20.
        double price = std::round(header->total() * 100.0) / 100.0;
        kit::Analytics::sharedInstance().logPurchase(price, std::nullopt, true, header->agentName(), std::nullopt, std::nullopt,
            fnd::Value::dictionary());
    }
    return rx::Signal<OrderedLines>::just(std::move(ordered));
}

// Coupon count

std::string QVMakeOrderViewModel::decimalText(double amount)
{
    if (!std::isfinite(amount))
        return "0";
    // 400 characters hold any finite double in fixed notation, whose longest form has 309 integer
    // digits. Without a precision, to_chars writes the shortest form that reads back to the same
    // double, so 28.0 gives "28" and 12.25 gives "12.25".
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    return std::string(text, end);
}

std::shared_ptr<QVMakeOrderViewModel::CouponRemindCommand> QVMakeOrderViewModel::couponRemindCommand()
{
    if (m_couponRemindCommand)
        return m_couponRemindCommand;
    auto weak = weakSelf();
    m_couponRemindCommand = CouponRemindCommand::create([weak](const fnd::Value&) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        return QVFinanceService::couponRemind(fnd::Value(decimalText(self->total())))
            .doNext([weak](const fnd::Value& reply) {
                if (auto self = weak.lock()) {
                    auto count = reply["count"];
                    // A missing, non-numeric or boolean count clears couponRemind to an empty
                    // value rather than keeping the previous count.
                    self->setCouponRemind(count.isNumber() && !count.isBool() ? count : fnd::Value());
                }
            })
            .doError([weak](const fnd::Error&) {
                if (auto self = weak.lock())
                    self->setCouponRemind(fnd::Value(-1));
            });
    });
    return m_couponRemindCommand;
}
