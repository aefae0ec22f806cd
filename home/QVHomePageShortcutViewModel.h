#pragma once

#include "home/QVHomePageBannerViewModel.h"

#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One shortcut tile: an item with the image shown until its picture has loaded and a count
// badge. The item fields are declared here again (stored by the banner item) so that one fill
// from a dictionary sets them too.
class QVHomePageShortcutViewModel : public QVHomePageBannerViewModel {
public:
    CM_PROPERTIES(QVHomePageShortcutViewModel, QVHomePageBannerViewModel,
        (std::optional<std::string>, iconPlaceholder, setIconPlaceholder),
        (accessor, std::uint32_t, badgeCount, setBadgeCount),
        (accessor, std::int64_t, itemId, setItemId),
        (accessor, std::optional<std::string>, title, setTitle),
        (accessor, std::optional<std::string>, webPath, setWebPath),
        (accessor, std::optional<std::string>, appPath, setAppPath),
        (accessor, std::optional<std::string>, imageUrl, setImageUrl));

    static std::shared_ptr<QVHomePageShortcutViewModel> create()
    {
        return std::shared_ptr<QVHomePageShortcutViewModel>(new QVHomePageShortcutViewModel);
    }

    // Observable: observers hear the current count, then every assignment.
    std::uint32_t badgeCount() const { return m_badgeCount.get(); }
    void setBadgeCount(std::uint32_t count) { m_badgeCount.set(count); }
    rx::Signal<std::uint32_t> badgeCountSignal() const { return m_badgeCount.signal(); }

    // iconPlaceholder from appPath: "cratemill://" (any case) followed by "favorites",
    // "orders", "mycoupons", "support", "balance" or "message" names that tile's icon;
    // anything else "FavoriteIcon".
    void setupPlaceholder();

protected:
    QVHomePageShortcutViewModel() = default;

private:
    rx::Property<std::uint32_t> m_badgeCount { 0 };
};
