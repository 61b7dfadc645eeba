#include "render/scene/sprite.h"

#include "render/scene/scene_call_log.h"

void HWSprite::ProcessParticle(HWDrawInfo*, particle_t*, sector_t* sector, DVisualThinker*)
{
	// The level keeps no particles or visual thinkers yet (the traversal
	// finds none), so nothing reaches the draw lists from here; the call
	// only records itself.
	LogSceneCall(ESceneCall::Particle, -1, sector, nullptr);
}
