#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <optional>
#include <string>

// One line of a bill. A pending bill holds four kinds, told apart by isFree, userSelected, price
// and shopCartGoodId: product lines (NO, NO, the cart line's price and id), fixed gift lines
// (YES, NO, 0, 0), same-goods gift lines (YES, NO, the cart line's price and id) and gift lines
// the operator chose (YES, YES, 0, 0).
class QVOrderDetailViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVOrderDetailViewModel, QVBaseViewModel,
        (std::int64_t, goodsId, setGoodsId),
        (std::int32_t, amount, setAmount),
        (double, dAmount, setDAmount),
        (std::int64_t, activityId, setActivityId),
        (std::optional<std::string>, title, setTitle),
        (double, price, setPrice),
        (double, originalPrice, setOriginalPrice),
        (std::optional<std::string>, thumb, setThumb),
        (std::optional<std::string>, salesUnit, setSalesUnit),
        (std::int64_t, shopCartGoodId, setShopCartGoodId),
        (bool, isFree, setIsFree),
        (bool, userSelected, setUserSelected));

    // shopCartGoodId 0, isFree NO, price 0, userSelected NO.
    fnd::Value defaultValue() const override;
};
