#pragma once
// Loads a map of freedoom2.wad for a benchmark, with the user's settings
// kept out of the way.

#include <benchmark/benchmark.h>

#include <vector>

#include "level/mapload/map_records.h"

struct FLevelLocals;

enum class EBenchMapData
{
	// The WAD and the engine archive's compatibility list: enough to walk
	// and collide in.
	CompatibilityOnly,
	// The engine archive's whole folder first, so that its line translator
	// flags the lines (noise and sound need two-sided lines).
	EngineFolder,
};

// The process-wide level holding mapName, or null when the game data is
// missing (the benchmark is then skipped with a message).
FLevelLocals* LoadFreedoomMap(benchmark::State& state, const char* mapName, EBenchMapData data);

// Player 1's start (thing type 1) of a binary-format map, read from the
// THINGS lump after the map marker; false when there is none.
bool PlayerOneStart(const char* mapName, double& x, double& y);

// Spots every 48 units over the map's bounding box whose sector leaves room
// for an actor of 56 units to stand.
std::vector<DVector2> RoomySpots(FLevelLocals& level);
