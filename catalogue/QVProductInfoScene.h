#pragma once

// Registers the "Product" scene "QVProductInfoController" (the product detail and its interface).
void registerProductInfoScene();
