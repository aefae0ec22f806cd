#include "cart/QVShopCarViewModel.h"

#include "core/QVGlobalData.h"
#include "core/QVViewModelDomain.h"
#include "net/QVShopCarService.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/Analytics.h"

CM_DEFINE_CLASS(QVShopCarViewModel)

namespace {

std::optional<std::string> optionalText(const fnd::Value& value)
{
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

}

std::shared_ptr<QVShopCarViewModel::LoadCommand> QVShopCarViewModel::loadShopCar()
{
    if (m_loadShopCar)
        return m_loadShopCar;
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    m_loadShopCar = LoadCommand::create([weak](const fnd::Value&) {
        return QVShopCarService::shopCarProduct()
            .doNext([weak](const fnd::Value& data) {
                if (auto self = weak.lock())
                    self->loaded(data);
            })
            .doError([weak](const fnd::Error&) {
                if (auto self = weak.lock())
                    self->loadFailed();
            });
    });
    return m_loadShopCar;
}

void QVShopCarViewModel::loaded(const fnd::Value& data)
{
    fnd::Value agents = data["agents"].isArray() ? data["agents"] : fnd::Value::array();
    setAgents(agents);
    setLimitUnits(data["conditionUnit"]);
    setLoadShopCarSucc(true);
    setHaveProduct(agents.count() > 0);
}

void QVShopCarViewModel::loadFailed()
{
    setLoadShopCarSucc(false);
    setAgents(fnd::Value::array());
}

std::shared_ptr<QVShopCarViewModel::AddCommand> QVShopCarViewModel::addToCar()
{
    if (m_addToCar)
        return m_addToCar;
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    m_addToCar = AddCommand::create([weak](const AddToCarInput& input) -> rx::Signal<fnd::Value> {
        auto& [amount, goods] = input;
        auto price = goods ? fnd::valueForKey(*goods, "price").asNumber() : std::nullopt;
        if (!price || !(*price > 0))
            return rx::Signal<fnd::Value>::error(fnd::Error::make(kQVViewModelDomain, -10002, "商品未定价"));

        auto item = fnd::Value::dictionary({ { "amount", amount }, { "activityId", fnd::valueForKey(*goods, "activityId") },
            { "goodsId", fnd::valueForKey(*goods, "goodsId") } });
        if (auto userId = QVGlobalData::sharedObj()->userId())
            item.set("storeId", *userId);
        return QVShopCarService::addProduct(fnd::Value::array({ item })).doNext([weak, input](const fnd::Value&) {
            if (auto self = weak.lock())
                self->added(input);
        });
    });
    return m_addToCar;
}

void QVShopCarViewModel::added(const AddToCarInput& input)
{
    setHaveProduct(true);
    auto& [amount, goods] = input;
    double price = fnd::valueForKey(*goods, "price").doubleValue();
    double discountPrice = fnd::valueForKey(*goods, "discountPrice").doubleValue();
    kit::Analytics::sharedInstance().logAddToCart(discountPrice > 0 ? discountPrice : price, std::string("CNY"),
        optionalText(fnd::valueForKey(*goods, "title")), optionalText(fnd::valueForKey(*goods, "agentName")),
        optionalText(fnd::valueForKey(*goods, "goodsId")),
        fnd::Value::dictionary({ { "amount", amount }, { "activityId", fnd::valueForKey(*goods, "activityId") },
            { "activityType", fnd::valueForKey(*goods, "activityType") } }));
}
