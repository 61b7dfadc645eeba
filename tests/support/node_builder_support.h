#pragma once
// Shared by the node builder tests and benchmark: building a loaded level's
// nodes from its lines and sides, and the checks every built BSP must pass.

#include <cmath>
#include <memory>
#include <string>

#include "level/level_locals.h"
#include "level/nodes/node_builder.h"

namespace nodetest
{

inline FNodeBuilder::FLevel DescribeLevel(FLevelLocals& level)
{
	for (line_t& line : level.lines) line.AdjustLine();
	FNodeBuilder::FLevel description;
	description.Verts = level.vertexes.Data();
	description.VertCount = int(level.vertexes.Size());
	description.SideList = level.sides.Data();
	description.SideCount = int(level.sides.Size());
	description.LineList = level.lines.Data();
	description.LineCount = int(level.lines.Size());
	description.FindMapBounds();
	return description;
}

// Builds GL nodes for the level and extracts them into it; the builder is
// returned for a look at its old vertex table.
inline std::unique_ptr<FNodeBuilder> BuildNodes(FLevelLocals& level, FNodeBuilder::FLevel& description,
	TArray<FNodeBuilder::FPolyStart> spots = {}, TArray<FNodeBuilder::FPolyStart> anchors = {})
{
	description = DescribeLevel(level);
	auto builder = std::make_unique<FNodeBuilder>(description, spots, anchors, true);
	builder->Extract(level);
	return builder;
}

inline bool IsSubsector(void* child)
{
	return (reinterpret_cast<uintptr_t>(child) & 1) != 0;
}

inline subsector_t* AsSubsector(void* child)
{
	return reinterpret_cast<subsector_t*>(reinterpret_cast<uint8_t*>(child) - 1);
}

// The subsector of the built BSP that holds the point, walking from the root
// (the last node).
inline subsector_t* LocateSubsector(FLevelLocals& level, double x, double y)
{
	if (level.nodes.Size() == 0) return &level.subsectors[0];
	void* child = &level.nodes.Last();
	while (!IsSubsector(child))
	{
		const node_t* node = static_cast<node_t*>(child);
		const double dx = node->dx / 65536., dy = node->dy / 65536.;
		const double nx = node->x / 65536., ny = node->y / 65536.;
		// Child 0 is in front (to the right of the partition's direction).
		const double cross = (y - ny) * dx - (x - nx) * dy;
		child = node->children[cross > 0 ? 1 : 0];
	}
	return AsSubsector(child);
}

// Every subsector is a closed loop; every seg with a side faces that side's
// sector; every side's segs cover its line. Returns a description of the
// first failure, or an empty text.
inline std::string CheckBuiltLevel(FLevelLocals& level)
{
	for (unsigned i = 0; i < level.subsectors.Size(); ++i)
	{
		const subsector_t& sub = level.subsectors[i];
		if (sub.numlines == 0) return "subsector " + std::to_string(i) + " has no segs";
		for (uint32_t j = 0; j < sub.numlines; ++j)
		{
			const seg_t& seg = sub.firstline[j];
			const seg_t& next = sub.firstline[(j + 1) % sub.numlines];
			if (seg.v2 != next.v1)
				return "subsector " + std::to_string(i) + " seg " + std::to_string(j) + " does not meet the next";
		}
	}
	TArray<double> covered;
	covered.Resize(level.sides.Size());
	for (double& length : covered) length = 0;
	for (const seg_t& seg : level.segs)
	{
		if (seg.sidedef == nullptr) continue;
		if (seg.frontsector != seg.sidedef->sector)
			return "seg " + std::to_string(&seg - level.segs.Data()) + " does not face its side's sector";
		const double dx = seg.v2->fX() - seg.v1->fX(), dy = seg.v2->fY() - seg.v1->fY();
		covered[seg.sidedef - level.sides.Data()] += std::sqrt(dx * dx + dy * dy);
	}
	for (unsigned i = 0; i < level.sides.Size(); ++i)
	{
		const line_t* line = level.sides[i].linedef;
		if (line == nullptr) continue;
		const double dx = line->v2->fX() - line->v1->fX(), dy = line->v2->fY() - line->v1->fY();
		const double length = std::sqrt(dx * dx + dy * dy);
		if (covered[i] < length - 1)
			return "side " + std::to_string(i) + " covers " + std::to_string(covered[i]) + " of " + std::to_string(length);
	}
	return {};
}

}
