#pragma once

#include <cstdint>
#include <memory>

class QVSelectGiftCell;

// Hears a gift row whose chosen amount changed; `originalAmount` is the amount before.
class QVSelectGiftCellDelegate {
public:
    virtual ~QVSelectGiftCellDelegate() = default;

    virtual void handleNumber(const std::shared_ptr<QVSelectGiftCell>& cell, std::int32_t originalAmount) = 0;
};
