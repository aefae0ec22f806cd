#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The keyboard a text input asks for (TextField::setKeyboardType).
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };

// What each keyboard can type, as the phone's own keyboards do: the number pad digits only; the
// decimal pad digits and the decimal separator ("." in the zh-Hans-CN locale the platform runs
// in); the phone pad digits and + * # with the pause and wait of its symbol plane ("," and ";").
// The other keyboards type any text.
bool keyboardCanType(KeyboardType, std::string_view text);

// What of a text (typed, committed or pasted) enters an input that asks for the keyboard: all of
// it where the keyboard can type it; on a pad, the text without the white space around it (which
// a paste brings along) when the pad can type the rest; else nothing (nullopt). An empty text
// (a deletion) always enters.
std::optional<std::string> textEnteringWith(KeyboardType, std::string_view text);

// Whether an input method composes on the keyboard: not on the pads, nor on the e-mail and ASCII
// keyboards, which type Latin characters only.
bool keyboardTakesInputMethod(KeyboardType);

}
