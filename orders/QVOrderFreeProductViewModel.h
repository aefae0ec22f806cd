#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <optional>
#include <string>

// One free good that may be chosen for a reached choice-gift activity; selectedAmount is how many
// of it the operator chose.
class QVOrderFreeProductViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVOrderFreeProductViewModel, QVBaseViewModel,
        (std::int64_t, goodsId, setGoodsId),
        (std::optional<std::string>, freeUnit, setFreeUnit),
        (std::optional<std::string>, thumb, setThumb),
        (std::optional<std::string>, title, setTitle),
        (std::int32_t, selectedAmount, setSelectedAmount),
        (std::optional<std::string>, unit, setUnit));

    // selectedAmount 0.
    fnd::Value defaultValue() const override;
};
