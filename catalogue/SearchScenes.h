#pragma once

// Registers the search screens: the search history of "PromoteSales".
void registerSearchScenes();
