#include "render/scene/hook_fills.h"

#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/scene/level_aabb_tree.h"
#include "render/scene/level_render_data.h"
#include "render/scene/shadow_map.h"
#include "render/scene/view_setup.h"
#include "simulation/actors/natives/native_services.h"

namespace
{

// The post-processing shadow-map pass sizes its walk by the tree of the
// active device's shadow map; a device without one (a run that draws nothing)
// gives none.
int ShadowMapNodeCount()
{
	if (activeFrameBuffer == nullptr || activeFrameBuffer->shadowMap == nullptr ||
		activeFrameBuffer->shadowMap->aabbTree == nullptr)
	{
		return 0;
	}
	return int(activeFrameBuffer->shadowMap->aabbTree->nodes.Size());
}

}

void InstallSceneHooks()
{
	LevelRenderDataHooks.FreeLevelRenderData = [](FLevelLocals* level) {
		DeleteLevelMesh(level);
		DeleteLevelAABBTree(level);
	};
	// A new camera must not be interpolated from where the previous one
	// looked.
	ActorNativeServices.ClearPastViewer = R_ClearPastViewer;
	PPShadowMapNodeCount = &ShadowMapNodeCount;
}
