#pragma once
// What the application bridge fills at start-up: the platform's application
// (I_SetApplication) and, in the controls, where the overlay's and the game
// controllers' buttons go (SetOverlayInput, SetGameControllerInput) and what
// opens the settings over the running game (SetControlOptionsPresenter).
// Called last of the folders' installers (main/program_hooks.cpp, or a test
// program's set-up).

void InstallMainHooks();
