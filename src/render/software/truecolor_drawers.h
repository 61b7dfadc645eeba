#pragma once
// The drawers of 32-bit frames (bytes blue, green, red, alpha): colours are
// lit by the colormap's light and fade colours instead of table rows, walls
// and flats pick a mip level and may filter bilinearly, and translucency
// mixes the channels directly.

#include <cstdint>

#include "console/cvars.h"
#include "render/software/pixel_format_drawers.h"

EXTERN_CVAR(Bool, r_magfilter)
EXTERN_CVAR(Bool, r_minfilter)
EXTERN_CVAR(Bool, r_mipmap)
EXTERN_CVAR(Float, r_lod_bias)

namespace swrenderer
{

class SWTruecolorDrawers : public SWPixelFormatDrawers
{
public:
	explicit SWTruecolorDrawers(RenderThread* thread);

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

private:
	template<int Mode>
	void DrawWallWithMode(const WallDrawerArgs& args);
};

// The texels a textured span samples: its mip level and filter, and whether
// that level takes the 64 × 64 loops.
struct SpanLevel
{
	const uint32_t* pixels = nullptr;
	uint32_t width = 0;
	uint32_t height = 0;
	bool filtered = false;
	bool is64 = false;
};
SpanLevel ChooseSpanLevel(const SpanDrawerArgs& args);

// The darkness (0..248) of a 16.16 shade at a light visibility; a light
// that is not a number counts as 24.
int TruecolorDarkness(float light, int32_t shade);

}
