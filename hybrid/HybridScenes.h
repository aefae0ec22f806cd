#pragma once

// Registers the hybrid screens: the web page screen of "Common" and, by class name, the message
// list and the activity reminders; then the bridge modules (registerHybridModules).
void registerHybridScenes();

// Registers the six bridge modules with the script runtime, and gives the runtime the
// application's services: console lines go to the log without secrets, script errors to the
// crash reporter's log, image views load through the web-image loader.
void registerHybridModules();
