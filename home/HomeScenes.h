#pragma once

// Registers the home screens: "QVHomePageNavigationController" of "Home" (the first tab) and the
// intro by class name.
void registerHomeScenes();
