#pragma once
// The hook tables of the layers below that the world data fills: the class
// registry's release of class data (ReleaseClassDataHook). Called once at
// start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallWorldDataHooks();
