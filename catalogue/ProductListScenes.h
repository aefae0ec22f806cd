#pragma once

// Registers the product list: scene "QVProductListController" of "Product" (the table with its
// "QVProductListCell" rows, the empty view and the spinner's box) and the nibs
// "QVProductListHeaderView" and "QVProductListFooterView".
void registerProductListScenes();
