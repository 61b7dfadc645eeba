#include "render/scene/level_render_data.h"

#include <cstdint>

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

// The device takes the texels to the GPU and releases the level's copy;
// a device without light maps (the software renderer) leaves it alone.
void InitLightmap(uint32_t textureSize, uint32_t textureCount, TArray<uint16_t>& texels)
{
	if (activeFrameBuffer == nullptr) return;
	// Sizes beyond an int come from a broken lump: the device refuses a
	// size of 0 with its message.
	const auto deviceSize = [](uint32_t value) { return value > uint32_t(INT32_MAX) ? 0 : int(value); };
	activeFrameBuffer->InitLightmap(deviceSize(textureSize), deviceSize(textureCount), texels);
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
