#pragma once
// The random generator of the states' random durations ("StateTics"): the
// actors entering states, the first state of a new actor, the weapon layers,
// the patched states and the intermission's actors all draw from the one
// sequence, so demos stay in step.

#include "utility/random.h"

extern FRandom pr_statetics;
