#pragma once
// Portal groups: the areas that linked portals join, the offsets between
// them, the per-cell index of portal lines, which groups a box reaches, and
// where a move through portals ends. The work is done by FLevelLocals'
// portal members (portal_groups.cpp).

#include "level/level_locals.h"
#include "simulation/movement/blockmap_iterators.h"
#include "utility/vectors.h"

// Interactive portals can be arranged so that every crossing lands on
// another portal line that the rest of the move crosses again; a move stops
// after this many crossings.
constexpr int MaxPortalCrossings = 64;
// The offset table grows with the square of the group count and its closure
// with the cube; a map asking for more groups loses its linked portals.
constexpr int MaxPortalGroups = 1024;

// Fills out with the groups other than startGroup that the box reaches;
// true when there were any.
inline bool CollectConnectedGroups(FLevelLocals* level, int startGroup, const TVector3<double>& position, double upperz,
	double checkradius, FPortalGroupArray& out)
{
	return level->CollectConnectedGroups(startGroup, position, upperz, checkradius, out);
}

// What to add to a position in group from to get it in group to.
inline DVector2 GroupOffset(const FLevelLocals* level, int from, int to)
{
	return level->Displacement(from, to);
}
