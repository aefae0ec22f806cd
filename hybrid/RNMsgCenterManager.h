#pragma once

#include "platform/script/Module.h"

// Lets scripts post notifications on the default notification centre (main queue).
class RNMsgCenterManager : public script::Module {
    CM_PROPERTIES(RNMsgCenterManager, script::Module);

public:
    script::MethodQueue methodQueue() const override { return script::MethodQueue::Main; }
    std::vector<script::ExportedMethod> exportedMethods() override;

    // Posts the name with no object and the user info.
    void postNotification(const std::string& name, const fnd::Value& userInfo);
};
