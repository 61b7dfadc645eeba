#pragma once
// The hook tables of the layers below that the 2D drawer fills: the
// terminal printer's colours (TerminalColors), the texture layer's way to
// the screen (TextureBackendHooks, CreateMaterialHook) and the script
// runtime's font values (ScriptResourceHooks). Called once at start-up with
// the other folders' installers, in layer order (main/program_hooks.cpp, or
// a test program's set-up).

void InstallDraw2DHooks();
