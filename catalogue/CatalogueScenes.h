#pragma once

// Registers the catalogue screens: "CategoryV2Navigation" of "Category" (the second tab), the
// activity goods of "Search", the favourites of "Product" and the barcode scanner by class name.
void registerCatalogueScenes();
