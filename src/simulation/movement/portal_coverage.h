#pragma once
// The renderers' view of portals: the floor and ceiling portals that share a
// displacement, each subsector's coverage on the far side of its plane
// portal, and runs of adjacent linked line portals.

#include <cstdint>

#include "level/level_locals.h"
#include "simulation/movement/movement_math.h"

// Lives for one BuildPortalCoverage call.
class FCoverageBuilder
{
public:
	explicit FCoverageBuilder(subsector_t* target) : target(target) {}

	void CollectNode(void* node, const TArray<FCoverageVertex>& outline);

	subsector_t* target;
	TArray<int> collect;
	FCoverageVertex center = {};
};

// Run after FinalizePortals whenever a map was loaded or restored.
void InitPortalGroups(FLevelLocals* level);
void BuildPortalCoverage(FLevelLocals* level, FPortalCoverage* coverage, subsector_t* subsector, const DVector2& displacement);
inline uint32_t PortalDisplacementHash(const DVector2& displacement)
{
	return PortalDisplacementHash(displacement.X, displacement.Y);
}
