#pragma once

// Registers the "UserCenter" screens of the me tab: the me page, the settings page, the address
// list and the address form, each under its class name.
void registerMePageScenes();
