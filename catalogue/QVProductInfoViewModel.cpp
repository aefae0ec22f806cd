/*
 * Maps one goods item of the store API into observable properties and keeps its favourite flag in
 * step across every live model of the same goods. The base class's setupWithInfo fills the model
 * using defaultValue and convertValue, and fillFromDetail fills it from a detail reply for the
 * fetch command. The collect command sends the add or remove request, sets isCollected, then posts
 * kGoodsCollectStatusChange. Every model, the sender included, reads that post through
 * goodsCollectStatusOf and takes the flag when both ids match. The commands and the observer hold
 * the model weakly, so it must come from create.
 */
#include "catalogue/QVProductInfoViewModel.h"

#include "core/QVServerNumbers.h"
#include "net/QVGoodsService.h"
#include "platform/foundation/Error.h"
#include "platform/kit/Analytics.h"

#include <cmath>
#include <limits>

CM_DEFINE_CLASS(QVProductInfoViewModel)

namespace {

// Accepts an integer, or a double that is finite, whole and below 9.2e18 in size so the cast stays
// inside int64. 42.0 gives 42, while 42.5, NaN, text and any other type give nothing.
std::optional<std::int64_t> integerMember(const fnd::Value& value)
{
    if (value.type() == fnd::Value::Type::Integer)
        return value.integerValue();
    if (value.type() == fnd::Value::Type::Double) {
        double d = value.doubleValue();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// Splits at each ';' and keeps empty pieces: "a;b;" gives "a", "b" and "", and an empty text gives
// one empty piece.
std::vector<std::string> splitPictures(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (true) {
        auto end = text.find(';', start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}

// observeCollectStatus needs shared_from_this, so it can only run once the shared_ptr owns the
// model, not in the constructor.
std::shared_ptr<QVProductInfoViewModel> QVProductInfoViewModel::create()
{
    auto model = std::shared_ptr<QVProductInfoViewModel>(new QVProductInfoViewModel);
    model->observeCollectStatus();
    return model;
}

// A zero token means no observer was registered; disposing the subscriptions ends the collect
// command's posting listeners.
QVProductInfoViewModel::~QVProductInfoViewModel()
{
    if (m_collectObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_collectObserver);
    for (auto& subscription : m_subscriptions)
        subscription->dispose();
}

fnd::Value QVProductInfoViewModel::defaultValue() const
{
    // Built on the first call and then shared by every model.
    static const fnd::Value defaults = fnd::Value::dictionary({
        { "unit", "件" },
        { "assitUnit", "箱" },
        { "unitFactor", 1 },
        { "activityId", 0 },
        { "activityName", "" },
        { "activityRemark", "" },
        { "activityType", "normal" },
        { "retailPrice", 0.0 },
        { "validPeriod", "" },
    });
    return defaults;
}

fnd::Value QVProductInfoViewModel::convertValue(const fnd::Value& value, const std::string& propertyName)
{
    if (propertyName != "mainPictures")
        return value;
    if (auto text = value.asString()) {
        fnd::Value::Array pictures;
        for (auto& piece : splitPictures(*text))
            pictures.emplace_back(std::move(piece));
        return fnd::Value(std::move(pictures));
    }
    // An array with even one non-text element is refused as a whole rather than filtered.
    if (auto* array = value.asArray()) {
        for (auto& element : *array) {
            if (!element.isString())
                return {};
        }
        return value;
    }
    return {};
}

void QVProductInfoViewModel::observeCollectStatus()
{
    std::weak_ptr<QVProductInfoViewModel> weak = std::static_pointer_cast<QVProductInfoViewModel>(shared_from_this());
    // The closure holds the model weakly. A strong capture kept by the notification centre would
    // keep the model alive, so the destructor that removes the observer would never run.
    m_collectObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kGoodsCollectStatusChange, {},
        [weak](const fnd::Notification& notification) {
            if (auto self = weak.lock())
                self->collectStatusChanged(notification);
        });
}

std::optional<QVGoodsCollectStatus> goodsCollectStatusOf(const fnd::Value& userInfo)
{
    // Failure posts carry only "error" and name no goods, so they are dropped here.
    if (!userInfo.isDictionary() || userInfo.contains("error"))
        return std::nullopt;
    auto goods = integerMember(userInfo["goodsId"]);
    auto activity = integerMember(userInfo["activityId"]);
    const fnd::Value& flag = userInfo["isCollected"];
    if (!goods || !activity || !flag.isNumber())
        return std::nullopt;
    return QVGoodsCollectStatus { *goods, *activity, flag.boolValue() };
}

void QVProductInfoViewModel::collectStatusChanged(const fnd::Notification& notification)
{
    auto status = goodsCollectStatusOf(notification.userInfo);
    // Both ids must match, so the same goods under another activity keeps its own flag.
    if (!status || status->goodsId != goodsId() || status->activityId != activityId())
        return;
    // Assigning only on a change keeps isCollectedSignal from emitting again for the model's own
    // post, which also reaches this observer.
    if (status->isCollected != isCollected())
        setIsCollected(status->isCollected);
}

void QVProductInfoViewModel::fillFromDetail(const fnd::Value& data)
{
    // The ids go into the cart and the favourites: a damaged goods id leaves the goods that was
    // asked for, and a damaged activity id reads as none.
    const fnd::Value& goods = data["goods"];
    if (goods.isDictionary()) {
        // Saved before setupWithInfo, which may overwrite goodsId with the reply's missing or
        // damaged id.
        const std::int64_t asked = goodsId();
        setupWithInfo(goods);
        if (!QVServerId(goods["goodsId"]))
            setGoodsId(asked);
        if (!QVServerId(goods["activityId"]))
            setActivityId(0);
    }
    const fnd::Value& act = data["act"];
    if (!act.isDictionary())
        return;
    // The activity's id is set last and overrides any activityId from the goods object; an act
    // without a usable id leaves 0.
    auto activity = QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(act);
    setActivityRemark(activity->remark().value_or(""));
    setActivityType(activity->activityType().value_or(""));
    setActViewModel(activity);
    setActivityId(QVServerId(act["activityId"]).value_or(0));
}

std::shared_ptr<QVProductInfoViewModel::FetchCommand> QVProductInfoViewModel::fetchProductInfoCMD()
{
    // Cached, so every caller shares one command and its one-at-a-time rule.
    if (m_fetchProductInfoCMD)
        return m_fetchProductInfoCMD;
    std::weak_ptr<QVProductInfoViewModel> weak = std::static_pointer_cast<QVProductInfoViewModel>(shared_from_this());
    m_fetchProductInfoCMD = FetchCommand::create([weak](const fnd::Value&) {
        auto self = weak.lock();
        // The model is gone, so an empty signal ends the execution without a value.
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // doNext fills the model before the reply reaches the command's subscribers, so they
        // already see the updated properties.
        return QVGoodsService::goodsInfo(self->goodsId(), self->activityId()).doNext([weak](const fnd::Value& data) {
            if (auto self = weak.lock())
                self->fillFromDetail(data);
        });
    });
    return m_fetchProductInfoCMD;
}

std::shared_ptr<QVProductInfoViewModel::CollectCommand> QVProductInfoViewModel::collectProductCMD()
{
    // This early return also keeps the two posting subscriptions below from being added twice.
    if (m_collectProductCMD)
        return m_collectProductCMD;
    std::weak_ptr<QVProductInfoViewModel> weak = std::static_pointer_cast<QVProductInfoViewModel>(shared_from_this());
    m_collectProductCMD = CollectCommand::create([weak](const bool& add) {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        auto request = add ? QVGoodsService::collectGoods(self->goodsId(), self->activityId())
                           : QVGoodsService::unCollectGoods(self->goodsId(), self->activityId());
        // collected runs before the value reaches executionSignals, so the post carries the new
        // flag. For example, tapping an empty heart executes true, collectGoods succeeds and
        // isCollected becomes true. Then "Favorite" is logged and each listening model and cell
        // with the same ids turns its heart on.
        return request.doNext([weak, add](const fnd::Value&) {
            if (auto self = weak.lock())
                self->collected(add);
        });
    });

    // The posts come from the model's own subscriptions, which end with the model.
    m_subscriptions.push_back(m_collectProductCMD->executionSignals().flatten().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        fnd::NotificationCenter::defaultCenter().postNotificationName(kGoodsCollectStatusChange, {},
            fnd::Value::dictionary({
                { "goodsId", self->goodsId() },
                { "activityId", self->activityId() },
                { "isCollected", self->isCollected() },
                { "isActTimeout", self->isActTimeout() },
                { "isGoodInvalid", self->isGoodInvalid() },
                { "brand", self->brand().value_or("") },
            }));
    }));
    m_subscriptions.push_back(m_collectProductCMD->errors().subscribeNext([weak](const fnd::Error& error) {
        // This only checks that the model still lives; the error is forwarded unchanged.
        if (!weak.lock())
            return;
        fnd::NotificationCenter::defaultCenter().postNotificationName(kGoodsCollectStatusChange, {},
            fnd::Value::dictionary({ { "error", fnd::Value(error) } }));
    }));
    return m_collectProductCMD;
}

void QVProductInfoViewModel::collected(bool isCollected)
{
    setIsCollected(isCollected);
    // Removing a favourite is not logged.
    if (!isCollected)
        return;
    kit::Analytics::sharedInstance().logCustomEvent("Favorite",
        fnd::Value::dictionary({
            { "goodsName", title().value_or("") },
            { "goodsId", goodsId() },
            { "agentName", agentName().value_or("") },
        }));
}
