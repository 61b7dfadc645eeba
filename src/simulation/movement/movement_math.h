#pragma once
// The arithmetic of portals that must give the same bits on every machine a
// game runs on (players in one game each compute it): translations through
// line portals, their rotation, the displacement of a linked pair, the clip
// test of the portal renderers and the coverage of a moved outline in the
// BSP. It works on plain numbers and includes nothing but the C++ library and
// the utility maths, so tests/simulation/golden can build it alone for
// another architecture and compare the results with this machine's.

#include <cstdint>

#include "utility/tarray.h"

// A point closer to a trace line than this counts as on its front side.
constexpr double SideEpsilon = 1. / 65536;

// The turn a teleporting line portal applies, in degrees and as the sine and
// cosine of that angle.
struct FPortalRotation
{
	double angleDiff;
	double sinRot;
	double cosRot;
};

// The direction of a line delta in degrees.
double PortalLineAngle(double dx, double dy);
// The same direction as a 32-bit binary angle, which is how two lines are
// compared for being parallel.
uint32_t PortalLineBAM(double dx, double dy);
// The turn from the origin line's direction to the destination's, plus the
// half turn that leaves through the destination's front.
FPortalRotation PortalRotation(double originDX, double originDY, double destinationDX, double destinationDY);
// The offset a linked pair carries positions by: destination v2 - origin v1.
void LinkedPortalDisplacement(double originX1, double originY1, double destinationX2, double destinationY2,
	double& displacementX, double& displacementY);

// A position relative to the origin's v1, rotated and placed at the
// destination's v2.
void PortalTranslatePoint(double& x, double& y, double originX1, double originY1, double destinationX2,
	double destinationY2, const FPortalRotation& rotation);
void PortalRotateVector(double& vx, double& vy, const FPortalRotation& rotation);
// The angle turned by angleDiff and wrapped into [0, 360) through the 32-bit
// binary angle.
double PortalTranslateDegrees(double degrees, double angleDiff);

// A sector plane in the form of secplane_t.
struct FPortalPlane
{
	double normalX, normalY;
	double d;
	double negiC;

	double HeightAt(double x, double y) const;
};
// z moved from the origin plane's height at the origin's v1 to the
// destination plane's height at the destination's v2.
double PortalTranslateHeight(double z, const FPortalPlane& from, double originX1, double originY1,
	const FPortalPlane& to, double destinationX2, double destinationY2);

// A line as the portal clip test reads it: both ends and the stored delta.
struct FPortalClipLine
{
	double x1, y1, x2, y2;
	double dx, dy;
};
// -1, 0 or 1; within SideEpsilon of the line counts as on it.
int PortalClipSide(double x, double y, const FPortalClipLine& line);
// Whether the renderer looking from the view point through portal may see line.
bool PortalClipLine(const FPortalClipLine& line, const FPortalClipLine& portal, double viewX, double viewY);

// The bucket of a displacement in the grouping table: the 16.16 forms mixed
// as y * 256 + (x >> 8), in 64-bit unsigned arithmetic so that large
// displacements wrap instead of overflowing.
uint32_t PortalDisplacementHash(double x, double y);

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

// A BSP partition in node_t's form: 16.16 start and delta, length in units.
struct FCoveragePartition
{
	int x, y, dx, dy;
	float len;
};

// A vertex of a subsector's outline moved by the displacement.
FCoverageVertex CoverageOutlineVertex(double x, double y, double displacementX, double displacementY);
// The outline's average vertex, rounded to nearest (ties to even).
FCoverageVertex CoverageOutlineCenter(const TArray<FCoverageVertex>& outline);
// Sorts the outline's edges to the partition's sides, cutting those that
// cross it, into lists[0] (front) and lists[1] (back); an edge lying on the
// partition goes with the centre.
void SplitCoverageOutline(const FCoveragePartition& partition, const FCoverageVertex& center,
	const TArray<FCoverageVertex>& outline, TArray<FCoverageEdge> (&lists)[2]);
// The closed outline that a list of edges from SplitCoverageOutline traces.
void CoverageOutlineFromEdges(TArray<FCoverageVertex>& outline, const TArray<FCoverageEdge>& edges);

// Collects the leaves of a BSP that the outline reaches, descending into one
// child only while the outline lies on one side. Node is any record with
// node_t's partition fields and children (a child with its lowest bit set is
// a leaf); leafIndex gives a leaf's number from its untagged pointer.
template<class Node, class LeafIndex>
void CollectCoverage(void* node, const TArray<FCoverageVertex>& outline, const FCoverageVertex& center,
	const LeafIndex& leafIndex, TArray<int>& collect)
{
	// Shared by every level of the walk; each node copies its results out
	// before going deeper.
	static TArray<FCoverageEdge> lists[2];
	for (;;)
	{
		if (uintptr_t(node) & 1)
		{
			collect.Push(leafIndex(reinterpret_cast<void*>(uintptr_t(node) & ~uintptr_t(1))));
			return;
		}
		const Node* bsp = static_cast<const Node*>(node);
		SplitCoverageOutline({ bsp->x, bsp->y, bsp->dx, bsp->dy, bsp->len }, center, outline, lists);
		if (lists[1].Size() == 0)
		{
			node = bsp->children[0];
			continue;
		}
		if (lists[0].Size() == 0)
		{
			node = bsp->children[1];
			continue;
		}
		TArray<FCoverageVertex> front, back;
		CoverageOutlineFromEdges(front, lists[0]);
		CoverageOutlineFromEdges(back, lists[1]);
		CollectCoverage<Node>(bsp->children[0], front, center, leafIndex, collect);
		CollectCoverage<Node>(bsp->children[1], back, center, leafIndex, collect);
		return;
	}
}
