#pragma once

#include "catalogue/QVPromotionActViewModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/rx/Command.h"
#include "platform/rx/Observed.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Posted (object nil) after each favourite request of a goods model: on success with
// {"goodsId", "activityId", "isCollected", "isActTimeout", "isGoodInvalid", "brand"}, on failure
// with {"error"} alone.
inline constexpr const char* kGoodsCollectStatusChange = "kGoodsCollectStatusChange";

// What a successful kGoodsCollectStatusChange says of one goods item.
struct QVGoodsCollectStatus {
    std::int64_t goodsId { 0 };
    std::int64_t activityId { 0 };
    bool isCollected { false };
};

// Reads a kGoodsCollectStatusChange user info. Anyone may post it: only a dictionary without
// "error" whose ids are integral numbers and whose "isCollected" is a number counts.
std::optional<QVGoodsCollectStatus> goodsCollectStatusOf(const fnd::Value& userInfo);

// One goods item of the store API, mapped from a goods object (the JSON keys are the property
// names). Every live instance follows kGoodsCollectStatusChange for its own goods id and activity
// id, so that the favourite state stays the same in every list. Main thread only.
class QVProductInfoViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVProductInfoViewModel, QVBaseViewModel,
        (std::int64_t, goodsId, setGoodsId),
        (rx::Observed<std::optional<std::string>>, title, setTitle),
        (std::optional<std::string>, barcode, setBarcode),
        (std::optional<std::string>, brand, setBrand),
        (std::optional<std::string>, spec, setSpec),
        (std::optional<std::string>, series, setSeries),
        (rx::Observed<double>, price, setPrice),
        (rx::Observed<double>, discountPrice, setDiscountPrice),
        (std::int32_t, discount, setDiscount),
        (std::optional<std::string>, thumb, setThumb),
        (rx::Observed<std::vector<std::string>>, mainPictures, setMainPictures),
        (rx::Observed<std::string>, unit, setUnit),
        (rx::Observed<std::string>, assitUnit, setAssitUnit),
        (rx::Observed<std::int32_t>, unitFactor, setUnitFactor),
        (rx::Observed<std::optional<std::string>>, remark, setRemark),
        (std::optional<std::string>, agentCode, setAgentCode),
        (rx::Observed<std::optional<std::string>>, agentName, setAgentName),
        (std::int64_t, activityId, setActivityId),
        (std::string, activityName, setActivityName),
        (rx::Observed<std::int32_t>, salesUnitFactor, setSalesUnitFactor),
        (rx::Observed<std::optional<std::string>>, salesUnit, setSalesUnit),
        (rx::Observed<std::string>, activityRemark, setActivityRemark),
        (rx::Observed<std::string>, activityType, setActivityType),
        (bool, agentBind, setAgentBind),
        (rx::Observed<double>, retailPrice, setRetailPrice),
        (rx::Observed<std::string>, validPeriod, setValidPeriod),
        (accessor, bool, isCollected, setIsCollected),
        (bool, isActTimeout, setIsActTimeout),
        (bool, isGoodInvalid, setIsGoodInvalid),
        (std::shared_ptr<QVPromotionActViewModel>, actViewModel, setActViewModel));

    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;
    using CollectCommand = rx::Command<bool, fnd::Value>;

    // A new model that follows kGoodsCollectStatusChange until it is released.
    static std::shared_ptr<QVProductInfoViewModel> create();
    ~QVProductInfoViewModel() override;

    // "件", "箱", 1, 0, "", "", "", "normal" and 0.0 for unit, assitUnit, unitFactor, activityId,
    // activityName, activityRemark, validPeriod, activityType and retailPrice.
    fnd::Value defaultValue() const override;
    // "mainPictures": text is split at every ";" (empty pieces kept, nothing trimmed); an array of
    // texts is taken as it is; anything else leaves the list unchanged.
    fnd::Value convertValue(const fnd::Value& value, const std::string& propertyName) override;

    // Made on first use. Input ignored; one execution at a time. Asks for the details of goodsId
    // (under activityId when it is 1 or more), fills the model from the reply's "goods" (defaulted
    // properties it lacks fall back to their defaults) and, when the reply has an "act", takes the
    // activity's remark, type, model and id; then delivers the reply's "data" object. A failure
    // leaves the model unchanged.
    std::shared_ptr<FetchCommand> fetchProductInfoCMD();
    // Made on first use. Input: true adds the goods to the favourites, false removes them; one
    // execution at a time. On success isCollected becomes the input (adding logs "Favorite"), the
    // model posts kGoodsCollectStatusChange with its six keys and delivers the reply's "data"; on
    // failure it posts kGoodsCollectStatusChange with {"error"} and isCollected is unchanged.
    std::shared_ptr<CollectCommand> collectProductCMD();

    // Observable: the current value, then every assignment.
    bool isCollected() const { return m_isCollected.get(); }
    void setIsCollected(bool value) { m_isCollected.set(value); }
    rx::Signal<bool> isCollectedSignal() const { return m_isCollected.signal(); }

    // The fields a detail screen shows are observable the same way (the current value, then every
    // assignment, also those of setupWithInfo and of a fetch).
    rx::Signal<std::optional<std::string>> titleSignal() const { return m_title.signal(); }
    rx::Signal<std::optional<std::string>> remarkSignal() const { return m_remark.signal(); }
    rx::Signal<double> priceSignal() const { return m_price.signal(); }
    rx::Signal<double> discountPriceSignal() const { return m_discountPrice.signal(); }
    rx::Signal<std::vector<std::string>> mainPicturesSignal() const { return m_mainPictures.signal(); }
    rx::Signal<std::string> unitSignal() const { return m_unit.signal(); }
    rx::Signal<std::string> assitUnitSignal() const { return m_assitUnit.signal(); }
    rx::Signal<std::int32_t> unitFactorSignal() const { return m_unitFactor.signal(); }
    rx::Signal<std::optional<std::string>> agentNameSignal() const { return m_agentName.signal(); }
    rx::Signal<std::int32_t> salesUnitFactorSignal() const { return m_salesUnitFactor.signal(); }
    rx::Signal<std::optional<std::string>> salesUnitSignal() const { return m_salesUnit.signal(); }
    rx::Signal<std::string> activityRemarkSignal() const { return m_activityRemark.signal(); }
    rx::Signal<std::string> activityTypeSignal() const { return m_activityType.signal(); }
    rx::Signal<double> retailPriceSignal() const { return m_retailPrice.signal(); }
    rx::Signal<std::string> validPeriodSignal() const { return m_validPeriod.signal(); }

    // Fills the model from the "data" object of a goods detail reply.
    void fillFromDetail(const fnd::Value& data);

protected:
    QVProductInfoViewModel() = default;

private:
    void observeCollectStatus();
    void collectStatusChanged(const fnd::Notification&);
    void collected(bool isCollected);

    rx::Property<bool> m_isCollected { false };
    std::shared_ptr<FetchCommand> m_fetchProductInfoCMD;
    std::shared_ptr<CollectCommand> m_collectProductCMD;
    std::vector<std::shared_ptr<rx::Disposable>> m_subscriptions;
    fnd::ObserverToken m_collectObserver { 0 };
};
