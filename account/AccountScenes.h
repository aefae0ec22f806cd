#pragma once

// Registers the account screens: the "LoginRegister" storyboard (login, sign-up and
// find-password screens), the "me" tab of "UserCenter", the store-details screen of "Setting"
// and the store-name editing screen by class name.
void registerAccountScenes();
