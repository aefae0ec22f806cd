#pragma once

// Registers the search screens: the goods search and the activity goods of "Search", and the
// search history of "PromoteSales".
void registerSearchScenes();
