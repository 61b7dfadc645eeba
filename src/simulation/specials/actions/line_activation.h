#pragma once
// When a line's special runs: the activation test of crossing, using,
// pushing and hitting lines, and the activation that runs the special.

#include "level/mapload/map_records.h"
#include "utility/vectors.h"

class AActor;
struct line_t;

// Whether the actor may activate the line's special from the side (0
// front, 1 back) in this way; no effects.
bool P_TestActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3* pos = nullptr);
// Runs the line's special when the test passes and no event handler or
// lock refuses; true when it was allowed to run, whatever it did.
bool P_ActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3* pos = nullptr);
// The activation of a player's predicted movement: teleport lines only.
bool P_PredictLine(line_t* line, AActor* actor, int side, int activationType);
// Whether the user is within reach of the switch of the line's side in
// height (always, unless the line asks for the check).
bool P_CheckSwitchRange(AActor* user, line_t* line, int side, const DVector3* pos = nullptr);
