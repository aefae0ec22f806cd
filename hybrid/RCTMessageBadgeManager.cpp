/*
 * Lets scripts place a native message badge and set three of its properties.
 */
#include "hybrid/RCTMessageBadgeManager.h"

#include "ui/MessageBadge.h"

CM_DEFINE_CLASS(RCTMessageBadgeManager)

RCTMessageBadgeManager::RCTMessageBadgeManager()
{
    addProperty("haveBadge", [](ui::View& v, const fnd::Value& value) { static_cast<MessageBadge&>(v).setHaveBadge(value.boolValue()); });
    addProperty("maxCount", [](ui::View& v, const fnd::Value& value) {
        // A negative count becomes 0, e.g. -5 sets 0.
        static_cast<MessageBadge&>(v).setMaxCount(std::uint64_t(std::max<std::int64_t>(0, value.integerValue())));
    });
    addProperty("haveBorder", [](ui::View& v, const fnd::Value& value) { static_cast<MessageBadge&>(v).setHaveBorder(value.boolValue()); });
}

std::shared_ptr<ui::View> RCTMessageBadgeManager::view()
{
    // The badge starts 10 x 10; the script's layout sizes it.
    auto badge = MessageBadge::create({ 0, 0, 10, 10 });
    badge->setText("sdsd");
    return badge;
}
