#pragma once
// The hook tables of the layers below that the map scripts fill at start-up:
// the release of the string locks hub snapshots hold (SnapshotsClearedHook)
// and the teardown of a level's modules (BehaviorContainerTeardown). Called
// once at start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallMapScriptHooks();
