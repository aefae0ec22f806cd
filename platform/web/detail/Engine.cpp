/*
 * Opens the engine module by name and returns the object its entry hands back, cast to Engine.
 */
#include "platform/web/detail/Engine.h"

#include "platform/foundation/LoadableModule.h"

namespace web::detail {

Engine* Engine::load(std::string* failure)
{
    auto outcome = fnd::LoadableModule::open("cratemill_web_engine", "cratemill_web_engine");
    if (!outcome.object && failure)
        *failure = outcome.failure;
    return static_cast<Engine*>(outcome.object);
}

}
