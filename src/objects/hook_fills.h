#pragma once
// The hook the object runtime fills in the console: the collector's marker
// list (FBaseCVar::SetCollectorMarkerHook), since the handlers of
// script-handled variables are collected objects the console has marked.
// Called once at start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallObjectHooks();
