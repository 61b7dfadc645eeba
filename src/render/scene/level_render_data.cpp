#include "render/scene/level_render_data.h"

#include "level/level_locals.h"
#include "level/interpolation_path.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/flat_vertex_builder.h"
#include "render/scene/level_aabb_tree.h"
#include "render/scene/level_mesh.h"

// Each section's boundary has one edge per line side of its sector,
// partnered with the edge across the line.
void CreateSections(FLevelLocals* level)
{
	const unsigned count = level->sectors.Size();
	level->sections.Reset();
	level->sections.Resize(count);
	level->firstSectionOfSector.Resize(count);
	level->sectionCountOfSector.Resize(count);
	for (unsigned i = 0; i < count; i++)
	{
		FSection& section = level->sections[i];
		section.sector = &level->sectors[i];
		section.Index = int(i);
		level->firstSectionOfSector[i] = int(i);
		level->sectionCountOfSector[i] = 1;
	}
	for (subsector_t& sub : level->subsectors)
	{
		if (sub.sector == nullptr) continue;
		FSection& section = level->sections[unsigned(sub.sector->sectornum)];
		section.subsectors.Push(&sub);
		sub.section = &section;
	}
	for (line_t& line : level->lines)
	{
		for (int side = 0; side < 2; side++)
		{
			sector_t* sector = side == 0 ? line.frontsector : line.backsector;
			if (sector == nullptr || line.sidedef[side] == nullptr) continue;
			FSectionLine edge;
			edge.line = &line;
			edge.side = line.sidedef[side];
			level->sections[unsigned(sector->sectornum)].segments.Push(edge);
		}
	}
	// The edges are all in place now, so pointers to them stay valid.
	for (FSection& section : level->sections)
	{
		for (FSectionLine& edge : section.segments)
		{
			line_t* line = edge.line;
			const int otherSide = edge.side == line->sidedef[0] ? 1 : 0;
			sector_t* other = otherSide == 0 ? line->frontsector : line->backsector;
			if (other == nullptr || line->sidedef[otherSide] == nullptr) continue;
			FSection& across = level->sections[unsigned(other->sectornum)];
			for (FSectionLine& candidate : across.segments)
			{
				if (candidate.line == line && candidate.side == line->sidedef[otherSide])
				{
					edge.partner = &candidate;
					edge.partnersection = &across;
					break;
				}
			}
		}
	}
}

// A device without GPU buffers (the dummy device before video starts, the
// software renderer) has no flat vertices to fill.
void CreateVBO(FLevelLocals* level)
{
	if (activeFrameBuffer == nullptr || activeFrameBuffer->flatVertices == nullptr) return;
	CreateVBO(activeFrameBuffer->flatVertices, level->sectors);
}

// The lightmaps: until the scene renderer draws them there is nothing to
// prepare.
void InitLightmap(uint32_t, uint32_t, const TArray<uint16_t>&)
{
}

void CreateLevelAABBTree(FLevelLocals* level)
{
	DeleteLevelAABBTree(level);
	level->aabbTree = new DoomLevelAABBTree(level);
}

void DeleteLevelAABBTree(FLevelLocals* level)
{
	// The shadow map holds the tree it uploaded; a new level's tree may get
	// the same address, so the pointer goes as well.
	if (activeFrameBuffer != nullptr && activeFrameBuffer->shadowMap != nullptr &&
		activeFrameBuffer->shadowMap->aabbTree == level->aabbTree)
	{
		activeFrameBuffer->shadowMap->aabbTree = nullptr;
	}
	delete level->aabbTree;
	level->aabbTree = nullptr;
}

void CreateLevelMesh(FLevelLocals* level)
{
	DeleteLevelMesh(level);
	level->levelMesh = new DoomLevelMesh(*level);
}

void DeleteLevelMesh(FLevelLocals* level)
{
	delete level->levelMesh;
	level->levelMesh = nullptr;
}

namespace
{
struct FillHooks
{
	FillHooks()
	{
		LevelRenderDataHooks.FreeLevelRenderData = [](FLevelLocals* level) {
			DeleteLevelMesh(level);
			DeleteLevelAABBTree(level);
		};
	}
} fillHooks;
}
