#pragma once

#include "platform/ui/Button.h"

#include <memory>

// Hears the select button of a supplier header; the button's tag is the section.
class QVShopCarAgentHeaderDelegate {
public:
    virtual ~QVShopCarAgentHeaderDelegate() = default;

    virtual void onSelected(const std::shared_ptr<ui::Button>& button) = 0;
};
