#pragma once
// The hook tables of the layers below that the presentation fills at
// start-up: the console's display (ConsoleDisplay) and the cutscenes' console
// (CutsceneConsoleCalls). The menus fill theirs when they start (M_Init) and
// the game its notify buffer (GameMain). Called once at start-up with the
// other folders' installers, in layer order (main/program_hooks.cpp, or a
// test program's set-up).

void InstallUIHooks();
