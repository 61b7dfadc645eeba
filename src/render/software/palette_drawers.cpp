#include "render/software/palette_drawers.h"

#include <algorithm>
#include <cmath>

#include "draw2d/software_canvas.h"
#include "render/scene/sprite_settings.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_tables.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "textures/color_tables.h"
#include "textures/palette.h"

CVAR(Bool, r_blendmethod, false, Archived | GlobalSection)

namespace swrenderer
{

namespace palette_kernels
{
}
using namespace palette_kernels;

namespace palette_kernels
{

enum BlendMode
{
	BlendCopy,
	BlendMasked,
	BlendAdd,
	BlendAddClamp,
	BlendSubClamp,
	BlendRevSubClamp,
};

// The packed sum of two pre-scaled colours: bits 30, 20 and 10 catch the
// carries (or borrows) of the three fields.
template<int Mode>
inline uint8_t PackedBlend(uint32_t fg, uint32_t bg)
{
	uint32_t s;
	if constexpr (Mode == BlendAdd)
	{
		s = (fg + bg) | 0x01F07C1F;
	}
	else if constexpr (Mode == BlendAddClamp)
	{
		s = fg + bg;
		const uint32_t o = s & 0x40100400;
		s = (s & 0x3FFFFFFF) | 0x01F07C1F | (o - (o >> 5));
	}
	else if constexpr (Mode == BlendSubClamp)
	{
		s = (fg | 0x40100400) - bg;
		const uint32_t o = s & 0x40100400;
		s = (s & (o - (o >> 5))) | 0x01F07C1F;
	}
	else
	{
		s = (bg | 0x40100400) - fg;
		const uint32_t o = s & 0x40100400;
		s = (s & (o - (o >> 5))) | 0x01F07C1F;
	}
	return RGB32k[(s & (s >> 15)) & 0x7FFF];
}

inline int RgbChannel(int mode, int a, int src, int b, int dst)
{
	int c;
	if (mode == BlendSubClamp)
		c = (a * src - b * dst) >> 18;
	else if (mode == BlendRevSubClamp)
		c = (b * dst - a * src) >> 18;
	else
		c = (a * src + b * dst) >> 18;
	return std::clamp(c, 0, 63);
}

// Mixes in true RGB through the 6-bit cube, each channel limited to 0..63.
template<int Mode>
inline uint8_t RgbBlend(PalEntry src, PalEntry dst, int srcAlpha, int destAlpha)
{
	const int r = RgbChannel(Mode, srcAlpha, src.r, destAlpha, dst.r);
	const int g = RgbChannel(Mode, srcAlpha, src.g, destAlpha, dst.g);
	const int b = RgbChannel(Mode, srcAlpha, src.b, destAlpha, dst.b);
	return RGB256k[(r << 12) | (g << 6) | b];
}

inline const PalEntry* Colors()
{
	return GPalette.GameColors;
}

// Adds light sums to a lit texel: unlit texel colour t, lit colour l.
inline uint8_t AddDynamicLight(uint8_t texel, uint8_t lit, uint32_t red, uint32_t green, uint32_t blue)
{
	if (red == 0 && green == 0 && blue == 0)
		return lit;
	const PalEntry t = Colors()[texel];
	const PalEntry l = Colors()[lit];
	const uint32_t r = std::min<uint32_t>(l.r + ((red * t.r) >> 8), 255) >> 2;
	const uint32_t g = std::min<uint32_t>(l.g + ((green * t.g) >> 8), 255) >> 2;
	const uint32_t b = std::min<uint32_t>(l.b + ((blue * t.b) >> 8), 255) >> 2;
	return RGB256k[(r << 12) | (g << 6) | b];
}

int Pitch(const RenderViewport* viewport)
{
	return viewport->renderTarget->GetPitch();
}

// --- wall columns ----------------------------------------------------------

template<int Mode>
void DrawWallColumn(const WallColumnDrawerArgs& column, const uint8_t* colormap, int pitch)
{
	const WallDrawerArgs& wall = *column.wallArgs;
	const uint8_t* source = static_cast<const uint8_t*>(column.source);
	uint8_t* dest = column.dest;
	uint32_t frac = column.textureFrac;
	const uint32_t step = column.textureFracStep;
	const int bits = column.fracBits;
	const bool trueRgb = r_blendmethod;
	float viewZ = column.viewPos[2];
	const float viewZStep = column.viewPosStep[2];
	for (int row = 0; row < column.count; row++)
	{
		const uint8_t texel = source[frac >> bits];
		frac += step;
		if (Mode == BlendCopy || texel != 0)
		{
			uint8_t lit = colormap[texel];
			if (Mode != BlendAdd && column.lightCount > 0)
			{
				uint32_t red, green, blue;
				WallLightSums(column, viewZ, red, green, blue);
				lit = AddDynamicLight(texel, lit, red, green, blue);
			}
			if constexpr (Mode == BlendCopy || Mode == BlendMasked)
			{
				*dest = lit;
			}
			else
			{
				*dest = trueRgb ? RgbBlend<Mode>(Colors()[lit], Colors()[*dest], wall.srcAlpha, wall.destAlpha)
								: PackedBlend<Mode>(wall.srcBlend[lit], wall.destBlend[*dest]);
			}
		}
		dest += pitch;
		viewZ += viewZStep;
	}
}

// --- sprite columns --------------------------------------------------------

enum ColumnSource
{
	SourceTexture,
	SourceTranslated,
	SourceFill,
};

template<int Mode, int Source>
void DrawSpriteColumn(const SpriteDrawerArgs& args)
{
	int count = args.count;
	if (count <= 0 || args.viewport == nullptr)
		return;
	const int pitch = Pitch(args.viewport);
	const uint8_t* colormap = args.Colormap(args.viewport);
	const uint8_t* source = static_cast<const uint8_t*>(args.source);
	const uint8_t* translation = args.translation;
	uint8_t* dest = args.dest;
	uint32_t frac = static_cast<uint32_t>(args.textureFrac);
	const uint32_t step = static_cast<uint32_t>(args.textureStep);
	const bool trueRgb = r_blendmethod;
	const PalEntry fill = PalEntry(args.fillColorArgb);
	do
	{
		uint8_t lit;
		if constexpr (Source == SourceFill)
			lit = static_cast<uint8_t>(args.color);
		else if constexpr (Source == SourceTranslated)
			lit = colormap[translation[source[frac >> 16]]];
		else
			lit = colormap[source[frac >> 16]];

		if constexpr (Mode == BlendCopy)
		{
			*dest = lit;
		}
		else if constexpr (Source == SourceFill)
		{
			*dest = trueRgb ? RgbBlend<Mode>(fill, Colors()[*dest], args.srcAlpha, args.destAlpha)
							: PackedBlend<Mode>(args.srcColorBlend, args.destBlend[*dest]);
		}
		else
		{
			*dest = trueRgb ? RgbBlend<Mode>(Colors()[lit], Colors()[*dest], args.srcAlpha, args.destAlpha)
							: PackedBlend<Mode>(args.srcBlend[lit], args.destBlend[*dest]);
		}
		dest += pitch;
		frac += step;
	} while (--count);
}

// --- spans -----------------------------------------------------------------

// Light sums of a span pixel at view x.
void SpanLightSums(const SpanDrawerArgs& args, float viewX, uint32_t& red, uint32_t& green, uint32_t& blue)
{
	red = green = blue = 0;
	for (int i = 0; i < args.lightCount; i++)
	{
		const LightEntry& entry = args.lights[i];
		const float dx = entry.a - viewX;
		const float d2 = dx * dx + entry.b;
		const float dist = std::sqrt(d2);
		float attenuation = 256.0f - std::min(dist * entry.d, 256.0f);
		if (entry.c != 0.0f && dist > 0.0f)
			attenuation *= std::max(entry.c / dist, 0.0f);
		const uint32_t att = attenuation > 0 ? static_cast<uint32_t>(attenuation) : 0;
		red += (((entry.color >> 16) & 0xFF) * att) >> 8;
		green += (((entry.color >> 8) & 0xFF) * att) >> 8;
		blue += ((entry.color & 0xFF) * att) >> 8;
	}
}

template<int Mode, bool Masked, bool Is64>
void DrawSpanKernel(const SpanDrawerArgs& args)
{
	if (args.viewport == nullptr || args.source == nullptr || args.x2 < args.x1)
		return;
	const uint8_t* colormap = args.Colormap(args.viewport);
	const uint8_t* source = static_cast<const uint8_t*>(args.source);
	uint8_t* dest = args.viewport->GetDest(args.x1, args.y);
	uint32_t xfrac = args.xFrac;
	uint32_t yfrac = args.yFrac;
	const uint32_t w = static_cast<uint32_t>(args.textureWidth);
	const uint32_t h = static_cast<uint32_t>(args.textureHeight);
	const bool trueRgb = r_blendmethod;
	float viewX = args.viewPos[0];
	for (int x = args.x1; x <= args.x2; x++)
	{
		uint8_t texel;
		if constexpr (Is64)
			texel = source[((xfrac >> 20) & 0xFC0) | (yfrac >> 26)];
		else
			texel = source[h * ((w * (xfrac >> 16)) >> 16) + ((h * (yfrac >> 16)) >> 16)];
		xfrac += args.xStep;
		yfrac += args.yStep;
		if (!Masked || texel != 0)
		{
			uint8_t lit = colormap[texel];
			if (args.lightCount > 0)
			{
				uint32_t red, green, blue;
				SpanLightSums(args, viewX, red, green, blue);
				lit = AddDynamicLight(texel, lit, red, green, blue);
			}
			if constexpr (Mode == BlendCopy || Mode == BlendMasked)
				*dest = lit;
			else
				*dest = trueRgb ? RgbBlend<Mode>(Colors()[lit], Colors()[*dest], args.srcAlpha, args.destAlpha)
								: PackedBlend<Mode>(args.srcBlend[lit], args.destBlend[*dest]);
		}
		dest++;
		viewX += args.viewPosStep[0];
	}
}

// 64 × 64 textures take the shift-and-mask read.
template<int Mode, bool Masked>
void DrawSpanAnySize(const SpanDrawerArgs& args)
{
	if (args.textureWidth == 64 && args.textureHeight == 64)
		DrawSpanKernel<Mode, Masked, true>(args);
	else
		DrawSpanKernel<Mode, Masked, false>(args);
}

}

SWPalDrawers::SWPalDrawers(RenderThread* thread) : SWPixelFormatDrawers(thread)
{
}

// The 8-bit column step: the column is cut where the texture wraps, so the
// kernel steps freely without masking. The position stays inside
// [0, wrap) for every step, a negative one or one of several texture
// heights per row included.
template<int Mode>
void SWPalDrawers::DrawWallWithMode(const WallDrawerArgs& args)
{
	const RenderViewport* viewport = args.viewport;
	if (viewport == nullptr || viewport->renderTarget == nullptr || args.texturePixels == nullptr ||
		args.textureWidth <= 0 || args.textureHeight <= 0)
		return;
	const int pitch = Pitch(viewport);
	const uint32_t width = static_cast<uint32_t>(args.textureWidth);
	const uint32_t height = static_cast<uint32_t>(args.textureHeight);
	const int bits = std::clamp(args.textureFracBits, 0, 31);
	const uint64_t wrap64 = static_cast<uint64_t>(height) << bits;
	// A wrap of 2^32 or more repeats by the overflow of the position, and
	// every position still reads inside the column.
	const uint32_t wrap = wrap64 >= (uint64_t(1) << 32) ? 0 : static_cast<uint32_t>(wrap64);
	const uint8_t* pixels = static_cast<const uint8_t*>(args.texturePixels);

	WalkWallColumns(*this, args, [&](int x, int y1, int y2, uint32_t uFrac, uint32_t vFrac, int32_t, int32_t vStep) {
		WallColumnDrawerArgs& column = wallColumn;
		// The light changes from column to column.
		const uint8_t* colormap = args.baseColormap == nullptr
			? args.translation
			: args.baseColormap->maps + ColormapLevel(column.shade, column.light) * 256;
		column.source = pixels + ((width * (uFrac >> 16)) >> 16) * height;
		column.source2 = nullptr;
		column.textureHeight = static_cast<int32_t>(height);
		column.fracBits = bits;
		uint32_t frac = static_cast<uint32_t>((static_cast<uint64_t>(height) * vFrac) >> (32 - bits));
		const int64_t step = (static_cast<int64_t>(height) * vStep) >> (32 - bits);
		column.textureFracStep = static_cast<uint32_t>(step);
		int n = y2 - y1;
		if (wrap == 0 || step == 0)
		{
			column.dest = viewport->GetDest(x, y1);
			column.destY = y1;
			column.count = n;
			column.textureFrac = frac;
			DrawWallColumn<Mode>(column, colormap, pitch);
			return;
		}
		frac %= wrap;
		const float viewZ = column.viewPos[2];
		int y = y1;
		while (n > 0)
		{
			int64_t pieces;
			if (step > 0)
				pieces = (static_cast<int64_t>(wrap) - frac + step - 1) / step;
			else
				pieces = static_cast<int64_t>(frac) / -step + 1;
			pieces = std::min<int64_t>(pieces, n);
			column.dest = viewport->GetDest(x, y);
			column.destY = y;
			column.count = static_cast<int32_t>(pieces);
			column.textureFrac = frac;
			column.viewPos[2] = viewZ + (y - y1) * column.viewPosStep[2];
			DrawWallColumn<Mode>(column, colormap, pitch);
			y += static_cast<int>(pieces);
			int64_t next = (static_cast<int64_t>(frac) + pieces * step) % static_cast<int64_t>(wrap);
			if (next < 0)
				next += wrap;
			frac = static_cast<uint32_t>(next);
			n -= static_cast<int>(pieces);
		}
		column.viewPos[2] = viewZ;
	});
}

void SWPalDrawers::DrawWall(const WallDrawerArgs& args) { DrawWallWithMode<BlendCopy>(args); }
void SWPalDrawers::DrawWallMasked(const WallDrawerArgs& args) { DrawWallWithMode<BlendMasked>(args); }
void SWPalDrawers::DrawWallAdd(const WallDrawerArgs& args) { DrawWallWithMode<BlendAdd>(args); }
void SWPalDrawers::DrawWallAddClamp(const WallDrawerArgs& args) { DrawWallWithMode<BlendAddClamp>(args); }
void SWPalDrawers::DrawWallSubClamp(const WallDrawerArgs& args) { DrawWallWithMode<BlendSubClamp>(args); }
void SWPalDrawers::DrawWallRevSubClamp(const WallDrawerArgs& args) { DrawWallWithMode<BlendRevSubClamp>(args); }

// --- skies -------------------------------------------------------------------

namespace palette_kernels
{

inline uint8_t SolidSkyColor(uint32_t c)
{
	return RGB32k[((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F)];
}

inline uint8_t FadeSkyTexel(uint32_t solid, uint8_t texel, int a)
{
	const PalEntry s = PalEntry(solid);
	const PalEntry t = Colors()[texel];
	const int r = std::min(((256 - a) * s.r + a * t.r) >> 10, 63);
	const int g = std::min(((256 - a) * s.g + a * t.g) >> 10, 63);
	const int b = std::min(((256 - a) * s.b + a * t.b) >> 10, 63);
	return RGB256k[(r << 12) | (g << 6) | b];
}

// Rows of the band that ends at bound, from position frac.
inline int BandRows(int64_t bound, uint32_t frac, uint32_t step, int count)
{
	const int32_t signedStep = static_cast<int32_t>(step);
	if (signedStep == 0)
		return 0;
	const int64_t rows = (bound - static_cast<int64_t>(static_cast<int32_t>(frac))) / signedStep;
	return static_cast<int>(std::clamp<int64_t>(rows, 0, count));
}

template<bool Double>
void DrawSkyColumn(const SkyDrawerArgs& args)
{
	if (args.viewport == nullptr || args.count <= 0 || args.frontColumn == nullptr)
		return;
	const int pitch = Pitch(args.viewport);
	const uint8_t* front = static_cast<const uint8_t*>(args.frontColumn);
	const uint8_t* back = static_cast<const uint8_t*>(args.backColumn);
	const uint32_t frontHeight = static_cast<uint32_t>(std::max(args.frontTextureHeight, 1));
	const int backLast = std::max(args.backTextureHeight, 1) - 1;
	uint8_t* dest = args.dest;
	uint32_t frac = args.textureFrac;
	const uint32_t step = args.textureStep;

	auto texelAt = [&](uint32_t position) {
		const uint32_t row = (frontHeight * ((position >> 8) & 0xFFFF)) >> 16;
		uint8_t texel = front[row];
		if (Double && texel == 0 && back != nullptr)
			texel = back[std::min<int>(static_cast<int>(row), backLast)];
		return texel;
	};

	if (!args.fadeSky)
	{
		for (int i = 0; i < args.count; i++)
		{
			*dest = texelAt(frac);
			frac += step;
			dest += pitch;
		}
		return;
	}

	const int count = args.count;
	const int topRows = BandRows(0, frac, step, count);
	const int fadeInRows = BandRows(0x400000, frac, step, count);
	const int solidRows = BandRows(0x1C00000, frac, step, count);
	const int fadeOutRows = BandRows(0x2000000, frac, step, count);
	const uint8_t top = SolidSkyColor(args.solidTopColor);
	const uint8_t bottom = SolidSkyColor(args.solidBottomColor);
	int row = 0;
	for (; row < topRows; row++, frac += step, dest += pitch)
		*dest = top;
	for (; row < fadeInRows; row++, frac += step, dest += pitch)
		*dest = FadeSkyTexel(args.solidTopColor, texelAt(frac), static_cast<int>(frac >> 14) & 0x1FF);
	for (; row < solidRows; row++, frac += step, dest += pitch)
		*dest = texelAt(frac);
	for (; row < fadeOutRows; row++, frac += step, dest += pitch)
		*dest = FadeSkyTexel(args.solidBottomColor, texelAt(frac), static_cast<int>((0x2000000 - frac) >> 14) & 0x1FF);
	for (; row < count; row++, frac += step, dest += pitch)
		*dest = bottom;
}

}

void SWPalDrawers::DrawSingleSkyColumn(const SkyDrawerArgs& args) { DrawSkyColumn<false>(args); }
void SWPalDrawers::DrawDoubleSkyColumn(const SkyDrawerArgs& args) { DrawSkyColumn<true>(args); }

// --- sprite columns ----------------------------------------------------------

void SWPalDrawers::DrawColumn(const SpriteDrawerArgs& args)
{
	if (args.dynamicLight == 0)
	{
		DrawSpriteColumn<BlendCopy, SourceTexture>(args);
		return;
	}
	if (args.count <= 0 || args.viewport == nullptr)
		return;
	const double lightValue = std::fmin(args.light, 24.0f);
	const int darkness =
		static_cast<int>(std::clamp((lightValue - args.shade / 65536.0) * (-1.0 / 32.0), 0.0, 0.96875) * 65536.0);
	const uint32_t brightness = 256 - (darkness >> 8);
	const uint32_t add[3] = {
		std::min<uint32_t>(brightness + ((args.dynamicLight >> 16) & 0xFF), 256) - brightness,
		std::min<uint32_t>(brightness + ((args.dynamicLight >> 8) & 0xFF), 256) - brightness,
		std::min<uint32_t>(brightness + (args.dynamicLight & 0xFF), 256) - brightness,
	};
	const int pitch = Pitch(args.viewport);
	const uint8_t* colormap = args.Colormap(args.viewport);
	const uint8_t* source = static_cast<const uint8_t*>(args.source);
	uint8_t* dest = args.dest;
	uint32_t frac = static_cast<uint32_t>(args.textureFrac);
	for (int i = 0; i < args.count; i++)
	{
		const uint8_t texel = source[frac >> 16];
		*dest = AddDynamicLight(texel, colormap[texel], add[0], add[1], add[2]);
		dest += pitch;
		frac += static_cast<uint32_t>(args.textureStep);
	}
}

void SWPalDrawers::FillColumn(const SpriteDrawerArgs& args) { DrawSpriteColumn<BlendCopy, SourceFill>(args); }
void SWPalDrawers::FillAddColumn(const SpriteDrawerArgs& args) { DrawSpriteColumn<BlendAdd, SourceFill>(args); }
void SWPalDrawers::FillAddClampColumn(const SpriteDrawerArgs& args) { DrawSpriteColumn<BlendAddClamp, SourceFill>(args); }
void SWPalDrawers::FillSubClampColumn(const SpriteDrawerArgs& args) { DrawSpriteColumn<BlendSubClamp, SourceFill>(args); }
void SWPalDrawers::FillRevSubClampColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendRevSubClamp, SourceFill>(args);
}
void SWPalDrawers::DrawAddColumn(const SpriteDrawerArgs& args) { DrawSpriteColumn<BlendAdd, SourceTexture>(args); }
void SWPalDrawers::DrawTranslatedColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendCopy, SourceTranslated>(args);
}
void SWPalDrawers::DrawTranslatedAddColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendAdd, SourceTranslated>(args);
}
void SWPalDrawers::DrawAddClampColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendAddClamp, SourceTexture>(args);
}
void SWPalDrawers::DrawAddClampTranslatedColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendAddClamp, SourceTranslated>(args);
}
void SWPalDrawers::DrawSubClampColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendSubClamp, SourceTexture>(args);
}
void SWPalDrawers::DrawSubClampTranslatedColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendSubClamp, SourceTranslated>(args);
}
void SWPalDrawers::DrawRevSubClampColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendRevSubClamp, SourceTexture>(args);
}
void SWPalDrawers::DrawRevSubClampTranslatedColumn(const SpriteDrawerArgs& args)
{
	DrawSpriteColumn<BlendRevSubClamp, SourceTranslated>(args);
}

