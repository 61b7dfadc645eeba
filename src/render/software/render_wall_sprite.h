#pragma once
// An actor drawn as a wall sprite: its picture standing upright along the
// actor's facing, projected like a short wall and drawn by the translucent
// pass.

#include <cstdint>

#include "render/software/visible_sprite.h"
#include "render/software/wall_coords.h"
#include "utility/vectors.h"

class AActor;

namespace swrenderer
{

class RenderWallSprite : public VisibleSprite
{
public:
	static void Project(RenderThread* thread, AActor* thing, const TVector3<double>& pos, FSoftwareTexture* picture,
		const TVector2<double>& scale, int renderflags, int lightlevel, bool foggy, FDynamicColormap* basecolormap);

	bool IsWallSpriteKind() const override { return true; }
	void Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int minZ, int maxZ,
		Fake3DTranslucent clip3DFloor) override;

	FWallCoords coords;
	uint32_t spriteTranslation = 0;
	uint32_t spriteFillColor = 0;
};

}
