#pragma once
// The argument records of the software drawers: what one wall piece, span,
// sky column or sprite column asks to be drawn, and the rules by which a
// render style and alpha pick the drawer and its blend tables. The records
// live on the caller's stack; a record's draw call picks the 8-bit or the
// true-colour drawer set of the thread by the viewport's render target.

#include <cmath>
#include <cstdint>

#include "render/software/wall_coords.h"
#include "utility/render_style.h"

struct FSWColormap;
struct FDynamicColormap;
struct FLightNode;
class FTranslationID;
class FSoftwareTexture;

namespace swrenderer
{

class RenderThread;
class RenderViewport;
class CameraLight;
class ColormapLight;
class SWPixelFormatDrawers;
class WallDrawerArgs;
class SpanDrawerArgs;
class SkyDrawerArgs;
class SpriteDrawerArgs;

struct ColormapShadeConstants
{
	uint16_t lightAlpha;
	uint16_t lightRed;
	uint16_t lightGreen;
	uint16_t lightBlue;
	uint16_t fadeAlpha;
	uint16_t fadeRed;
	uint16_t fadeGreen;
	uint16_t fadeBlue;
	uint16_t desaturate;
	bool simpleShade;
};

// One dynamic light as a drawer sees it; what the four numbers hold differs
// between wall columns and spans (see where each fills them).
struct LightEntry
{
	uint32_t color = 0;
	float a = 0;
	float b = 0;
	float c = 0;
	float d = 0;
};

class DrawerArgs
{
public:
	void SetBaseColormap(FSWColormap* base) { baseColormap = base; }
	void SetLight(const ColormapLight& light);
	void SetLight(float lightValue, int shadeValue) { light = lightValue; shade = shadeValue; }
	void SetLight(float lightValue, int lightLevel, bool foggy, RenderViewport* viewport);
	void SetTranslationMap(uint8_t* map) { translation = map; }

	// The 256 entries the pixels go through: the translation when there is
	// no base colormap, the first level for true-colour targets, else the
	// level of the shade darkened by the light.
	uint8_t* Colormap(RenderViewport* viewport) const;
	ColormapShadeConstants ColormapConstants() const;

	FSWColormap* baseColormap = nullptr;
	float light = 0;
	int32_t shade = 0;
	uint8_t* translation = nullptr;
};

// The colormap level of a 16.16 shade darkened by a light visibility; a
// light that is not a number counts as 24.
inline int ColormapLevel(int32_t shade, float light)
{
	const float limited = std::fmin(light, 24.0f);
	const int level = (shade - static_cast<int>(limited * 65536.0f)) >> 16;
	return level < 0 ? 0 : (level > 31 ? 31 : level);
}

using WallDrawerFunc = void (SWPixelFormatDrawers::*)(const WallDrawerArgs&);
using SpanDrawerFunc = void (SWPixelFormatDrawers::*)(const SpanDrawerArgs&);
using SpriteDrawerFunc = void (SWPixelFormatDrawers::*)(const SpriteDrawerArgs&);

class WallDrawerArgs : public DrawerArgs
{
public:
	void SetStyle(bool masked, bool additive, int alpha, bool dynamicLights);
	void SetDest(RenderViewport* destViewport) { viewport = destViewport; }
	void DrawWall(RenderThread* thread);
	WallDrawerFunc Drawer() const { return drawer; }

