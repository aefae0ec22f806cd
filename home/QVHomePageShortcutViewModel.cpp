/*
 * Picks a shortcut tile's placeholder icon name from its app path and stores it as
 * iconPlaceholder.
 */
#include "home/QVHomePageShortcutViewModel.h"

#include "platform/foundation/StringUtils.h"

#include <map>

CM_DEFINE_CLASS(QVHomePageShortcutViewModel)

void QVHomePageShortcutViewModel::setupPlaceholder()
{
    static const std::map<std::string, std::string> icons {
        { "favorites", "FavoriteIcon" },
        { "orders", "OrderItemIcon" },
        { "mycoupons", "CouponItemIcon" },
        { "support", "SupportIcon" },
        { "balance", "BalanceItemIcon" },
        { "message", "ActItemIcon" },
    };
    constexpr std::string_view scheme = "cratemill://";
    std::string placeholder = "FavoriteIcon";
    const auto& path = appPath();
    if (path && !path->empty()) {
        std::string lower;
        lower.reserve(path->size());
        // The path is lowercased one byte at a time, so the scheme and first segment match in any
        // case.
        for (unsigned char c : *path)
            lower.push_back(char(std::tolower(c)));
        if (lower.starts_with(scheme)) {
            auto rest = std::string_view(lower).substr(scheme.size());
            auto first = std::string(rest.substr(0, rest.find('/')));
            if (auto it = icons.find(first); it != icons.end())
                placeholder = it->second;
        }
    }
    setIconPlaceholder(placeholder);
}
