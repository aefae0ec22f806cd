#pragma once

// Registers the hybrid screens: the web page screen of "Common" and, by class name, the message
// list and the activity reminders.
void registerHybridScenes();
