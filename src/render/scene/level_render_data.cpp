#include "render/scene/level_render_data.h"

#include "level/level_locals.h"
#include "level/interpolation_path.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/flat_vertex_builder.h"
#include "render/scene/level_aabb_tree.h"
#include "render/scene/level_mesh.h"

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
