#pragma once
// The hook tables of the layers below that the natives fill: the map
// scripts' entry into the script library (ACSScriptLibrary) and the release
// of the script services when the class registry shuts down
// (ReleaseServicesHook). Called once at start-up with the other folders'
// installers, in layer order (main/program_hooks.cpp, or a test program's
// set-up).

void InstallNativeHooks();
