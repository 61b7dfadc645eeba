#pragma once
// The drawers of 8-bit palette frames. Translucency mixes two packed
// palette colours with one addition and one cube lookup, or with
// r_blendmethod set in true RGB through the 6-bit colour cube.

#include <cstdint>

#include "console/cvars.h"
#include "render/software/pixel_format_drawers.h"

EXTERN_CVAR(Bool, r_blendmethod)

namespace swrenderer
{

class SWPalDrawers : public SWPixelFormatDrawers
{
public:
	explicit SWPalDrawers(RenderThread* thread);

	void DrawWall(const WallDrawerArgs& args) override;
	void DrawWallMasked(const WallDrawerArgs& args) override;
	void DrawWallAdd(const WallDrawerArgs& args) override;
	void DrawWallAddClamp(const WallDrawerArgs& args) override;
	void DrawWallSubClamp(const WallDrawerArgs& args) override;
	void DrawWallRevSubClamp(const WallDrawerArgs& args) override;
	void DrawSingleSkyColumn(const SkyDrawerArgs& args) override;
	void DrawDoubleSkyColumn(const SkyDrawerArgs& args) override;
	void DrawColumn(const SpriteDrawerArgs& args) override;
	void FillColumn(const SpriteDrawerArgs& args) override;
	void FillAddColumn(const SpriteDrawerArgs& args) override;
	void FillAddClampColumn(const SpriteDrawerArgs& args) override;
	void FillSubClampColumn(const SpriteDrawerArgs& args) override;
	void FillRevSubClampColumn(const SpriteDrawerArgs& args) override;
	void DrawFuzzColumn(const SpriteDrawerArgs& args) override;
	void DrawAddColumn(const SpriteDrawerArgs& args) override;
	void DrawTranslatedColumn(const SpriteDrawerArgs& args) override;
	void DrawTranslatedAddColumn(const SpriteDrawerArgs& args) override;
	void DrawShadedColumn(const SpriteDrawerArgs& args) override;
	void DrawAddClampShadedColumn(const SpriteDrawerArgs& args) override;
	void DrawAddClampColumn(const SpriteDrawerArgs& args) override;
	void DrawAddClampTranslatedColumn(const SpriteDrawerArgs& args) override;
	void DrawSubClampColumn(const SpriteDrawerArgs& args) override;
	void DrawSubClampTranslatedColumn(const SpriteDrawerArgs& args) override;
	void DrawRevSubClampColumn(const SpriteDrawerArgs& args) override;
	void DrawRevSubClampTranslatedColumn(const SpriteDrawerArgs& args) override;
	void DrawVoxelBlocks(const SpriteDrawerArgs& args, const VoxelBlock* blocks, int count) override;
	void DrawSpan(const SpanDrawerArgs& args) override;
	void DrawSpanMasked(const SpanDrawerArgs& args) override;
	void DrawSpanTranslucent(const SpanDrawerArgs& args) override;
	void DrawSpanMaskedTranslucent(const SpanDrawerArgs& args) override;
	void DrawSpanAddClamp(const SpanDrawerArgs& args) override;
	void DrawSpanMaskedAddClamp(const SpanDrawerArgs& args) override;
	void FillSpan(const SpanDrawerArgs& args) override;
	void DrawTiltedSpan(const SpanDrawerArgs& args, const float plane_sz[3], const float plane_su[3],
		const float plane_sv[3], bool planeShade, int planeShadeValue, float planeLight, int viewX, int viewY,
		FDynamicColormap* basecolormap) override;
	void DrawColoredSpan(const SpanDrawerArgs& args) override;
	void DrawFogBoundaryLine(const SpanDrawerArgs& args) override;
	void DrawParticleColumn(int x, int yl, int ycount, uint32_t fg, uint32_t alpha, uint32_t fracposx) override;

	// The sloped span's colormap level of every pixel.
	static constexpr int MaxTiltedSpan = 12000;
	uint8_t* tiltLighting[MaxTiltedSpan] = {};

private:
	template<int Mode>
	void DrawWallWithMode(const WallDrawerArgs& args);
};

}