void SWPalDrawers::DrawShadedColumn(const SpriteDrawerArgs& args)
{
	if (args.count <= 0 || args.viewport == nullptr)
		return;
	const int pitch = Pitch(args.viewport);
	const uint8_t* colormap = args.Colormap(args.viewport);
	const uint8_t* source = static_cast<const uint8_t*>(args.source);
	const uint8_t color = static_cast<uint8_t>(args.color);
	const PalEntry fill = Colors()[color];
	const bool trueRgb = r_blendmethod;
	uint8_t* dest = args.dest;
	uint32_t frac = static_cast<uint32_t>(args.textureFrac);
	for (int i = 0; i < args.count; i++)
	{
		const int k = std::min<int>(colormap[source[frac >> 16]], 64);
		if (k != 0)
		{
			if (trueRgb)
			{
				const PalEntry d = Colors()[*dest];
				const int r = std::min(((256 - 4 * k) * d.r + 4 * k * fill.r) >> 10, 63);
				const int g = std::min(((256 - 4 * k) * d.g + 4 * k * fill.g) >> 10, 63);
				const int b = std::min(((256 - 4 * k) * d.b + 4 * k * fill.b) >> 10, 63);
				*dest = RGB256k[(r << 12) | (g << 6) | b];
			}
			else
			{
				const uint32_t s = (AlphaColorPack[k][color] + AlphaColorPack[64 - k][*dest]) | 0x01F07C1F;
				*dest = RGB32k[(s & (s >> 15)) & 0x7FFF];
			}
		}
		dest += pitch;
		frac += static_cast<uint32_t>(args.textureStep);
	}
}

