/*
 * Reads codes through the camera engine when it loads, and returns none when it does not.
 */
#include "platform/kit/BarcodeReader.h"

#include "platform/kit/detail/CameraEngine.h"

namespace kit {

std::vector<MachineReadableCode> BarcodeReader::read(const gfx::Image& image)
{
    auto* engine = detail::CameraEngine::load();
    return engine ? engine->readBarcodes(image) : std::vector<MachineReadableCode> {};
}

}
