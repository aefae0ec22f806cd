#pragma once

#include "platform/ui/TextRange.h"

#include <string>

namespace ui {

class TextField;

// What a text field asks and tells its delegate. Every method is optional: the defaults allow
// the change and do nothing.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool shouldBeginEditing(TextField&) { return true; }
    virtual void didBeginEditing(TextField&) { }
    virtual bool shouldEndEditing(TextField&) { return true; }
    virtual void didEndEditing(TextField&) { }
    // `range` is in UTF-16 units of the current text; `replacement` is UTF-8 (empty: a deletion).
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange /*range*/, const std::string& /*replacement*/) { return true; }
    virtual bool shouldClear(TextField&) { return true; }
    virtual bool shouldReturn(TextField&) { return true; }
};

}
