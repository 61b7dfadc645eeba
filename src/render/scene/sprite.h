#pragma once
// A thing or particle as the scene draws it. The traversal hands every
// visible thing and particle to it; the sprite pass turns them into draw
// items. Until that pass exists each call only records itself.

#include "render/scene/fake_flat.h"

class AActor;
class DVisualThinker;
class FRenderState;
struct FSpriteModelFrame;
struct HWDrawInfo;
struct particle_t;
struct sector_t;

class HWSprite
{
public:
	// throughPortal: 1 when the thing is seen through its sector's portal;
	// spriteShadow: the thing's shadow rather than the thing itself.
	void Process(HWDrawInfo* drawInfo, AActor* thing, sector_t* sector, area_t area, int throughPortal,
		bool spriteShadow = false);
	// thinker: the visual thinker the particle belongs to, null for a plain
	// particle.
	void ProcessParticle(HWDrawInfo* drawInfo, particle_t* particle, sector_t* sector, DVisualThinker* thinker);
	// Draws the finished item from a draw list; translucent: the translucent
	// pass.
	void DrawSprite(HWDrawInfo* drawInfo, FRenderState& state, bool translucent);

	// Non-null when the actor is drawn as a model or voxel.
	FSpriteModelFrame* modelFrame = nullptr;
	// Null for particles.
	AActor* actor = nullptr;
};
