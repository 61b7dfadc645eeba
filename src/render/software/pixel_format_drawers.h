#pragma once
// The drawer set of one pixel format: every pixel of a software frame is
// written by one of these operations from an argument record. Each render
// thread owns one set per format; the records choose between them.

#include <cmath>
#include <cstdint>

#include "console/cvars.h"
#include "render/software/drawer_args.h"
#include "render/software/viewport.h"

struct FDynamicColormap;

namespace swrenderer
{

class RenderThread;

class SWPixelFormatDrawers
{
public:
	explicit SWPixelFormatDrawers(RenderThread* thread) : thread(thread) {}
	virtual ~SWPixelFormatDrawers() = default;

	virtual void DrawWall(const WallDrawerArgs& args) = 0;
	virtual void DrawWallMasked(const WallDrawerArgs& args) = 0;
	virtual void DrawWallAdd(const WallDrawerArgs& args) = 0;
	virtual void DrawWallAddClamp(const WallDrawerArgs& args) = 0;
	virtual void DrawWallSubClamp(const WallDrawerArgs& args) = 0;
	virtual void DrawWallRevSubClamp(const WallDrawerArgs& args) = 0;
	virtual void DrawSingleSkyColumn(const SkyDrawerArgs& args) = 0;
	virtual void DrawDoubleSkyColumn(const SkyDrawerArgs& args) = 0;
	virtual void DrawColumn(const SpriteDrawerArgs& args) = 0;
	virtual void FillColumn(const SpriteDrawerArgs& args) = 0;
	virtual void FillAddColumn(const SpriteDrawerArgs& args) = 0;
	virtual void FillAddClampColumn(const SpriteDrawerArgs& args) = 0;
	virtual void FillSubClampColumn(const SpriteDrawerArgs& args) = 0;
	virtual void FillRevSubClampColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawFuzzColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawAddColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawTranslatedColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawTranslatedAddColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawShadedColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawAddClampShadedColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawAddClampColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawAddClampTranslatedColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawSubClampColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawSubClampTranslatedColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawRevSubClampColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawRevSubClampTranslatedColumn(const SpriteDrawerArgs& args) = 0;
	virtual void DrawVoxelBlocks(const SpriteDrawerArgs& args, const VoxelBlock* blocks, int count) = 0;
	virtual void DrawSpan(const SpanDrawerArgs& args) = 0;
	virtual void DrawSpanMasked(const SpanDrawerArgs& args) = 0;
	virtual void DrawSpanTranslucent(const SpanDrawerArgs& args) = 0;
	virtual void DrawSpanMaskedTranslucent(const SpanDrawerArgs& args) = 0;
	virtual void DrawSpanAddClamp(const SpanDrawerArgs& args) = 0;
	virtual void DrawSpanMaskedAddClamp(const SpanDrawerArgs& args) = 0;
	virtual void FillSpan(const SpanDrawerArgs& args) = 0;
	virtual void DrawTiltedSpan(const SpanDrawerArgs& args, const float plane_sz[3], const float plane_su[3],
		const float plane_sv[3], bool planeShade, int planeShadeValue, float planeLight, int viewX, int viewY,
		FDynamicColormap* basecolormap) = 0;
	virtual void DrawColoredSpan(const SpanDrawerArgs& args) = 0;
	virtual void DrawFogBoundaryLine(const SpanDrawerArgs& args) = 0;
	virtual void DrawParticleColumn(int x, int yl, int ycount, uint32_t fg, uint32_t alpha, uint32_t fracposx) = 0;

	// The view position of a wall column's first pixel and the dynamic
	// lights that reach it (at most 16).
	void SetLights(WallColumnDrawerArgs& column, int x, int y1, const WallDrawerArgs& wall);

