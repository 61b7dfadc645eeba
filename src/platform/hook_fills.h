#pragma once
// The hook tables of the layers below that the platform fills: the start of
// video the drawing layer calls (VideoStartup). Called once at start-up with
// the other folders' installers, in layer order (main/program_hooks.cpp, or a
// test program's set-up).

void InstallPlatformHooks();
