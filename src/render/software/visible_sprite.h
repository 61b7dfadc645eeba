#pragma once
// What the opaque walk leaves of every thing, particle, wall sprite and
// voxel that may be seen: one record per projection, from the thread's frame
// memory, sorted and drawn back to front by the translucent pass. Each kind
// derives from VisibleSprite and draws itself once the pass has clipped it
// against the walls in front, the portal lines and the 3D-floor slice.

#include <cstdint>

#include "render/software/draw_segment.h"
#include "render/software/light_visibility.h"
#include "render/software/opaque_pass.h"
#include "utility/render_style.h"
#include "utility/vectors.h"

class AActor;
class FSoftwareTexture;
struct F3DFloor;
struct FSection;
struct sector_t;

namespace swrenderer
{

class RenderThread;

// Render flags a sprite record keeps of its actor.
enum : uint16_t
{
	SpriteXFlip = 0x1,
	SpriteYFlip = 0x2,
	SpriteFullBright = 0x10,
};

class VisibleSprite
{
public:
	// Records live in frame memory and are dropped with it; no destructor
	// ever runs.
	virtual ~VisibleSprite() = default;

	virtual bool IsParticleKind() const { return false; }
	virtual bool IsVoxelKind() const { return false; }
	virtual bool IsWallSpriteKind() const { return false; }
	virtual bool IsModelKind() const { return false; }

	// Clips the sprite against the slice's heights, the walls in front of
	// it and the portal lines, picks its 3D-floor light and draws it.
	void Render(RenderThread* thread, Fake3DTranslucent clip3DFloor);

	// The kind's own drawing with the per-column clip rows the pass made
	// (the first row below the sprite's room and the first row of it, each
	// indexed by screen column) and, for voxels, the voxel rows [minZ, maxZ)
	// the 3D-floor slice leaves.
	virtual void Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int minZ, int maxZ,
		Fake3DTranslucent clip3DFloor) = 0;

	FSoftwareTexture* picture = nullptr;
	// Screen columns covered, end excluded, inside the portal window.
	int16_t firstColumn = 0;
	int16_t endColumn = 0;
	float bottomZ = 0;
	float topZ = 0;
	double floorClipTexels = 0;
	// The texture row at eye height.
	double textureMid = 0;
	float screenYScale = 0;
	sector_t* heightSector = nullptr;
	WaterFakeSide waterSide = WaterFakeSide::Center;
	F3DFloor* fake3DFloor = nullptr;
	F3DFloor* fake3DCeiling = nullptr;
	TVector3<float> worldPos = { 0, 0, 0 };
	sector_t* spriteSector = nullptr;
	FSection* spriteSection = nullptr;
	ColormapLight light;
	float alphaF = 0;
	FRenderStyle style = LegacyRenderStyles[STYLE_Normal];
	bool isFoggy = false;
	// SpriteXFlip, SpriteYFlip, SpriteFullBright; particles keep their
	// alpha (0..255) here.
	uint16_t spriteFlags = 0;
	float viewDepth = 0;
	float viewDeltaX = 0;
	float viewDeltaY = 0;
	// 1 / viewDepth: the sort key.
	float inverseDepth = 0;
	// The portal counter of the view that projected the sprite.
	int portalUniq = 0;

private:
	// Lowers the light to the 3D-floor band of the sprite's sector the
	// slice's top lies in.
	void Apply3DFloorLight(RenderThread* thread, Fake3DTranslucent clip3DFloor);
};

// Style flags 0x10 and 0x20 each invert the colormap; together they
// cancel.
inline bool InvertsColormap(FRenderStyle style)
{
	return ((style.flags & 0x10) != 0) != ((style.flags & 0x20) != 0);
}

// The row of height z at the sprite's depth.
int SpriteScreenRow(RenderThread* thread, double z, double scale);

// The height sector a thing's picture is drawn against: its sector's, null
// when it has none or ignores it. Whether the picture, from bottom to top
// at pos, lies wholly on the other side of that sector's planes than the
// view (fakeside), so it is not drawn.
bool HiddenByHeightSector(const AActor* thing, const TVector3<double>& pos, double top, double bottom,
	WaterFakeSide fakeside, sector_t*& heightSector);

}
