#include "render/scene/portal.h"

#include "render/scene/scene_call_log.h"

FPortalSceneState portalState;

void FPortalSceneState::BeginScene()
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_BeginScene, nullptr, nullptr);
}

void FPortalSceneState::StartFrame()
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_StartFrame, nullptr, nullptr);
}

void FPortalSceneState::EndFrame(HWDrawInfo*, FRenderState&)
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_EndFrame, nullptr, nullptr);
}

void FPortalSceneState::RenderFirstSkyPortal(int, HWDrawInfo*, FRenderState&)
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_FirstSkyPortal, nullptr, nullptr);
}
