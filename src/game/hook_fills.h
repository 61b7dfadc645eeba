#pragma once
// The hook tables of the layers below that the game flow fills at start-up:
// the world's (WorldHooks: the map set-up, hub travel, restarts, kill
// messages), the specials' conversations (ConversationHooks), the map
// scripts' slideshows (ACSPresentationHooks), the menus' calls
// (MenuGameCalls), KEYCONF's (KeyConfHooks), the exec files' data-file adder
// (SetDataFileAdder), a shut lock's message (KeyLockFeedback) and the
// players' translation inputs (playerTranslationHooks). The console and
// system callbacks follow when GameMain begins, the music callbacks before
// S_Init and the network's tic hooks when the main loop starts. Called once at
// start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallGameFlowHooks();

// Its part in the file of the translation inputs.
void FillPlayerTranslationHooks();
