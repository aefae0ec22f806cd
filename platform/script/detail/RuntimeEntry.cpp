// The entry of the script runtime module (built into cratemill_script_runtime.so, not into the
// library).

#include "platform/script/detail/Runtime.h"

namespace script::detail {

namespace {

class JSRuntime final : public Runtime {
public:
    std::shared_ptr<Bridge> makeBridge(std::string bundleURL, fnd::Value launchOptions) override
    {
        return Bridge::make(std::move(bundleURL), std::move(launchOptions));
    }
};

}

}

extern "C" __attribute__((visibility("default"))) void* cratemill_script_runtime()
{
    static auto* runtime = new script::detail::JSRuntime;
    return static_cast<script::detail::Runtime*>(runtime);
}
