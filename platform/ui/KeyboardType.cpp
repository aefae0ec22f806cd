#include "platform/ui/KeyboardType.h"

namespace ui {

namespace {

bool allOf(std::string_view text, std::string_view allowed)
{
    for (char c : text)
        if (allowed.find(c) == std::string_view::npos)
            return false;
    return true;
}

}

bool keyboardCanType(KeyboardType type, std::string_view text)
{
    switch (type) {
    case KeyboardType::NumberPad:
        return allOf(text, "0123456789");
    case KeyboardType::DecimalPad:
        return allOf(text, "0123456789.");
    case KeyboardType::PhonePad:
        return allOf(text, "0123456789+*#,;");
    default:
        return true;
    }
}

bool keyboardTakesInputMethod(KeyboardType type)
{
    switch (type) {
    case KeyboardType::NumberPad:
    case KeyboardType::DecimalPad:
    case KeyboardType::PhonePad:
    case KeyboardType::EmailAddress:
    case KeyboardType::ASCIICapable:
        return false;
    default:
        return true;
    }
}

}
