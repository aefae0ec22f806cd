/*
 * Builds a whole bill from server dictionaries and turns chosen gift amounts into bill lines.
 * setupWithInfo and the replies of orderDetailCommand both go through makeOrder, which replaces
 * the header and the lines. setupWithInfo also copies the header's billId, while the command only
 * reads billId to choose the bill it fetches. selectGift edits m_details in place, first dropping
 * the gift lines an earlier run appended and then adding new ones from activities.
 */
#include "orders/QVOrderViewModel.h"

#include "net/QVOrderService.h"

CM_DEFINE_CLASS(QVOrderViewModel)

void QVOrderViewModel::setupWithInfo(const fnd::Value& info)
{
    if (!info.isDictionary())
        return;
    makeOrder(info);
    // orderMainViewModel was just replaced by makeOrder, so billId follows the new header.
    setBillId(orderMainViewModel()->billId());
}

void QVOrderViewModel::makeOrder(const fnd::Value& bill)
{
    auto header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(bill["main"]);
    QVOrderDetailList lines;
    for (auto& element : bill["details"].items()) {
        if (!element.isDictionary())
            continue;
        auto line = QVBaseViewModel::initWithInfo<QVOrderDetailViewModel>(element);
        const fnd::Value& picture = element["pic"];
        // An explicit "thumb" wins. Otherwise a "pic" given as a string or a number is stored in
        // its text form, so {"pic": 123} gives the thumb "123".
        if (element["thumb"].isNull() && (picture.isString() || picture.isNumber()))
            line->setThumb(picture.stringValue());
        lines.push_back(std::move(line));
    }
    setDetails(std::move(lines));
    setOrderMainViewModel(std::move(header));
}

std::shared_ptr<QVOrderViewModel::DetailCommand> QVOrderViewModel::orderDetailCommand()
{
    if (m_orderDetailCommand)
        return m_orderDetailCommand;
    std::weak_ptr<QVOrderViewModel> weak = std::static_pointer_cast<QVOrderViewModel>(shared_from_this());
    m_orderDetailCommand = DetailCommand::create([weak](const fnd::Value&) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // makeOrder runs before the reply reaches subscribers, so they see the new header and
        // lines already in place.
        return QVOrderService::orderDetail(self->billId()).doNext([weak](const fnd::Value& reply) {
            if (auto self = weak.lock())
                self->makeOrder(reply["bill"]);
        });
    });
    return m_orderDetailCommand;
}

void QVOrderViewModel::selectGift()
{
    // The chosen gift lines of an earlier run are the trailing lines marked userSelected.
    auto& lines = m_details;
    // Only trailing userSelected lines are removed; one that has a non-selected line after it
    // survives.
    while (!lines.empty() && lines.back()->userSelected())
        lines.pop_back();

    for (auto& activity : activities()) {
        for (auto& product : activity->freeProducts()) {
            // A product with no chosen amount adds no line.
            if (product->selectedAmount() == 0)
                continue;
            // Built from an empty Value, so each field below comes from the activity or the
            // product rather than from JSON.
            auto line = QVOrderDetailViewModel::initWithInfo<QVOrderDetailViewModel>(fnd::Value());
            line->setActivityId(activity->activityId());
            line->setGoodsId(product->goodsId());
            line->setAmount(product->selectedAmount());
            line->setThumb(product->thumb());
            line->setTitle(product->title());
            line->setSalesUnit(activity->freeUnit());
            line->setIsFree(true);
            line->setUserSelected(true);
            line->setPrice(0.0);
            line->setShopCartGoodId(0);
            lines.push_back(std::move(line));
        }
    }
}
