#pragma once
// The level document: the running level's state as differences against the
// map as loaded, for savegames and hub snapshots (FLevelLocals::Serialize,
// SnapshotLevel and UnSnapshotLevel; the players', sounds' and subsectors'
// parts are written by their owners).

#include "level/map_serialization.h"
#include "level/drawn_subsectors.h"
#include "session/session_state.h"

class FSerializer;
class FString;
struct FLevelLocals;

constexpr int CurrentSaveVersion = 4560;


// The impact decals of the level's decal list, which is where the level's
// own counter of them is checked against.
int CountImpactDecals(FLevelLocals* level);

// Why the players of a level document opened for reading cannot be
// restored, or empty when they can: "Invalid object reference for '<key>'"
// names the first reference of a player's record that names no object of its
// field's class (a body that is no player pawn, or none). Read from the
// document's class names alone, before anything is restored, so that a
// refused savegame leaves the running game as it was.
FString CheckStoredPlayers(FSerializer& arc);
