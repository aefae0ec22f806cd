#pragma once

#include "core/QVBaseViewModel.h"
#include "orders/QVOrderFreeProductViewModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using QVOrderFreeProductList = std::vector<std::shared_ptr<QVOrderFreeProductViewModel>>;

// A choice-gift activity that a pending bill has reached, made from the cart activity's gift
// dictionary: amount free goods may be chosen among freeProducts; selectedAmount counts the chosen
// ones over all free products.
class QVOrderActivityViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVOrderActivityViewModel, QVBaseViewModel,
        (std::int64_t, activityId, setActivityId),
        (std::optional<std::string>, agentCode, setAgentCode),
        (std::optional<std::string>, activityTitle, setActivityTitle),
        (QVOrderFreeProductList, freeProducts, setFreeProducts),
        (std::optional<std::string>, achieveAmountUnit, setAchieveAmountUnit),
        (std::int32_t, achieveAmount, setAchieveAmount),
        (std::int32_t, amount, setAmount),
        (std::int32_t, selectedAmount, setSelectedAmount),
        (std::optional<std::string>, freeUnit, setFreeUnit));

    // The mapping; then freeProducts from the dictionary's "freeGoods" (elements that are not
    // dictionaries are skipped), and the whole amount chosen: the first free product's
    // selectedAmount and the activity's are amount.
    void setupWithInfo(const fnd::Value& info) override;

    QVOrderFreeProductList& mutableFreeProducts() { return m_freeProducts; }
};
