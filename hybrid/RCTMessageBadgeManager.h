#pragma once

#include "platform/script/ViewManager.h"

// The view manager "MessageBadge": scripts place the native message badge and set "haveBadge",
// "maxCount" and "haveBorder" on it.
class RCTMessageBadgeManager : public script::ViewManager {
    CM_PROPERTIES(RCTMessageBadgeManager, script::ViewManager);

public:
    RCTMessageBadgeManager();
    std::string moduleName() const override { return "MessageBadge"; }
    // A new MessageBadge whose text is "sdsd".
    std::shared_ptr<ui::View> view() override;
};
