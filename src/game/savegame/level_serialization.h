#pragma once
// The level document: the running level's state as differences against the
// map as loaded, for savegames and hub snapshots (FLevelLocals::Serialize and
// its companions, declared with FLevelLocals).

#include "game/savegame/map_serialization.h"

struct FLevelLocals;

// The savegame version of the document being written (always
// CurrentSaveVersion) or read (the version the savegame archive reports).
extern int SaveVersion;
constexpr int CurrentSaveVersion = 4560;

// The automap's "drawn" flag of a subsector (the line flag of a line the
// automap already shows is ML_MAPPED).
constexpr uint16_t SSECMF_DRAWN = 0x2;

// The impact decals of the level's decal list, which is where the level's
// own counter of them is checked against.
int CountImpactDecals(FLevelLocals* level);
