#pragma once

#include "platform/ui/View.h"

#include <memory>

// Receives the taps of collapsible section headers.
class QVCollapsableSectionHeaderEventProtocol {
public:
    virtual ~QVCollapsableSectionHeaderEventProtocol() = default;

    // The header view that was tapped; its tag is its section.
    virtual void userTapped(const std::shared_ptr<ui::View>& header) = 0;
};
