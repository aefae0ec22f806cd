/*
 * Exposes to scripts the signed-in user's name and password, the service host and two methods.
 */
#include "hybrid/RNAppManager.h"

#include "core/QVGlobalData.h"
#include "platform/dispatch/RunLoop.h"

CM_DEFINE_CLASS(RNAppManager)

namespace {
constexpr const char* MissingCredentials = "没有找到用户名或密码";
}

std::vector<script::ExportedMethod> RNAppManager::exportedMethods()
{
    // `changePageViewTitle` takes one string argument; `getUserInfo` answers through a promise.
    return {
        method("changePageViewTitle", { script::ArgType::String }, [this](const fnd::Value::Array& a) { changePageViewTitle(a[0].stringValue()); }),
        promiseMethod("getUserInfo", {}, [this](const fnd::Value::Array&, std::shared_ptr<script::Promise> promise) { getUserInfo(std::move(promise)); }),
    };
}

fnd::Value RNAppManager::constantsToExport()
{
    auto session = QVGlobalData::sharedObj();
    // The session's values at the time of the call; a missing name or password becomes an empty
    // string, and the host gets a trailing slash.
    return fnd::Value::dictionary({
        { "loginName", session->userName().value_or("") },
        { "loginPass", session->password().value_or("") },
        { "HOST", session->serviceHost() + "/" },
    });
}

void RNAppManager::changePageViewTitle(const std::string&)
{
}

void RNAppManager::getUserInfo(std::shared_ptr<script::Promise> promise)
{
    // The session is read on the main run loop and the promise settled there.
    dispatch::RunLoop::main().post([promise] {
        auto session = QVGlobalData::sharedObj();
        auto name = session->userName();
        auto password = session->password();
        // Both name and password are needed; either missing rejects with code -10002.
        if (name && password) {
            promise->resolve(fnd::Value::dictionary({ { "loginName", *name }, { "loginPass", *password } }));
            return;
        }
        promise->reject("-10002", MissingCredentials, fnd::Error::make("kQVServerDomain", -10002, MissingCredentials));
    });
}
