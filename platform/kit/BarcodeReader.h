#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gfx {
class Image;
}

namespace kit {

// The kinds of code read, under the names cameras report them by.
inline constexpr const char* MachineReadableCodeTypeEAN13 = "org.gs1.EAN-13";
inline constexpr const char* MachineReadableCodeTypeEAN8 = "org.gs1.EAN-8";
inline constexpr const char* MachineReadableCodeTypeCode128 = "org.iso.Code128";

// One code found in a picture: its kind and its text.
struct MachineReadableCode {
    std::string type;
    std::string stringValue;
    bool operator==(const MachineReadableCode&) const = default;
};

// Finds the barcodes printed on consumer goods (EAN-13, EAN-8, Code-128) in a picture with
// ZXing-C++ (in the camera module, loaded on the first read). Transparent parts count as white.
// Without the module nothing is found (standard error says why, once). Any thread.
class BarcodeReader {
public:
    static std::vector<MachineReadableCode> read(const gfx::Image&);
};

}
