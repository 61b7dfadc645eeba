#include "render/scene/draw_info.h"
#include "render/scene/scene_call_log.h"

// The console player's weapon layers. Until the weapon sprite pass exists
// nothing is prepared, so the view draws no weapon; each step records that
// it ran.

void HWDrawInfo::PreparePlayerSprites(sector_t* viewSector, area_t)
{
	hudSprites.Clear();
	LogSceneCall(ESceneCall::PlayerSprites, 0, viewSector, nullptr);
}

void HWDrawInfo::DrawPlayerSprites(bool hudModelStep, FRenderState&)
{
	LogSceneCall(ESceneCall::PlayerSprites, hudModelStep ? 2 : 1, nullptr, nullptr);
}