void SWPalDrawers::DrawAddClampShadedColumn(const SpriteDrawerArgs& args)
{
	if (args.count <= 0 || args.viewport == nullptr)
		return;
	const int pitch = Pitch(args.viewport);
	const uint8_t* colormap = args.Colormap(args.viewport);
	const uint8_t* source = static_cast<const uint8_t*>(args.source);
	const PalEntry fill = Colors()[static_cast<uint8_t>(args.color)];
	uint8_t* dest = args.dest;
	uint32_t frac = static_cast<uint32_t>(args.textureFrac);
	for (int i = 0; i < args.count; i++)
	{
		const int k = std::min<int>(colormap[source[frac >> 16]], 64);
		const PalEntry d = Colors()[*dest];
		const int r = std::min((4 * k * fill.r + 256 * d.r) >> 10, 63);
		const int g = std::min((4 * k * fill.g + 256 * d.g) >> 10, 63);
		const int b = std::min((4 * k * fill.b + 256 * d.b) >> 10, 63);
		*dest = RGB256k[(r << 12) | (g << 6) | b];
		dest += pitch;
		frac += static_cast<uint32_t>(args.textureStep);
	}
}

void SWPalDrawers::DrawFuzzColumn(const SpriteDrawerArgs& args)
{
	const int y1 = std::max(args.y1, 1);
	const int y2 = std::min(fuzzviewheight, args.y2);
	if (y2 < y1 || args.viewport == nullptr || colormapTable.maps == nullptr)
		return;
	const int count = y2 - y1 + 1;
	const uint8_t* map = colormapTable.maps;
	const int pitch = Pitch(args.viewport);
	uint8_t* dest = args.viewport->GetDest(args.x, y1);
	if (r_fuzzscale)
	{
		const int fuzzStep = (200 << 16) / std::max(fuzzviewheight, 1);
		const int xOffset = fuzz_random_x_offset[((args.x * 200) / std::max(fuzzviewheight, 1)) % 100];
		const int wrap = 50 << 16;
		int position = static_cast<int>(
			(static_cast<int64_t>(fuzzStep) * y1 + (static_cast<int64_t>(xOffset + fuzzpos.load()) << 16)) % wrap);
		for (int i = 0; i < count; i++)
		{
			*dest = map[fuzzoffset[position >> 16] * 256 + *dest];
			dest += pitch;
			position += fuzzStep;
			while (position >= wrap)
				position -= wrap;
		}
		return;
	}
	int index = fuzzpos.load();
	for (int i = 0; i < count; i++)
	{
		*dest = map[fuzzoffset[index] * 256 + *dest];
		dest += pitch;
		index = index == 49 ? 0 : index + 1;
	}
	R_UpdateFuzzPos(args);
}

