#pragma once

// Registers the home screens: "QVHomePageNavigationController" of "Home" (the first tab), the
// promotion home ("QVPromoteHomeController" of "PromoteSales") and the intro by class name.
void registerHomeScenes();
