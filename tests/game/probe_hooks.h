#pragma once
// The probe's hook fills, first thing in its main: the program's own
// sequence for the folders it links, which in velmor_probe its start-up
// check then looks at (hook_check.cpp) and in the headless program, which
// links fewer folders, is all it does (tests/cross/headless_platform.cpp).

void InstallProbeHooks();
