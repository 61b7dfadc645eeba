#pragma once
// Line activation by actors. Until the activation rules exist every call is
// recorded and answers false, so callers can be followed.

#include "level/mapload/map_records.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class AActor;
struct line_t;

struct FLineActivation
{
	line_t* line;
	AActor* activator;
	int side;
	int activationType;
};
// The calls since the last clear, oldest first.
extern TArray<FLineActivation> LineActivations;
// Called after each recorded call when set, standing in for the special
// the line would run: tests make it act on the world.
extern void (*LineActivationEffect)(const FLineActivation& activation);

bool P_ActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3* pos = nullptr);

// The activation used while a player's movement is predicted; nothing runs
// ahead of the real tic until prediction can run line specials.
bool P_PredictLine(line_t* line, AActor* actor, int side, int activationType);
