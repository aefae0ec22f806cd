#pragma once

#include <memory>

class QVShopCarProductCell;
class QVShopCarProductViewModel;

// Hears a cart line row: its select button and the operator's quantity changes.
class QVShopCarProductCellDelegate {
public:
    virtual ~QVShopCarProductCellDelegate() = default;

    virtual void handleSelectedBtn(const std::shared_ptr<QVShopCarProductCell>& cell) = 0;
    // The line's amount has just been changed by the operator.
    virtual void handleNumber(const std::shared_ptr<QVShopCarProductViewModel>& product) = 0;
};
