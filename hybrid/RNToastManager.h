#pragma once

#include "platform/script/Module.h"

// Lets scripts show success and failure notices (main queue).
class RNToastManager : public script::Module {
    CM_PROPERTIES(RNToastManager, script::Module);

public:
    script::MethodQueue methodQueue() const override { return script::MethodQueue::Main; }
    std::vector<script::ExportedMethod> exportedMethods() override;
};
