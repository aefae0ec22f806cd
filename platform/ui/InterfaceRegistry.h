#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// What the storyboards and nibs hold, for tools that walk the whole interface: every scene
// (storyboard name, identifier) and every nib name registered so far, sorted.
std::vector<std::pair<std::string, std::string>> registeredScenes();
std::vector<std::string> registeredNibNames();

// Called with the nib's name each time a nib makes its objects; null for none. Main thread only.
using NibInstantiationObserver = std::function<void(const std::string&)>;
void setNibInstantiationObserver(NibInstantiationObserver);

}
