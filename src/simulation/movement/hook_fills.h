#pragma once
// The hook tables of the layers below that movement fills: the levels'
// thinker lists and their passes around each tic (ThinkerLevelHooks). Called
// once at start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallMovementHooks();
