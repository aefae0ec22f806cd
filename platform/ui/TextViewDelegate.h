#pragma once

#include "platform/ui/TextRange.h"

#include <string>

namespace ui {

class TextView;

// What a text view asks and tells its delegate; every method is optional and allows by default.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    virtual bool shouldBeginEditing(TextView&) { return true; }
    virtual void didBeginEditing(TextView&) { }
    virtual bool shouldEndEditing(TextView&) { return true; }
    virtual void didEndEditing(TextView&) { }
    // `range` in UTF-16 units; `text` UTF-8 (empty: a deletion; "\n": the Return key).
    virtual bool shouldChangeTextInRange(TextView&, TextRange /*range*/, const std::string& /*text*/) { return true; }
    virtual void didChange(TextView&) { }
};

}