	int32_t x1 = 0;
	int32_t x2 = 0;
	const int16_t* columnTop = nullptr;
	const int16_t* columnBottom = nullptr;
	FWallCoords wallCoords;
	ProjectedWallTexcoords textureMapping;
	FLightNode* lightList = nullptr;
	// Light visibility at the wall's left edge (wallCoords.screenLeft).
	float lightLeft = 0;
	float lightStep = 0;
	int32_t textureWidth = 0;
	int32_t textureHeight = 0;
	int32_t textureFracBits = 0;
	bool mipmapped = false;
	const void* texturePixels = nullptr;
	uint16_t mirror = 0;
	bool fixedLight = false;
	float centerX = 0;
	float centerY = 0;
	float focalTangent = 0;
	float invZToScale = 0;
	float viewPosX = 0;
	float viewPosY = 0;
	float viewPosZ = 0;
	float viewCos = 0;
	float viewSin = 0;
	float viewTanSin = 0;
	float viewTanCos = 0;
	WallDrawerFunc drawer = nullptr;
	uint32_t* srcBlend = nullptr;
	uint32_t* destBlend = nullptr;
	int32_t srcAlpha = 0;
	int32_t destAlpha = 0;
	RenderViewport* viewport = nullptr;
};

// The drawer object's record of the wall column being drawn.
struct WallColumnDrawerArgs
{
	float normal[3] = {};
	float viewPos[3] = {};
	float viewPosStep[3] = {};
	LightEntry lights[16];
	int32_t lightCount = 0;
	const WallDrawerArgs* wallArgs = nullptr;
	uint8_t* dest = nullptr;
	int32_t destY = 0;
	int32_t count = 0;
	uint32_t textureFracStep = 0;
	uint32_t textureFrac = 0;
	uint32_t textureFracX = 0;
	int32_t textureHeight = 0;
	const void* source = nullptr;
	const void* source2 = nullptr;
	int32_t fracBits = 0;
	float light = 0;
	int32_t shade = 0;
};

class SpanDrawerArgs : public DrawerArgs
{
public:
	SpanDrawerArgs();
	void SetTexture(RenderThread* thread, FSoftwareTexture* texture);
	void SetStyle(bool masked, bool additive, int alpha, FDynamicColormap* basecolormap, const CameraLight& camera);
	void DrawSpan(RenderThread* thread);
	void DrawTiltedSpan(RenderThread* thread, int y, int x1, int x2, const float plane_sz[3], const float plane_su[3],
		const float plane_sv[3], bool planeShade, int lightLevel, bool foggy, float planeLight, int viewX, int viewY,
		FDynamicColormap* basecolormap);
	void DrawColoredSpan(RenderThread* thread, int y, int x1, int x2);
	void DrawFogBoundaryLine(RenderThread* thread, int y, int x1, int x2);
	SpanDrawerFunc Drawer() const { return drawer; }

	float normal[3] = {};
	float viewPos[3] = {};
	float viewPosStep[3] = {};
	const LightEntry* lights = nullptr;
	int32_t lightCount = 0;
	SpanDrawerFunc drawer = nullptr;
	int32_t y = 0;
	int32_t x1 = 0;
	int32_t x2 = 0;
	int32_t textureWidth = 0;
	int32_t textureHeight = 0;
	int32_t xBits = 0;
	int32_t yBits = 0;
	const void* source = nullptr;
	bool sourceMipmapped = false;
	uint32_t xFrac = 0;
	uint32_t yFrac = 0;
	uint32_t xStep = 0;
	uint32_t yStep = 0;
	int32_t color = 0;
	uint32_t* srcBlend = nullptr;
	uint32_t* destBlend = nullptr;
	int32_t srcAlpha = 0;
	int32_t destAlpha = 0;
	double textureLOD = 0;
	RenderViewport* viewport = nullptr;
};

class SkyDrawerArgs : public DrawerArgs
{
public:
	void SetStyle(const CameraLight& camera);
	void SetFrontTexture(RenderThread* thread, FSoftwareTexture* texture, uint32_t column);
	void SetBackTexture(RenderThread* thread, FSoftwareTexture* texture, uint32_t column);
	void SetDest(RenderViewport* destViewport, int x, int y);
	void DrawSingleSkyColumn(RenderThread* thread);
	void DrawDoubleSkyColumn(RenderThread* thread);

