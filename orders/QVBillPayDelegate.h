#pragma once

#include "orders/QVOrderMainViewModel.h"

#include <memory>
#include <optional>
#include <string>

// Told by the payment page after it has dismissed itself: exactly one of the two per closing.
class QVBillPayDelegate {
public:
    virtual ~QVBillPayDelegate() = default;

    // The payment page reported the bill paid (message nil for a result from the page).
    virtual void paySuccessWithViewModel(const std::shared_ptr<QVOrderMainViewModel>&, const std::optional<std::string>& msg) = 0;
    // The operator closed the page.
    virtual void payCancelWithViewModel(const std::shared_ptr<QVOrderMainViewModel>&) = 0;
};
