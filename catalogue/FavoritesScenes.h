#pragma once

// Registers the favourites: "Product" scene "QVFavoritesGoodsesController" with its prototype
// rows "QVFavoritesLeftTableCell" and "QVFavoritesRightTableCell".
void registerFavoritesScenes();
