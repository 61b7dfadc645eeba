#pragma once
// How light fades with distance in a software-rendered view: the fade
// factors of walls, flats and slopes (one set per render thread), the fixed
// light or colormap of the current camera, and the colormap and shade row a
// surface is drawn with.

#include <cstdint>

#include "console/cvars.h"

EXTERN_CVAR(Bool, r_fullbrightignoresectorcolor)

class AActor;
class DCanvas;
struct FDynamicColormap;
struct FRenderViewpoint;
struct FSWColormap;
struct FSpecialColormap;

namespace swrenderer
{

class RenderThread;
class RenderViewport;

class LightVisibility
{
public:
	// Clamps the visibility and derives the factors for the viewport's
	// projection; a viewport without a projection yet keeps the old factors.
	void SetVisibility(RenderViewport* viewport, double visibility, bool noLightFade);

	// A light level (0..255) as a 16.16 colormap row before distance fading.
	static int32_t LightLevelToShadeImpl(RenderViewport* viewport, int lightLevel, bool foggy);

	// The fade factor of walls and sprites, of flat planes and of sloped
	// planes: none on a level without light fading, unless fogged.
	double WallGlobVis(bool foggy) const { return (noLightFade && !foggy) ? 0.0 : wallVisibility; }
	double FlatPlaneGlobVis(bool foggy) const { return (noLightFade && !foggy) ? 0.0 : floorVisibility; }
	double SlopePlaneGlobVis(bool foggy) const { return (noLightFade && !foggy) ? 0.0f : slopeVisibility; }

	double baseVisibility = 0;
	double wallVisibility = 0;
	double floorVisibility = 0;
	float slopeVisibility = 0;
	bool noLightFade = false;
	double currentVisibility = 8.0;
	double maxWallVisibility = 0;
	double maxFloorVisibility = 0;
};

// The fixed light of the current camera: a light-amplification level, a
// special colormap (invulnerability), or the inverse-light view. Each render
// thread reads its own, in its viewport: the main thread sets it before the
// other threads copy the viewport for the frame.
class CameraLight
{
public:
	void SetCamera(FRenderViewpoint& viewpoint, DCanvas* target, AActor* viewer);

	// -1 when none, else the level × 256.
	int32_t fixedLightLevel = -1;
	FSWColormap* fixedColormap = nullptr;
	// The true-colour form of a fixed special colormap.
	FSpecialColormap* specialColormap = nullptr;
};

// The colormap and shade row one surface is drawn with.
class ColormapLight
{
public:
	void SetColormap(RenderThread* thread, double z, int lightLevel, bool foggy, FDynamicColormap* baseColormap,
		bool fullbright, bool invertColormap, bool fadeToBlack, bool psprite, bool particle);

	// 0..31.
	int32_t colormapNum = 0;
	FSWColormap* baseColormap = nullptr;
};

}
