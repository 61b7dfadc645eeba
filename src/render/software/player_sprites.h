#pragma once
// The camera player's weapon layers over the finished view: placed on the
// 320 × 200 weapon screen, lit by the view's sector, and either drawn at once
// with the software drawers or kept as records the 2D drawer draws after the
// view has been shown.

#include <cstdint>

#include "console/cvars.h"
#include "render/software/light_visibility.h"
#include "render/software/wall_segment.h"
#include "textures/palette.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "utility/tarray.h"

class AActor;
class DPSprite;
class FSoftwareTexture;
struct FDynamicColormap;
struct FSpecialColormap;

namespace swrenderer
{

class RenderThread;

// A weapon layer for the 2D drawer.
struct DeferredWeaponSprite
{
	FSoftwareTexture* picture = nullptr;
	double textureMid = 0;
	float yScale = 0;
	// 16.16 screen columns per texel.
	int32_t xScale = 0;
	float alpha = 0;
	FRenderStyle style = LegacyRenderStyles[STYLE_Normal];
	uint32_t translation = 0;
	uint32_t fillColor = 0;
	FDynamicColormap* baseColormap = nullptr;
	// The left column before the view's edge cut it.
	int leftColumn = 0;
	bool flip = false;
	FSpecialColormap* specialColormap = nullptr;
	PalEntry overlayColor = 0;
	PalEntry lightColor = 0xFFFFFFFF;
	uint8_t desaturation = 0;
};

// A weapon layer drawn at once with the software drawers.
class NoAccelPlayerSprite
{
public:
	void Render(RenderThread* thread);

	int16_t firstColumn = 0;
	int16_t endColumn = 0;
	double textureMid = 0;
	int32_t xScale = 0;
	float yScale = 0;
	FSoftwareTexture* picture = nullptr;
	// 16.16 texels per column; negative for a mirrored picture.
	int32_t xStep = 0;
	int32_t startPosition = 0;
	float alpha = 0;
	FRenderStyle style = LegacyRenderStyles[STYLE_Normal];
	uint32_t translation = 0;
	uint32_t fillColor = 0;
	ColormapLight light;
	uint16_t renderFlags = 0;
};

class RenderPlayerSprites
{
public:
	explicit RenderPlayerSprites(RenderThread* thread) : thread(thread) {}

	// The weapon pass of the current view, on the main render thread.
	void Render();
	// Draws the layers the pass deferred to the 2D drawer, then forgets them.
	void RenderRemaining();

	void RenderSprite(DPSprite* pspr, AActor* owner, float bobx, float boby, double wx, double wy, double ticfrac,
		int lightlevel, FDynamicColormap* basecolormap, bool foggy);

	RenderThread* thread;
	TArray<DeferredWeaponSprite> deferredSprites;
	TempSector scratchSector;
};

}

EXTERN_CVAR(Bool, r_noaccel)
