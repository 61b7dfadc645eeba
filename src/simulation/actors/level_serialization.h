#pragma once
// The level document: the running level's state as differences against the
// map as loaded, for savegames and hub snapshots (FLevelLocals::Serialize,
// SnapshotLevel and UnSnapshotLevel; the players', sounds' and subsectors'
// parts are written by their owners).

#include "level/map_serialization.h"
#include "level/drawn_subsectors.h"
#include "session/session_state.h"

struct FLevelLocals;

constexpr int CurrentSaveVersion = 4560;


// The impact decals of the level's decal list, which is where the level's
// own counter of them is checked against.
int CountImpactDecals(FLevelLocals* level);
