#pragma once
// The shadow-blocker ray of monster aim: an actor flagged to block the view
// between a shooter and its target spoils the aim as a shadowy target does.

#include "utility/vectors.h"

class AActor;

// Traces from start toward target (along the vector from the shooter to the
// target, in the shooter's portal group, for its length) or, without a
// target, along the shooter's angle and pitch for 65536 units, and returns
// the first SHADOWBLOCK actor on the way, writing its penalty factor into
// penaltyFactor; null when there is none, penaltyFactor untouched.
AActor* TraceForShadowBlocker(AActor* shooter, AActor* target, double& penaltyFactor, const TVector3<double>& start);
