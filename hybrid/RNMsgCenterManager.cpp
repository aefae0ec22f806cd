/*
 * Exposes one script method that turns a name and a dictionary sent from script into a post on the
 * default notification centre, with the dictionary passed as the user info.
 */
#include "hybrid/RNMsgCenterManager.h"

#include "platform/foundation/NotificationCenter.h"

CM_DEFINE_CLASS(RNMsgCenterManager)

std::vector<script::ExportedMethod> RNMsgCenterManager::exportedMethods()
{
    return { method("postNotification", { script::ArgType::String, script::ArgType::Dictionary },
        [this](const fnd::Value::Array& a) { postNotification(a[0].stringValue(), a[1]); }) };
}

void RNMsgCenterManager::postNotification(const std::string& name, const fnd::Value& userInfo)
{
    fnd::NotificationCenter::defaultCenter().postNotificationName(name, {}, userInfo);
}
