#pragma once
// Using lines and talking to the actor a player faces.

#include "level/mapload/map_records.h"
#include "utility/vectors.h"

class AActor;
class FPathTraverse;
struct FLineOpening;
struct intercept_t;
struct player_t;

// Uses what the player's pawn faces within its use range: a usable line
// special or actor, else the sector's use actions; a use that meets a wall
// makes the player grunt.
void P_UseLines(player_t* player);
// Walks from start to end answering the use; true when something answered
// or a wall stopped it. foundline: an open two-sided line was passed.
bool P_UseTraverse(AActor* user, const DVector2& start, const DVector2& end, bool& foundline);
// Whether a wall or a step blocks the way from start to end.
bool P_NoWayTraverse(AActor* user, const DVector2& start, const DVector2& end);

// What the use walk and the puzzle-item walk share: the pawn's reach (its
// class's "UseRange", else 64), the side of the line a point is on by the
// line's own side test, the point of an intercept on the walk, and the
// height of the opening there (0 for lines that block uses).
double UseRangeOf(AActor* pawn);
int UseLineSide(const DVector2& point, const line_t* line);
DVector2 UseInterceptPoint(const FPathTraverse& it, const intercept_t* in);
double UseOpeningRange(const line_t* line, const DVector2& point, FLineOpening* opening = nullptr);
