#pragma once
// The hook tables of the layers below that the file system fills: the
// utility library's lump source (LumpSourceHooks). Called once at start-up
// with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallFilesystemHooks();
