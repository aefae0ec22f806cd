#pragma once

#include "home/QVHomePageBannerViewModel.h"

#include "platform/ui/View.h"

#include <cstddef>
#include <memory>

// Hears taps on the home list's banners and shortcut tiles.
class QVHomePageCellDelegate {
public:
    virtual ~QVHomePageCellDelegate() = default;
    // The view that was tapped (the carousel, or the grid's row), the item's index and the item (a
    // banner, or a shortcut tile). Nothing by default.
    virtual void clickView(const std::shared_ptr<ui::View>&, std::ptrdiff_t, const std::shared_ptr<QVHomePageBannerViewModel>&) { }
};
