#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One banner of the promotion home, filled from an entry of the banner list (the keys are the
// property names; the image URL comes from the entry's "mImage", which the loader copies in).
// A banner with a local image name shows that image of the application instead of a download.
class QVPromoteBannerViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVPromoteBannerViewModel, QVBaseViewModel,
        (std::int64_t, bannerId, setBannerId),
        (std::optional<std::string>, bannerName, setBannerName),
        (std::optional<std::string>, imageUrl, setImageUrl),
        (std::optional<std::string>, position, setPosition),
        (std::optional<std::string>, webPath, setWebPath),
        (std::optional<std::string>, appPath, setAppPath),
        (std::optional<std::string>, type, setType),
        (std::optional<std::string>, localImageName, setLocalImageName));

    static std::shared_ptr<QVPromoteBannerViewModel> create()
    {
        return std::shared_ptr<QVPromoteBannerViewModel>(new QVPromoteBannerViewModel);
    }

protected:
    QVPromoteBannerViewModel() = default;
};