	uint8_t* dest = nullptr;
	int32_t destY = 0;
	int32_t count = 0;
	const void* frontColumn = nullptr;
	const void* backColumn = nullptr;
	int32_t frontTextureHeight = 0;
	int32_t backTextureHeight = 0;
	uint32_t textureFrac = 0;
	uint32_t textureStep = 0;
	uint32_t solidTopColor = 0;
	uint32_t solidBottomColor = 0;
	bool fadeSky = false;
	RenderViewport* viewport = nullptr;
};

struct VoxelBlock
{
	int32_t x;
	int32_t y;
	uint16_t width;
	uint16_t height;
	int32_t vPos;
	int32_t vStep;
	const uint8_t* voxels;
	int32_t voxelCount;
};

class SpriteDrawerArgs : public DrawerArgs
{
public:
	SpriteDrawerArgs();

	// False when nothing would be visible.
	bool SetStyle(RenderViewport* viewport, FRenderStyle style, int alpha, FTranslationID translationId, uint32_t color,
		const ColormapLight& light);
	bool SetStyle(RenderViewport* viewport, FRenderStyle style, float alpha, FTranslationID translationId, uint32_t color,
		const ColormapLight& light);
	bool SetBlendFunc(int op, int fgLevel, int bgLevel, int flags);
	static int GetAlpha(int alphaMode, int alpha);
	void SetDest(RenderViewport* destViewport, int x, int y);

	void DrawMasked(RenderThread* thread, double topZ, double scale, bool flipX, bool flipY, const FWallCoords& wallc,
		int clipX1, int clipX2, const ProjectedWallLight& light, FSoftwareTexture* texture, const int16_t* mfloorclip,
		const int16_t* mceilingclip, FRenderStyle style);
	void DrawMaskedColumn(RenderThread* thread, int x, float y1, int cliptop, int clipbottom, uint32_t texelX,
		uint32_t texelStepX, uint32_t texelStepY, float scaleV, bool flipY, FSoftwareTexture* texture, int texwidth,
		int texheight, bool bgra, FRenderStyle style);
	void DrawMasked2D(RenderThread* thread, double x0, double x1, double y0, double y1, FSoftwareTexture* texture,
		FRenderStyle style);
	// The true-colour form of a masked column: a mip level chosen by the
	// steps, bilinear between two columns when filtering, 2.30 positions.
	void DrawMaskedColumnBgra(RenderThread* thread, int x, float y1, int cliptop, int clipbottom, uint32_t texelX,
		uint32_t texelStepX, uint32_t texelStepY, float scaleV, bool flipY, FSoftwareTexture* texture, int texwidth,
		int texheight);
	void DrawVoxelBlocks(RenderThread* thread, const VoxelBlock* blocks, int count);
	void DrawColumn(RenderThread* thread);
	SpriteDrawerFunc Drawer() const { return drawer; }

	uint8_t* dest = nullptr;
	int32_t destY = 0;
	int32_t count = 0;
	int32_t textureStep;
	int32_t textureFrac;
	int32_t textureFracX;
	int32_t textureHeight = 0;
	const void* source = nullptr;
	const void* source2 = nullptr;
	bool needsPaletteInput = false;
	uint32_t* srcBlend = nullptr;
	uint32_t* destBlend = nullptr;
	int32_t srcAlpha = 0x10000;
	int32_t destAlpha = 0;
	int32_t x = 0;
	int32_t y1 = 0;
	int32_t y2 = 0;
	uint32_t color = 0;
	uint32_t srcColor = 0;
	uint32_t srcColorBlend = 0;
	uint32_t fillColorArgb = 0;
	uint32_t dynamicLight = 0;
	SpriteDrawerFunc drawer = nullptr;
	RenderViewport* viewport = nullptr;
};

// Advances the running fuzz position past a column that the unscaled fuzz
// drew; render threads drawing fuzz at once each add their own rows.
void R_UpdateFuzzPos(const SpriteDrawerArgs& args);

}
