#pragma once
// The program's one sequence of hook fills: every folder that fills hook
// tables of the layers below it has one installer, declared in its
// hook_fills.h, and this calls them in layer order, lowest first, before
// anything can call through a table. The program's entry (main.cpp) and the
// probe run it; a test program runs the same sequence limited to the folders
// it links (the set-up cmake/VelmorHooks.cmake writes from this file's
// calls).

void InstallProgramHooks();
