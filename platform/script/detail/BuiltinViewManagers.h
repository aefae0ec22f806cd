#pragma once

#include "platform/script/ViewManager.h"

#include <map>
#include <memory>
#include <string>

// Internal to platform/script.
namespace script::detail {

// The view managers every bridge has: "View", "Text", "Image", "ScrollView", "TextInput" and
// "Touchable", by name.
std::map<std::string, std::shared_ptr<ViewManager>, std::less<>> makeBuiltinViewManagers();

}
