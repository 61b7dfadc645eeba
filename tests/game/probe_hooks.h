#pragma once
// The probe's hook fills, first thing in its main: the program's own
// sequence in velmor_probe, which its start-up check then looks at
// (hook_check.cpp); in the headless program, which links fewer folders, the
// sequence for the folders it links (tests/cross/headless_platform.cpp).

void InstallProbeHooks();