void SWPalDrawers::DrawVoxelBlocks(const SpriteDrawerArgs& args, const VoxelBlock* blocks, int count)
{
	if (args.viewport == nullptr || args.viewport->renderTarget == nullptr)
		return;
	DCanvas* canvas = args.viewport->renderTarget;
	const int pitch = canvas->GetPitch();
	const uint8_t* colormap = args.Colormap(args.viewport);
	for (int i = 0; i < count; i++)
	{
		const VoxelBlock& block = blocks[i];
		uint8_t* dest = canvas->GetPixels() + block.x + static_cast<ptrdiff_t>(block.y) * pitch;
		int position = block.vPos;
		for (int row = 0; row < block.height; row++)
		{
			const uint8_t color = colormap[block.voxels[position >> 16]];
			std::fill(dest, dest + block.width, color);
			position += block.vStep;
			dest += pitch;
		}
	}
}

// --- spans ---------------------------------------------------------------------

void SWPalDrawers::DrawSpan(const SpanDrawerArgs& args) { DrawSpanAnySize<BlendCopy, false>(args); }
void SWPalDrawers::DrawSpanMasked(const SpanDrawerArgs& args) { DrawSpanAnySize<BlendCopy, true>(args); }
void SWPalDrawers::DrawSpanTranslucent(const SpanDrawerArgs& args) { DrawSpanAnySize<BlendAdd, false>(args); }
void SWPalDrawers::DrawSpanMaskedTranslucent(const SpanDrawerArgs& args) { DrawSpanAnySize<BlendAdd, true>(args); }
void SWPalDrawers::DrawSpanAddClamp(const SpanDrawerArgs& args) { DrawSpanAnySize<BlendAddClamp, false>(args); }
void SWPalDrawers::DrawSpanMaskedAddClamp(const SpanDrawerArgs& args) { DrawSpanAnySize<BlendAddClamp, true>(args); }

