#pragma once
// A particle of the level's pool as the software renderer draws it: a
// coloured square at its interpolated position, projected during the
// opaque walk and drawn by the translucent pass over the translucent walls
// behind it.

#include <cstdint>

#include "render/software/visible_sprite.h"

struct particle_t;
struct sector_t;

namespace swrenderer
{

class RenderParticle : public VisibleSprite
{
public:
	static void Project(RenderThread* thread, particle_t* particle, const sector_t* sector, int lightlevel,
		WaterFakeSide fakeside, bool foggy);

	bool IsParticleKind() const override { return true; }
	// Ignores the clip rows: a particle is only cut by portal lines.
	void Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int minZ, int maxZ,
		Fake3DTranslucent clip3DFloor) override;
	// Draws the translucent walls of the particle's view that lie behind
	// its middle column, so that it lands on top of them.
	void DrawMaskedSegsBehindParticle(RenderThread* thread, const Fake3DTranslucent& clip3DFloor);

	// 16.16 fixed screen pixels per world unit at the particle's depth.
	int32_t particleScale = 0;
	uint8_t colorIndex = 0;
	// First and last screen row, inclusive.
	int particleTop = 0;
	int particleBottom = 0;
};

}
