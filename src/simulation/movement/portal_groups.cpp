// Portal group collection until linked portals are set up: every level is
// one group, so a box reaches no other and no group is displaced.

#include "simulation/movement/portal_groups.h"

bool CollectConnectedGroups(FLevelLocals*, int, const TVector3<double>&, double, double, FPortalGroupArray& out)
{
	out.inited = true;
	return false;
}

DVector2 GroupOffset(const FLevelLocals*, int, int)
{
	return {};
}