void SWPalDrawers::FillSpan(const SpanDrawerArgs& args)
{
	if (args.viewport == nullptr || args.x2 < args.x1)
		return;
	uint8_t* dest = args.viewport->GetDest(args.x1, args.y);
	std::fill(dest, dest + (args.x2 - args.x1 + 1), static_cast<uint8_t>(args.color));
}

void SWPalDrawers::DrawColoredSpan(const SpanDrawerArgs& args)
{
	FillSpan(args);
}

void SWPalDrawers::DrawFogBoundaryLine(const SpanDrawerArgs& args)
{
	if (args.viewport == nullptr)
		return;
	const uint8_t* colormap = args.Colormap(args.viewport);
	uint8_t* dest = args.viewport->GetDest(0, args.y);
	const int x2 = std::max(args.x2, args.x1);
	for (int x = args.x1; x <= x2; x++)
		dest[x] = colormap[dest[x]];
}

void SWPalDrawers::DrawTiltedSpan(const SpanDrawerArgs& args, const float plane_sz[3], const float plane_su[3],
	const float plane_sv[3], bool planeShade, int planeShadeValue, float planeLight, int viewX, int viewY,
	FDynamicColormap* basecolormap)
{
	if (args.viewport == nullptr || args.source == nullptr || args.x2 < args.x1)
		return;
	const int x1 = args.x1;
	const int x2 = std::min(args.x2, x1 + MaxTiltedSpan - 1);
	const int width = x2 - x1 + 1;
	const int cx = args.viewport->viewWindow.CenterX;
	const int cy = args.viewport->viewWindow.CenterY;
	const double dx = x1 - cx;
	const double dy = cy - args.y;
	double iz = static_cast<float>(plane_sz[0] * dx + plane_sz[1] * dy + plane_sz[2]);
	double uz = static_cast<float>(plane_su[0] * dx + plane_su[1] * dy + plane_su[2]);
	double vz = static_cast<float>(plane_sv[0] * dx + plane_sv[1] * dy + plane_sv[2]);

	uint8_t* colormap = args.Colormap(args.viewport);
	if (!planeShade || basecolormap == nullptr || basecolormap->maps == nullptr)
	{
		std::fill(tiltLighting, tiltLighting + width, colormap);
	}
	else
	{
		uint8_t* maps = basecolormap->maps;
		const double l0 = iz * planeLight;
		const double l1 = (iz + plane_sz[0] * (x2 - x1)) * planeLight;
		const int level0 = ColormapLevel(planeShadeValue, static_cast<float>(l0));
		if (x1 == x2 || level0 == ColormapLevel(planeShadeValue, static_cast<float>(l1)))
		{
			std::fill(tiltLighting, tiltLighting + width, maps + level0 * 256);
		}
		else
		{
			const double lstep = (l1 - l0) / (x2 - x1);
			for (int i = 0; i < width; i++)
				tiltLighting[i] = maps + ColormapLevel(planeShadeValue, static_cast<float>(l0 + i * lstep)) * 256;
		}
	}

	const uint8_t* source = static_cast<const uint8_t*>(args.source);
	const int xb = std::clamp(args.xBits, 0, 16);
	const int yb = std::clamp(args.yBits, 0, 16);
	const uint32_t columnMask = ((1u << xb) - 1) << yb;
	auto texel = [&](uint32_t u, uint32_t v) -> uint8_t {
		const uint32_t row = yb == 0 ? 0 : (v >> (32 - yb));
		const uint32_t col = (xb + yb) == 0 ? 0 : ((u >> (32 - xb - yb)) & columnMask);
		return source[row | col];
	};
	auto coord = [](int view, double value) { return static_cast<uint32_t>(view + static_cast<int64_t>(value)); };

	uint8_t* dest = args.viewport->GetDest(x1, args.y);
	float viewPos[3] = { args.viewPos[0], args.viewPos[1], args.viewPos[2] };
	auto shadePixel = [&](int i, uint8_t t) {
		uint8_t lit = tiltLighting[i][t];
		if (args.lightCount > 0)
		{
			const float pz = 1.0f / viewPos[2];
			const float px = viewPos[0] * pz;
			const float py = viewPos[1] * pz;
			uint32_t red = 0, green = 0, blue = 0;
			for (int l = 0; l < args.lightCount; l++)
			{
				const LightEntry& e = args.lights[l];
				const float ex = e.a - px, ey = e.b - py, ez = e.c - pz;
				const float dist = std::sqrt(ex * ex + ey * ey + ez * ez);
				float factor = 1.0f;
				if (e.d >= 0 && dist > 0)
					factor = std::max((args.normal[0] * ex + args.normal[1] * ey + args.normal[2] * ez) / dist, 0.0f);
				const float attenuation = factor * (256.0f - std::min(dist * std::fabs(e.d), 256.0f));
				const uint32_t att = attenuation > 0 ? static_cast<uint32_t>(attenuation) : 0;
				red += (((e.color >> 16) & 0xFF) * att) >> 8;
				green += (((e.color >> 8) & 0xFF) * att) >> 8;
				blue += ((e.color & 0xFF) * att) >> 8;
			}
			lit = AddDynamicLight(t, lit, red, green, blue);
		}
		dest[i] = lit;
		for (int k = 0; k < 3; k++)
			viewPos[k] += args.viewPosStep[k];
	};

	double s = uz / iz;
	double t = vz / iz;
	int i = 0;
	int remaining = width;
	while (remaining >= 16)
	{
		iz += plane_sz[0] * 16;
		uz += plane_su[0] * 16;
		vz += plane_sv[0] * 16;
		const double endS = uz / iz;
		const double endT = vz / iz;
		uint32_t u = coord(viewX, s);
		uint32_t v = coord(viewY, t);
		const uint32_t uStep = static_cast<uint32_t>(static_cast<int64_t>((endS - s) * 0.0625));
		const uint32_t vStep = static_cast<uint32_t>(static_cast<int64_t>((endT - t) * 0.0625));
		for (int k = 0; k < 16; k++, i++)
		{
			shadePixel(i, texel(u, v));
			u += uStep;
			v += vStep;
		}
		s = endS;
		t = endT;
		remaining -= 16;
	}
	if (remaining == 1)
	{
		shadePixel(i, texel(coord(viewX, s), coord(viewY, t)));
	}
	else if (remaining >= 2)
	{
		iz += plane_sz[0] * remaining;
		uz += plane_su[0] * remaining;
		vz += plane_sv[0] * remaining;
		const double endS = uz / iz;
		const double endT = vz / iz;
		uint32_t u = coord(viewX, s);
		uint32_t v = coord(viewY, t);
		const uint32_t uStep = static_cast<uint32_t>(static_cast<int64_t>((endS - s) / remaining));
		const uint32_t vStep = static_cast<uint32_t>(static_cast<int64_t>((endT - t) / remaining));
		for (int k = 0; k < remaining; k++, i++)
		{
			shadePixel(i, texel(u, v));
			u += uStep;
			v += vStep;
		}
	}
}

