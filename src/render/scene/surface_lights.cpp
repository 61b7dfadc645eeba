#include "render/scene/surface_lights.h"

#include "draw2d/frame_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/unbuilt_scene_calls.h"

thread_local FDynLightData lightdata;

bool GetLight(FDynLightData& data, int group, const float* plane, FDynamicLight* light, bool checkSide)
{
	LogUnbuiltSceneCall("GetLight", -1, group);
	return false;
}

int UploadSurfaceLights(FDynLightData& data)
{
	if (activeFrameBuffer == nullptr || activeFrameBuffer->lights == nullptr) return -1;
	return activeFrameBuffer->lights->UploadLights(data);
}
