#pragma once
// DEFCVARS: the base game's own files may change the factory defaults of
// archived console variables. Read once at start-up, after the configuration
// and before the mods' variable definitions.

// Supported format versions of the lump.
constexpr int DefCVarsMinVersion = 219;
constexpr int DefCVarsVersion = 225;

void D_GrabCVarDefaults();
