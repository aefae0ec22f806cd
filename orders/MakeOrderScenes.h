#pragma once

// Registers the confirm-order screens of "ShopCar": "QVMakeOrderController" and
// "QVMakeOrderDetailController".
void registerMakeOrderScenes();
