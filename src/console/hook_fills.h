#pragma once
// The hook tables of the utility library that the console fills: the print
// sink (SetPrintSink), so that every program that links the console prints
// through it, and the render-style settings (RenderStyleHooks). Called once
// at start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallConsoleHooks();

// Its parts, one for each file that fills a table.
void FillPrintSink();
void FillRenderStyleHooks();