	RenderThread* thread;
	WallColumnDrawerArgs wallColumn;
};

// The light sums a wall column's prepared lights give the pixel at the
// view z; every wall kernel adds them in its own format.
void WallLightSums(const WallColumnDrawerArgs& column, float viewZ, uint32_t& red, uint32_t& green, uint32_t& blue);

// The per-column walk over a wall piece shared by both formats: the
// perspective texture coordinates of each column's first pixel, its light
// and dynamic lights, then the format's column step with
// (x, y1, y2, uFrac, vFrac, uStep, vStep). Columns outside the render
// target and rows outside the view are never handed on.
template<typename ColumnStep>
void WalkWallColumns(SWPixelFormatDrawers& drawers, const WallDrawerArgs& args, ColumnStep&& step);

bool DynamicWallLightsEnabled();

// A degenerate wall (a depth of 0, a texture plane of infinite slope) must
// not make the conversion undefined: such values become 0 or the limit.
inline int64_t TruncateToInt64(double value)
{
	if (!(value == value))
		return 0;
	if (value >= 9.2e18)
		return INT64_MAX;
	if (value <= -9.2e18)
		return INT64_MIN;
	return static_cast<int64_t>(value);
}

template<typename ColumnStep>
void WalkWallColumns(SWPixelFormatDrawers& drawers, const WallDrawerArgs& args, ColumnStep&& step)
{
	WallColumnDrawerArgs& column = drawers.wallColumn;
	column.wallArgs = &args;
	const bool useLights = args.lightList != nullptr && DynamicWallLightsEnabled();
	if (useLights)
	{
		const float dx = args.wallCoords.rightView.X - args.wallCoords.leftView.X;
		const float dy = args.wallCoords.rightView.Y - args.wallCoords.leftView.Y;
		const float length = std::sqrt(dx * dx + dy * dy);
		column.normal[0] = length > 0 ? dy / length : 0.0f;
		column.normal[1] = length > 0 ? -dx / length : 0.0f;
		column.normal[2] = 0;
	}
	column.fracBits = args.textureFracBits;

	// Coordinates and light are evaluated for each column from the wall's
	// own planes, not stepped from the piece's first column: a wall cut at a
	// render thread's slice edge or by another wall then draws every column
	// as the uncut wall does. The light is given at the wall's left edge.
	const float lightStep = args.fixedLight ? 0.0f : args.lightStep;
	const int lightStart = args.fixedLight ? args.x1 : args.wallCoords.screenLeft;
	const float lightLeft = args.fixedLight ? args.light : args.lightLeft;

	const ProjectedWallTexcoords& tc = args.textureMapping;

	const int columnLimit = args.viewport != nullptr ? args.viewport->DrawableColumns() : 0;
	const int rowLimit = args.viewport != nullptr ? args.viewport->DrawableRows() : 0;
	if (args.columnTop == nullptr || args.columnBottom == nullptr)
		return;

	for (int x = args.x1; x < args.x2; x++)
	{
		const bool inside = x >= 0 && x < columnLimit;
		int y1 = inside ? args.columnTop[x] : 0;
		int y2 = inside ? args.columnBottom[x] : 0;
		if (y1 < 0)
			y1 = 0;
		if (y2 > rowLimit)
			y2 = rowLimit;
		if (y2 > y1)
		{
			const float xx = x + 0.5f - tc.originX;
			const float uOverZ = tc.uOverZ + tc.uOverZStepX * xx;
			const float vOverZ = tc.vOverZ + tc.vOverZStepX * xx;
			const float invZ = tc.invZ + tc.invZStepX * xx;
			column.light = lightLeft + lightStep * float(x - lightStart);
			column.shade = args.shade;
			if (useLights)
				drawers.SetLights(column, x, y1, args);
			else
				column.lightCount = 0;

			const float yy = y1 + 0.5f - args.centerY;
			const float u0 = uOverZ + tc.uOverZStepY * yy;
			const float v0 = vOverZ + tc.vOverZStepY * yy;
			const float iz = invZ + tc.invZStepY * yy;
			const float z = 1.0f / iz;
			const float u = z * u0;
			const float v = z * v0;
			const uint32_t uFrac = static_cast<uint32_t>(TruncateToInt64((u - std::floor(u)) * 4294967296.0));
			const uint32_t vFrac = static_cast<uint32_t>(TruncateToInt64((v - std::floor(v)) * 4294967296.0));
			const int32_t vStep = static_cast<int32_t>(TruncateToInt64(tc.vOverZStepY * 4294967296.0f * z));
			const int32_t uStep = static_cast<int32_t>(TruncateToInt64(tc.uOverZStepX * 4294967296.0f * z));
			step(x, y1, y2, uFrac, vFrac, uStep, vStep);
		}
	}
}

}

EXTERN_CVAR(Bool, r_dynlights)
