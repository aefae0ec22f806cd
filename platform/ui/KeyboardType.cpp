#include "platform/ui/KeyboardType.h"

#include "platform/foundation/StringUtils.h"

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

std::optional<std::string> textEnteringWith(KeyboardType type, std::string_view text)
{
    if (keyboardCanType(type, text))
        return std::string(text);
    std::string trimmed = fnd::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty() || !keyboardCanType(type, trimmed))
        return std::nullopt;
    return trimmed;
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
