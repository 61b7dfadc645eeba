#pragma once
// The map scripts' variables that outlive a level: world variables, kept
// across the levels of a hub, and global variables, kept for the whole game,
// each as plain values and as sparse arrays. Their values may be ids of the
// string pool, so the pool's collection marks them. Clearing them
// (P_ClearACSVars) is one of the ways into the scripts the level declares.

#include <cstdint>

#include "level/script_starts.h"
#include "simulation/mapscripts/acs/string_pool.h"

class FSerializer;

constexpr int NUM_WORLDVARS = 256;
constexpr int NUM_GLOBALVARS = 64;

extern int32_t WorldVariables[NUM_WORLDVARS];
extern int32_t GlobalVariables[NUM_GLOBALVARS];
// Reading an element that was never written creates it with 0.
extern FWorldGlobalArray WorldArrays[NUM_WORLDVARS];
extern FWorldGlobalArray GlobalArrays[NUM_GLOBALVARS];

// Into the serializer's current object: "acsworldvars", "acsglobalvars",
// "acsworldarrays", "acsglobalarrays" (each only when not empty) and the
// string pool as "acsglobalstrings".
void P_WriteACSVars(FSerializer& arc);
void P_ReadACSVars(FSerializer& arc);
void P_MarkWorldVarStrings();
void P_MarkGlobalVarStrings();
