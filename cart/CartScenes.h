#pragma once

// Registers the cart screens: the initial controller of "ShopCar" (the third tab).
void registerCartScenes();
