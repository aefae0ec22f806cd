#pragma once

#include "platform/script/Module.h"

// Hands the bundle's own scripts the stored credentials and the service host. Declares no queue,
// so its methods run on a queue of the module's own; the stored values are read on the main
// thread, where the session keeps them.
class RNAppManager : public script::Module {
    CM_PROPERTIES(RNAppManager, script::Module);

public:
    std::vector<script::ExportedMethod> exportedMethods() override;
    // "loginName" and "loginPass" (empty texts when none is stored) and "HOST" (the service host
    // followed by "/").
    fnd::Value constantsToExport() override;

    // Does nothing.
    void changePageViewTitle(const std::string& title);
    // Resolves {"loginName", "loginPass"} when both are stored, else rejects with "-10002".
    void getUserInfo(std::shared_ptr<script::Promise> promise);
};
