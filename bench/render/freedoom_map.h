#pragma once
// A map of freedoom2.wad as the level set-up loads it, for the scene
// benchmarks; the user's settings are kept out of the way.

#include "level/level_locals.h"

// Loaded once per process and kept: loading MAP12 takes longer than most
// measurements.
struct LoadedMap
{
	FLevelLocals level;
	bool loaded = false;
};

// The map, or null when freedoom2.wad is not installed; loaded is false for
// a map without nodes.
LoadedMap* LoadRenderBenchMap(const char* name);