void SWPalDrawers::DrawParticleColumn(int x, int yl, int ycount, uint32_t fg, uint32_t alpha, uint32_t fracposx)
{
	RenderViewport* viewport = thread != nullptr ? thread->viewport.get() : nullptr;
	if (viewport == nullptr || viewport->renderTarget == nullptr || ycount <= 0)
		return;
	const int style = std::clamp(static_cast<int>(gl_particles_style), 0, 2);
	const uint32_t step = 0x400000u / static_cast<uint32_t>(ycount);
	uint32_t fracposy = step / 2;
	const int pitch = Pitch(viewport);
	uint8_t* dest = viewport->GetDest(x, yl);
	const uint32_t fr = (fg >> 16) & 0xFF, fgc = (fg >> 8) & 0xFF, fb = fg & 0xFF;
	const uint32_t column = std::min<uint32_t>(fracposx >> 16, 63);
	for (int i = 0; i < ycount; i++)
	{
		const uint32_t a = (alpha * particle_texture[style][column * 64 + std::min<uint32_t>(fracposy >> 16, 63)]) >> 7;
		const uint32_t inv = 256 - std::min<uint32_t>(a, 256);
		const PalEntry d = Colors()[*dest];
		const uint32_t r = std::min<uint32_t>((inv * d.r + a * fr) >> 10, 63);
		const uint32_t g = std::min<uint32_t>((inv * d.g + a * fgc) >> 10, 63);
		const uint32_t b = std::min<uint32_t>((inv * d.b + a * fb) >> 10, 63);
		*dest = RGB256k[(r << 12) | (g << 6) | b];
		dest += pitch;
		fracposy += step;
	}
}

}
