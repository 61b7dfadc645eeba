#pragma once
// An ordinary thing's picture standing towards the view: projected during
// the opaque walk, drawn column by column by the translucent pass.

#include <cstdint>

#include "render/software/visible_sprite.h"
#include "render/software/wall_coords.h"

class AActor;
struct FDynamicColormap;

namespace swrenderer
{

class RenderSprite : public VisibleSprite
{
public:
	// Projects the actor's picture at pos with the given scale and render
	// flags; pushes a record onto the thread's sprite list when any of it
	// may be seen. A shadow is the same picture as a half-translucent
	// stencil.
	static void Project(RenderThread* thread, AActor* thing, const TVector3<double>& pos, FSoftwareTexture* tex,
		const TVector2<double>& spriteScale, int renderflags, WaterFakeSide fakeside, F3DFloor* fakefloor,
		F3DFloor* fakeceiling, sector_t* current_sector, int lightlevel, bool foggy, FDynamicColormap* basecolormap,
		bool isSpriteShadow = false);

	void Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int minZ, int maxZ,
		Fake3DTranslucent clip3DFloor) override;

	FWallCoords coords;
	double drawScale = 0;
	uint32_t spriteTranslation = 0;
	uint32_t spriteFillColor = 0;
	// red << 16 | green << 8 | blue; 0 when no dynamic light touches it.
	uint32_t dynamicLightColor = 0;
};

}
