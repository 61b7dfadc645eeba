#pragma once
// The hook tables of the layers below that the game flow fills at start-up:
// the world's (WorldHooks: hub travel, restarts, kill messages), the specials' conversations (ConversationHooks), the map
// scripts' slideshows (ACSPresentationHooks), the menus' calls
// (MenuGameCalls), KEYCONF's (KeyConfHooks), the exec files' data-file adder
// (SetDataFileAdder), a shut lock's message (KeyLockFeedback), the players'
// translation inputs (playerTranslationHooks), the system's callbacks
// (SystemHooks, with the VM's sprite names), the music's name lookup
// (S_SetMusicCallbacks) and the network's tic hooks (NetGameHooks). The
// console's handlers of user and server settings (C_InstallHandlers) wait
// for the game's start (GameMain; tests/game/hook_tables.h says why).
// Called once at start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallGameFlowHooks();

// Its part in the file of the translation inputs.
void FillPlayerTranslationHooks();
