#pragma once
// The hook table of the layers below that the definitions fill at start-up:
// the game's part of the common compiler (GameHooks: state labels, state
// pointers, line specials, actor defaults and the game's `new`), set before
// any script is parsed. Called once at start-up with the other folders'
// installers, in layer order (main/program_hooks.cpp, or a test program's
// set-up).

void InstallFrontendHooks();
