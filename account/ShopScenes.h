#pragma once

// Registers the store screens: the store-details form of "Setting" and the store-approval form
// of "UserCenter", with their layouts.
void registerShopScenes();
