#pragma once
// The map scripts' variables that outlive a level: world variables, kept
// across the levels of a hub, and global variables, kept for the whole game.
// Savegames carry both under "scriptvars".

#include <cstdint>

#include "utility/tarray.h"

class FSerializer;

constexpr int NUM_WORLDVARS = 256;
constexpr int NUM_GLOBALVARS = 64;

extern int32_t ACS_WorldVars[NUM_WORLDVARS];
extern int32_t ACS_GlobalVars[NUM_GLOBALVARS];

// The global arrays: sparse, keyed by element number; reading an element
// that was never written creates it with 0.
using FWorldGlobalArray = TMap<int32_t, int32_t>;
extern FWorldGlobalArray ACS_GlobalArrays[NUM_GLOBALVARS];

// Clears the world variables, and the global ones too when asked.
void P_ClearACSVars(bool alsoGlobal);
void P_WriteACSVars(FSerializer& arc);
// A stored list longer than the table is read up to the table's end; a
// shorter one leaves the rest cleared.
void P_ReadACSVars(FSerializer& arc);
