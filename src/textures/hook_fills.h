#pragma once
// The hook tables of the layers below that the texture manager fills: the
// script runtime's texture values (ScriptResourceHooks). Called once at
// start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallTextureHooks();
