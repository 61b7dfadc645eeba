#pragma once
// The renderers' view of portals: the floor and ceiling portals that share a
// displacement, each subsector's coverage on the far side of its plane
// portal, and runs of adjacent linked line portals.

#include <cstdint>

#include "level/level_locals.h"

// 16.16 fixed point.
struct FCoverageVertex
{
	int x, y;

	bool operator==(const FCoverageVertex& other) const { return x == other.x && y == other.y; }
};

struct FCoverageEdge
{
	FCoverageVertex start, end;
};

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
// The bucket of a displacement in the grouping table: the 16.16 forms mixed
// as y * 256 + (x >> 8), in 64-bit unsigned arithmetic so that large
// displacements wrap instead of overflowing.
uint32_t PortalDisplacementHash(const DVector2& displacement);
