#include "render/scene/draw_info.h"
#include "render/scene/scene_call_log.h"
#include "level/mapload/map_records.h"

// The render hacks fill what a map leaves out: missing upper and lower
// textures, open subsectors that need a plane from their neighbours. Until
// the wall and flat processing that find these cases exists, nothing is
// ever requested, so each step only records that it ran.

void HWDrawInfo::HandleMissingTextures(area_t)
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_MissingTextures, nullptr, nullptr);
}

void HWDrawInfo::HandleHackedSubsectors()
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_HackedSubsectors, nullptr, nullptr);
}

void HWDrawInfo::PrepareUnhandledMissingTextures()
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_UnhandledMissingTextures, nullptr, nullptr);
}

void HWDrawInfo::DispatchRenderHacks()
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_Dispatch, nullptr, nullptr);
}

void HWDrawInfo::AddHackedSubsector(subsector_t* sub)
{
	LogSceneCall(ESceneCall::HackedSubsector, sub->subsectornum, sub->sector, nullptr);
}
