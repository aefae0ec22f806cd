/*
 * Opens the camera module and returns its engine, or null with the module's failure text when it
 * cannot open.
 */
#include "platform/kit/detail/CameraEngine.h"

#include "platform/foundation/LoadableModule.h"

namespace kit::detail {

CameraEngine* CameraEngine::load(std::string* failure)
{
    auto outcome = fnd::LoadableModule::open("cratemill_camera", "cratemill_camera");
    if (!outcome.object && failure)
        *failure = outcome.failure;
    return static_cast<CameraEngine*>(outcome.object);
}

}
