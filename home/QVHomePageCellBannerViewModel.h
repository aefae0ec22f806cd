#pragma once

#include "home/QVHomePageBannerViewModel.h"
#include "home/QVHomePageCellBaseViewModel.h"

#include <cstdint>
#include <memory>
#include <vector>

// A banner carousel row (or the list's head banner): its banners and the seconds between
// automatic steps (0: none).
class QVHomePageCellBannerViewModel : public QVHomePageCellBaseViewModel {
public:
    using Banners = std::vector<std::shared_ptr<QVHomePageBannerViewModel>>;
    CM_PROPERTIES(QVHomePageCellBannerViewModel, QVHomePageCellBaseViewModel,
        (Banners, content, setContent),
        (std::uint32_t, autoScrolling, setAutoScrolling));

    static std::shared_ptr<QVHomePageCellBannerViewModel> create() { return make<QVHomePageCellBannerViewModel>(); }

protected:
    QVHomePageCellBannerViewModel() : QVHomePageCellBaseViewModel(Banner) { }
    friend class QVHomePageCellBaseViewModel;
};
