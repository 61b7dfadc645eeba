#pragma once
// Turning a level name into a running level, freeing a level's map data, and
// the play code's start-up and shut-down.

#include <cstdint>

#include "utility/tarray.h"

class PClass;
struct FLevelLocals;

// Frees the previous map, loads the level's MapName and places the players
// at the start spots of the position number. Raises a recoverable error
// when the map cannot be opened; the level is empty then.
void P_SetupLevel(FLevelLocals* level, int position, bool newGame);
void P_FreeLevelData(bool fullgc = true);
// Steps of the set-up after the map is loaded: in a map with deathmatch
// starts every player's pawn that is not friendly moves to one; with the
// option, monsters standing in a damaging exit sector leave the totals.
void P_RespawnAtDeathmatchStarts(FLevelLocals* level);
void P_UncountEndSectorMonsters(FLevelLocals* level);
void P_Init();
void P_Shutdown();

// The hit list of the textures the level shows, one weight byte per texture
// id (the renderers precache by it), and the actor classes to keep.
TArray<uint8_t> P_PrecacheHits(FLevelLocals* level, TArray<PClass*>& classes);
