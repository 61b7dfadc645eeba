#pragma once
// The portal groups a box reaches through linked portals and the offsets
// between groups.

#include "level/level_locals.h"
#include "simulation/movement/blockmap_iterators.h"
#include "utility/vectors.h"

// Fills out with the groups other than startGroup that the box reaches;
// true when there were any.
bool CollectConnectedGroups(FLevelLocals* level, int startGroup, const TVector3<double>& position, double upperz,
	double checkradius, FPortalGroupArray& out);
// What to add to a position in group from to get it in group to.
DVector2 GroupOffset(const FLevelLocals* level, int from, int to);
