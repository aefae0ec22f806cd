#pragma once

// Registers the screens of the SMS-code flows and of supplier binding: the mobile-number,
// code-and-password and invite-code screens of "LoginRegister" (with the navigation controller
// that the login screen's register button presents) and the supplier list of "UserCenter".
void registerRegisterScenes();
