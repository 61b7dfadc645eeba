#pragma once
// The specials' own functions that movement calls: whether a bot may use a
// line. They live in simulation/specials, of movement's own sub-layer, whose
// code includes movement's headers; so that the two folders do not include
// each other both ways, movement declares here the few it uses. The
// declarations repeat the specials' own without their default arguments,
// which may be given only once where both are seen.

#include "utility/vectors.h"

class AActor;
struct line_t;

// Whether the actor may activate the line from the side in that way; pos
// (null: the actor's own) is where the activation happens.
bool P_TestActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3* pos);
