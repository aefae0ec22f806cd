#pragma once

// Registers every screen built from a name, once at start-up: the shell's own ("Home"'s tab bar,
// "LaunchLoading") and those of each feature folder. Static libraries drop objects that nothing
// refers to, so this list is what keeps them in the program.
void registerApplicationScenes();
