#pragma once
// The hook tables of the layers below that the presentation fills at
// start-up: the console's display (ConsoleDisplay) and notify lines
// (C_SetNotifyBuffer), the cutscenes' console (CutsceneConsoleCalls), the
// reverb editor's messages (ReverbMenus) and the textures' question whether a
// localised picture may show (OkForLocalization). Called once at start-up
// with the other folders' installers, in layer order (main/program_hooks.cpp,
// or a test program's set-up).

void InstallUIHooks();
