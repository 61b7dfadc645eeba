#pragma once
// The program's hook fills (src/main/program_hooks.cpp) limited to the
// folders this program links, in the same order. Each program other than
// velmor gets its own definition, written by the build
// (velmor_hook_setup, cmake/VelmorHooks.cmake), and calls it before anything
// else: a GoogleTest program through tests/support/test_main.cpp.

void InstallLinkedHooks();
