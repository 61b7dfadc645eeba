#include "render/scene/sprite.h"

#include "level/mapload/map_records.h"
#include "render/scene/scene_call_log.h"
#include "world/actor.h"

void HWSprite::Process(HWDrawInfo*, AActor* thing, sector_t* sector, area_t, int, bool)
{
	LogSceneCall(ESceneCall::Sprite, thing->subsector != nullptr ? thing->subsector->subsectornum : -1, sector, nullptr);
}

void HWSprite::ProcessParticle(HWDrawInfo*, particle_t*, sector_t* sector, DVisualThinker*)
{
	LogSceneCall(ESceneCall::Particle, -1, sector, nullptr);
}

void HWSprite::CreateVertices(HWDrawInfo*)
{
	// Nothing reaches the sprite lists before Process fills them.
}

void HWSprite::DrawSprite(HWDrawInfo*, FRenderState&, bool)
{
	// Nothing reaches the sprite lists before Process fills them.
}
