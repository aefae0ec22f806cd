#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/foundation/Date.h"
#include "platform/rx/Command.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One promotion activity that a supplier runs, filled from the store API's activity objects (the
// JSON keys are the property names; date texts read as "yyyy-MM-dd HH:mm:ss" local time, an
// unreadable one clears the date). Main thread only.
class QVPromotionActViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVPromotionActViewModel, QVBaseViewModel,
        (std::int64_t, activityId, setActivityId),
        (accessor, std::string, agentName, setAgentName),
        (std::optional<std::string>, agentCode, setAgentCode),
        (bool, agentBind, setAgentBind),
        (std::optional<std::string>, code, setCode),
        (std::optional<std::string>, title, setTitle),
        (std::optional<std::string>, cover, setCover),
        (std::optional<std::string>, status, setStatus),
        (std::optional<std::string>, activityType, setActivityType),
        (std::optional<std::string>, freeType, setFreeType),
        (std::optional<std::string>, conditionType, setConditionType),
        (std::int64_t, conditionAmount, setConditionAmount),
        (std::int64_t, freeAmount, setFreeAmount),
        (std::optional<fnd::Date>, startDate, setStartDate),
        (std::optional<fnd::Date>, endDate, setEndDate),
        (std::int64_t, specialDiscount, setSpecialDiscount),
        (std::optional<std::string>, remark, setRemark),
        (std::int64_t, createdBy, setCreatedBy),
        (std::optional<fnd::Date>, creationDate, setCreationDate),
        (bool, isSelectCustomerType, setIsSelectCustomerType),
        (std::optional<fnd::Date>, lastUpdateDate, setLastUpdateDate),
        (std::int64_t, lastUpdatedBy, setLastUpdatedBy),
        (std::optional<std::string>, participantType, setParticipantType));

    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    static std::shared_ptr<QVPromotionActViewModel> create()
    {
        return std::shared_ptr<QVPromotionActViewModel>(new QVPromotionActViewModel);
    }

    // A new model filled from this one through its getters (so its agentName is "" where this one
    // had none). It shares this model's fetchActCMD: executing the copy's Command refreshes this
    // model, not the copy.
    std::shared_ptr<QVPromotionActViewModel> copy();

    // Made on first use. Input ignored; one execution at a time. Asks for the activity with the
    // current activityId, fills this model in place from the reply's "act" (members absent from it
    // leave their properties unchanged; no "act" changes nothing), then delivers the reply's "data"
    // object. A failure passes the HTTP layer's error unchanged and leaves the model as it was.
    std::shared_ptr<FetchCommand> fetchActCMD();
    void setFetchActCMD(std::shared_ptr<FetchCommand> command) { m_fetchActCMD = std::move(command); }

    // The supplier's name; never set, it becomes and stays the empty text once read.
    std::string agentName() const;
    void setAgentName(std::string name) { m_agentName = std::move(name); }

protected:
    QVPromotionActViewModel() = default;

private:
    std::shared_ptr<FetchCommand> m_fetchActCMD;
    mutable std::optional<std::string> m_agentName;
};
