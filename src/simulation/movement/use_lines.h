#pragma once
// Using lines and talking to the actor a player faces.

#include "level/mapload/map_records.h"
#include "utility/vectors.h"

class AActor;
struct player_t;

// Starts a dialogue with the actor the player's pawn faces; false when none
// starts.
bool P_TalkFacing(AActor* player);
// Uses what the player's pawn faces within its use range: a usable line
// special or actor, else the sector's use actions; a use that meets a wall
// makes the player grunt.
void P_UseLines(player_t* player);
// Walks from start to end answering the use; true when something answered
// or a wall stopped it. foundline: an open two-sided line was passed.
bool P_UseTraverse(AActor* user, const DVector2& start, const DVector2& end, bool& foundline);
// Whether a wall or a step blocks the way from start to end.
bool P_NoWayTraverse(AActor* user, const DVector2& start, const DVector2& end);
