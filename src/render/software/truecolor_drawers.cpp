#include "render/software/truecolor_drawers.h"

#include <algorithm>
#include <cmath>

#include "draw2d/software_canvas.h"
#include "render/scene/sprite_settings.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_tables.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "textures/palette.h"

CVAR(Bool, r_magfilter, false, Archived | GlobalSection)
CVAR(Bool, r_minfilter, true, Archived | GlobalSection)
CVAR(Bool, r_mipmap, true, Archived | GlobalSection)
CVAR(Float, r_lod_bias, -1.5f, Archived | GlobalSection)

namespace swrenderer
{

namespace truecolor_kernels
{
}
using namespace truecolor_kernels;

int TruecolorDarkness(float light, int32_t shade)
{
	const double limited = std::fmin(static_cast<double>(light), 24.0);
	const double d = std::clamp((shade / 65536.0 - limited) / 32.0, 0.0, 0.96875);
	return static_cast<int>(d * 65536.0) >> 8;
}

SpanLevel ChooseSpanLevel(const SpanDrawerArgs& args)
{
	SpanLevel level;
	level.pixels = static_cast<const uint32_t*>(args.source);
	level.width = static_cast<uint32_t>(std::max(args.textureWidth, 0));
	level.height = static_cast<uint32_t>(std::max(args.textureHeight, 0));
	if (r_mipmap && args.sourceMipmapped)
	{
		// Unlike walls, a span only enters a level from a size of at least 3.
		int n = static_cast<int>(args.textureLOD);
		while (n >= 1 && level.width >= 3 && level.height >= 3)
		{
			level.pixels += static_cast<size_t>(level.width) * level.height;
			level.width /= 2;
			level.height /= 2;
			n--;
		}
	}
	level.filtered = args.textureLOD < 0 ? static_cast<bool>(r_magfilter) : static_cast<bool>(r_minfilter);
	level.is64 = level.width == 64 && level.height == 64;
	return level;
}

namespace truecolor_kernels
{

enum TrueBlend
{
	TrueCopy,
	TrueMasked,
	TrueAdd,
	TrueSub,
	TrueRevSub,
	// Spans only: the add weighted by the texel's alpha.
	TrueTexelAdd,
};

inline uint32_t R(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t B(uint32_t c) { return c & 0xFF; }
inline uint32_t A(uint32_t c) { return c >> 24; }
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Everything a call lights its pixels with.
struct Shading
{
	uint32_t darkness;
	uint32_t light;
	ColormapShadeConstants constants;
};

Shading MakeShading(const DrawerArgs& args, float lightValue, int32_t shadeValue)
{
	Shading s;
	s.darkness = static_cast<uint32_t>(TruecolorDarkness(lightValue, shadeValue));
	s.light = 256 - s.darkness;
	s.constants = args.ColormapConstants();
	return s;
}

// The shaded channels of a colour (alpha left 0).
template<bool Simple>
inline uint32_t Shade(uint32_t c, const Shading& s)
{
	if constexpr (Simple)
	{
		return Pack(0, (R(c) * s.light) >> 8, (G(c) * s.light) >> 8, (B(c) * s.light) >> 8);
	}
	else
	{
		const ColormapShadeConstants& k = s.constants;
		const uint32_t grey = (B(c) * 37 + G(c) * 143 + R(c) * 77) >> 8;
		auto channel = [&](uint32_t value, uint32_t fade, uint32_t lightChannel) {
			const uint32_t c1 = (value * (256 - k.desaturate) + grey * k.desaturate) >> 8;
			const uint32_t c2 = (c1 * s.light + fade * s.darkness) >> 8;
			return (c2 * lightChannel) >> 8;
		};
		return Pack(0, channel(R(c), k.fadeRed, k.lightRed), channel(G(c), k.fadeGreen, k.lightGreen),
			channel(B(c), k.fadeBlue, k.lightBlue));
	}
}

// Adds the light sums of walls and spans to a shaded colour.
inline uint32_t AddLight(uint32_t texel, uint32_t shaded, uint32_t sr, uint32_t sg, uint32_t sb)
{
	sr = std::min<uint32_t>(sr, 256);
	sg = std::min<uint32_t>(sg, 256);
	sb = std::min<uint32_t>(sb, 256);
	return Pack(0, std::min<uint32_t>(R(shaded) + ((R(texel) * sr) >> 8), 255),
		std::min<uint32_t>(G(shaded) + ((G(texel) * sg) >> 8), 255),
		std::min<uint32_t>(B(shaded) + ((B(texel) * sb) >> 8), 255));
}

// Lights a column texel with the sprite's dynamic light.
template<bool Simple>
inline uint32_t LightColumnTexel(uint32_t c, const Shading& s, uint32_t dynamicLight)
{
	if (dynamicLight == 0)
		return Shade<Simple>(c, s);
	const uint32_t mr = std::min<uint32_t>(s.light + R(dynamicLight), 256);
	const uint32_t mg = std::min<uint32_t>(s.light + G(dynamicLight), 256);
	const uint32_t mb = std::min<uint32_t>(s.light + B(dynamicLight), 256);
	if constexpr (Simple)
	{
		return Pack(0, (R(c) * mr) >> 8, (G(c) * mg) >> 8, (B(c) * mb) >> 8);
	}
	else
	{
		const uint32_t shaded = Shade<false>(c, s);
		return Pack(0, std::min<uint32_t>(R(shaded) + ((R(c) * (mr - s.light)) >> 8), 255),
			std::min<uint32_t>(G(shaded) + ((G(c) * (mg - s.light)) >> 8), 255),
			std::min<uint32_t>(B(shaded) + ((B(c) * (mb - s.light)) >> 8), 255));
	}
}

inline uint32_t Bilinear(uint32_t v00, uint32_t v01, uint32_t v10, uint32_t v11, uint32_t fx, uint32_t fy)
{
	const uint32_t w00 = (16 - fx) * (16 - fy);
	const uint32_t w01 = (16 - fx) * fy;
	const uint32_t w10 = fx * (16 - fy);
	const uint32_t w11 = fx * fy;
	uint32_t result = 0;
	for (int shift = 0; shift < 32; shift += 8)
	{
		const uint32_t v = (w00 * ((v00 >> shift) & 0xFF) + w01 * ((v01 >> shift) & 0xFF) +
							   w10 * ((v10 >> shift) & 0xFF) + w11 * ((v11 >> shift) & 0xFF) + 127) >> 8;
		result |= v << shift;
	}
	return result;
}

// Blends a lit colour (alpha 0) into the destination by mode; texel alpha
// weighs the source with srcAlpha and destAlpha (both 16.16).
template<int Mode>
inline void BlendPixel(uint32_t* dest, uint32_t lit, uint32_t texelAlpha, int32_t srcAlpha, int32_t destAlpha)
{
	if constexpr (Mode == TrueCopy)
	{
		*dest = lit | 0xFF000000;
	}
	else if constexpr (Mode == TrueMasked)
	{
		*dest = lit | (texelAlpha << 24);
	}
	else
	{
		const uint32_t a = texelAlpha + (texelAlpha >> 7);
		const int32_t sa = srcAlpha >> 8;
		const int32_t da = destAlpha >> 8;
		const int32_t srcF = (sa * static_cast<int32_t>(a) + 128) >> 8;
		const int32_t destF = ((da - 256) * static_cast<int32_t>(a) + 65664) >> 8;
		const uint32_t d = *dest;
		auto channel = [&](uint32_t l, uint32_t dc) -> uint32_t {
			const int32_t ls = static_cast<int32_t>(l) * srcF;
			const int32_t ds = static_cast<int32_t>(dc) * destF;
			if constexpr (Mode == TrueAdd)
				return static_cast<uint32_t>(std::min((ds + ls) >> 8, 255));
			else if constexpr (Mode == TrueSub)
				return static_cast<uint32_t>(std::max(ls - ds, 0) >> 8);
			else
				return static_cast<uint32_t>(std::max(ds - ls, 0) >> 8);
		};
		*dest = Pack(0xFF, channel(R(lit), R(d)), channel(G(lit), G(d)), channel(B(lit), B(d)));
	}
}

int PitchOf(const RenderViewport* viewport)
{
	return viewport->renderTarget->GetPitch();
}

// --- wall kernels -------------------------------------------------------------------

template<int Mode, bool Simple, bool Filtered>
void WallKernel(const WallColumnDrawerArgs& column, const Shading& shading, int pitch)
{
	const WallDrawerArgs& wall = *column.wallArgs;
	const uint32_t* source = static_cast<const uint32_t*>(column.source);
	const uint32_t* source2 = static_cast<const uint32_t*>(column.source2);
	uint32_t* dest = reinterpret_cast<uint32_t*>(column.dest);
	uint32_t frac = column.textureFrac;
	const uint32_t step = column.textureFracStep;
	const uint32_t h = static_cast<uint32_t>(column.textureHeight);
	const uint32_t fx = column.textureFracX;
	const uint32_t half = Filtered ? (h + 0x7FFFFFFFu) / h : 0;
	float viewZ = column.viewPos[2];
	for (int row = 0; row < column.count; row++)
	{
		uint32_t texel;
		if constexpr (Filtered)
		{
			const uint32_t pos = frac - (half & 0x7FFFFFFF);
			const uint32_t r0 = (h * (pos >> 16)) >> 16;
			const uint32_t t = h * ((pos + 2 * half + 1) >> 16);
			const uint32_t r1 = t >> 16;
			const uint32_t fy = (t >> 12) & 15;
			texel = Bilinear(source[r0], source[r1], source2[r0], source2[r1], fx, fy);
		}
		else
		{
			texel = source[(h * (frac >> 16)) >> 16];
		}
		frac += step;
		if (Mode != TrueMasked || texel != 0)
		{
			uint32_t lit = Shade<Simple>(texel, shading);
			if (column.lightCount > 0)
			{
				uint32_t sr, sg, sb;
				WallLightSums(column, viewZ, sr, sg, sb);
				lit = AddLight(texel, lit, sr, sg, sb);
			}
			BlendPixel<Mode>(dest, lit, A(texel), wall.srcAlpha, wall.destAlpha);
		}
		dest += pitch;
		viewZ += column.viewPosStep[2];
	}
}

template<int Mode>
void RunWallKernel(const WallColumnDrawerArgs& column, const Shading& shading, int pitch)
{
	const bool filtered = column.source2 != nullptr;
	if (shading.constants.simpleShade)
		filtered ? WallKernel<Mode, true, true>(column, shading, pitch) : WallKernel<Mode, true, false>(column, shading, pitch);
	else
		filtered ? WallKernel<Mode, false, true>(column, shading, pitch)
				 : WallKernel<Mode, false, false>(column, shading, pitch);
}

// --- column kernels -----------------------------------------------------------------

enum TrueSource
{
	Tc32,
	TcTranslated,
	TcFill,
};

template<int Mode, int Source, bool Simple, bool Filtered>
void ColumnKernel(const SpriteDrawerArgs& args, const Shading& shading, int pitch)
{
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.dest);
	uint32_t frac = static_cast<uint32_t>(args.textureFrac);
	const uint32_t step = static_cast<uint32_t>(args.textureStep);
	const uint32_t h = static_cast<uint32_t>(std::max(args.textureHeight, 1));
	const uint32_t* source32 = static_cast<const uint32_t*>(args.source);
	const uint32_t* source2 = static_cast<const uint32_t*>(args.source2);
	const uint8_t* source8 = static_cast<const uint8_t*>(args.source);
	const uint32_t* translation = reinterpret_cast<const uint32_t*>(args.translation);
	const uint32_t fx = static_cast<uint32_t>(args.textureFracX) & 15;
	uint32_t fillLit = 0;
	if constexpr (Source == TcFill)
		fillLit = LightColumnTexel<Simple>(args.fillColorArgb, shading, args.dynamicLight);
	for (int row = 0; row < args.count; row++)
	{
		uint32_t texel;
		if constexpr (Source == TcFill)
		{
			texel = args.fillColorArgb;
		}
		else if constexpr (Source == TcTranslated)
		{
			texel = translation[source8[frac >> 16]];
		}
		else if constexpr (Filtered)
		{
			const int32_t half = static_cast<int32_t>((h + 0x1FFFFFFFu) / h);
			const uint32_t pos = frac - (static_cast<uint32_t>(half) & 0x7FFFFFFF);
			uint32_t p0 = pos;
			uint32_t p1 = pos + 2 * static_cast<uint32_t>(half) + 1;
			if (p0 >= 0x40000000)
				p0 = 0x40000000;
			if (p1 >= 0x40000000)
				p1 = 0x40000000;
			const uint32_t r0 = std::min((h * (p0 >> 14)) >> 16, h - 1);
			const uint32_t t = h * (p1 >> 14);
			const uint32_t r1 = std::min(t >> 16, h - 1);
			const uint32_t fy = (t >> 12) & 15;
			texel = Bilinear(source32[r0], source32[r1], source2[r0], source2[r1], fx, fy);
		}
		else
		{
			texel = source32[(h * ((frac >> 14) & 0xFFFF)) >> 16];
		}
		const uint32_t lit =
			Source == TcFill ? fillLit : LightColumnTexel<Simple>(texel, shading, args.dynamicLight);
		BlendPixel<Mode>(dest, lit, A(texel), args.srcAlpha, args.destAlpha);
		dest += pitch;
		frac += step;
	}
}

template<int Mode, int Source>
void RunColumn(const SpriteDrawerArgs& args)
{
	if (args.count < 1 || args.viewport == nullptr || (Source != TcFill && args.source == nullptr) ||
		(Source == TcTranslated && args.translation == nullptr))
		return;
	const Shading shading = MakeShading(args, args.light, args.shade);
	const int pitch = PitchOf(args.viewport);
	const bool filtered = Source == Tc32 && args.source2 != nullptr;
	if (shading.constants.simpleShade)
		filtered ? ColumnKernel<Mode, Source, true, true>(args, shading, pitch)
				 : ColumnKernel<Mode, Source, true, false>(args, shading, pitch);
	else
		filtered ? ColumnKernel<Mode, Source, false, true>(args, shading, pitch)
				 : ColumnKernel<Mode, Source, false, false>(args, shading, pitch);
}

// --- spans ------------------------------------------------------------------------------

template<bool Simple, bool Filtered, bool Is64, int Mode>
void SpanKernel(const SpanDrawerArgs& args, const uint32_t* pixels, uint32_t w, uint32_t h, const Shading& shading)
{
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.viewport->GetDest(args.x1, args.y));
	uint32_t xfrac = args.xFrac;
	uint32_t yfrac = args.yFrac;
	float viewX = args.viewPos[0];
	for (int x = args.x1; x <= args.x2; x++)
	{
		uint32_t texel;
		if constexpr (Is64 && !Filtered)
		{
			texel = pixels[((xfrac >> 20) & 0xFC0) | (yfrac >> 26)];
		}
		else if constexpr (Is64)
		{
			const uint32_t px = xfrac - (1u << 25);
			const uint32_t py = yfrac - (1u << 25);
			const uint32_t c0 = px >> 26, c1 = (c0 + 1) & 63;
			const uint32_t r0 = py >> 26, r1 = (r0 + 1) & 63;
			texel = Bilinear(pixels[c0 * 64 + r0], pixels[c0 * 64 + r1], pixels[c1 * 64 + r0], pixels[c1 * 64 + r1],
				(px >> 22) & 15, (py >> 22) & 15);
		}
		else if constexpr (!Filtered)
		{
			const uint32_t c = (w * (xfrac >> 16)) >> 16;
			const uint32_t r = (h * (yfrac >> 16)) >> 16;
			texel = pixels[c * h + r];
		}
		else
		{
			const uint32_t hx = 0x80000000u / w;
			const uint32_t hy = 0x80000000u / h;
			const uint32_t px = xfrac - hx;
			const uint32_t py = yfrac - hy;
			const uint32_t tx = w * (px >> 16);
			const uint32_t ty = h * (py >> 16);
			const uint32_t c0 = tx >> 16, r0 = ty >> 16;
			const uint32_t c1 = (w * ((px + 2 * hx) >> 16)) >> 16;
			const uint32_t r1 = (h * ((py + 2 * hy) >> 16)) >> 16;
			texel = Bilinear(pixels[c0 * h + r0], pixels[c0 * h + r1], pixels[c1 * h + r0], pixels[c1 * h + r1],
				(tx >> 12) & 15, (ty >> 12) & 15);
		}
		xfrac += args.xStep;
		yfrac += args.yStep;

		if (!(Mode == TrueMasked && texel == 0))
		{
			uint32_t lit = Shade<Simple>(texel, shading);
			if (args.lightCount > 0)
			{
				uint32_t sr = 0, sg = 0, sb = 0;
				for (int i = 0; i < args.lightCount; i++)
				{
					const LightEntry& e = args.lights[i];
					const float dx = e.a - viewX;
					const float d2 = dx * dx + e.b;
					const float dist = std::sqrt(d2);
					float att = 256.0f - std::min(dist > 0 ? d2 * e.d / dist : 0.0f, 256.0f);
					if (e.c != 0.0f)
						att *= dist > 0 ? e.c / dist : 1.0f;
					const uint32_t a = att > 0 ? static_cast<uint32_t>(att) : 0;
					sr += (R(e.color) * a) >> 8;
					sg += (G(e.color) * a) >> 8;
					sb += (B(e.color) * a) >> 8;
				}
				lit = AddLight(texel, lit, sr, sg, sb);
			}
			if constexpr (Mode == TrueAdd)
			{
				// The plain translucent spans weigh by the record alone.
				const uint32_t sa = static_cast<uint32_t>(args.srcAlpha) >> 8;
				const uint32_t da = static_cast<uint32_t>(args.destAlpha) >> 8;
				const uint32_t d = *dest;
				*dest = Pack(0xFF, std::min((R(d) * da + R(lit) * sa) >> 8, 255u),
					std::min((G(d) * da + G(lit) * sa) >> 8, 255u), std::min((B(d) * da + B(lit) * sa) >> 8, 255u));
			}
			else if constexpr (Mode == TrueTexelAdd)
			{
				BlendPixel<TrueAdd>(dest, lit, A(texel), args.srcAlpha, args.destAlpha);
			}
			else
			{
				BlendPixel<Mode>(dest, lit, A(texel), args.srcAlpha, args.destAlpha);
			}
		}
		dest++;
		viewX += args.viewPosStep[0];
	}
}

// Span modes: copy, masked, translucent (record weights) and masked
// translucent (texel weights).
template<int Mode>
void RunSpan(const SpanDrawerArgs& args)
{
	if (args.viewport == nullptr || args.source == nullptr || args.x2 < args.x1 || args.textureWidth <= 0 ||
		args.textureHeight <= 0)
		return;
	const SpanLevel level = ChooseSpanLevel(args);
	const uint32_t* pixels = level.pixels;
	const uint32_t w = level.width;
	const uint32_t h = level.height;
	const bool filtered = level.filtered;
	const bool is64 = level.is64;
	const Shading shading = MakeShading(args, args.light, args.shade);
	const bool simple = shading.constants.simpleShade;
	const int variant = (simple ? 4 : 0) | (filtered ? 2 : 0) | (is64 ? 1 : 0);
	switch (variant)
	{
	case 0: SpanKernel<false, false, false, Mode>(args, pixels, w, h, shading); break;
	case 1: SpanKernel<false, false, true, Mode>(args, pixels, w, h, shading); break;
	case 2: SpanKernel<false, true, false, Mode>(args, pixels, w, h, shading); break;
	case 3: SpanKernel<false, true, true, Mode>(args, pixels, w, h, shading); break;
	case 4: SpanKernel<true, false, false, Mode>(args, pixels, w, h, shading); break;
	case 5: SpanKernel<true, false, true, Mode>(args, pixels, w, h, shading); break;
	case 6: SpanKernel<true, true, false, Mode>(args, pixels, w, h, shading); break;
	default: SpanKernel<true, true, true, Mode>(args, pixels, w, h, shading); break;
	}
}

// --- skies ------------------------------------------------------------------------------------

template<bool Double>
void SkyColumn(const SkyDrawerArgs& args)
{
	if (args.viewport == nullptr || args.count <= 0 || args.frontColumn == nullptr)
		return;
	const int pitch = PitchOf(args.viewport);
	const uint32_t* front = static_cast<const uint32_t*>(args.frontColumn);
	const uint32_t* back = static_cast<const uint32_t*>(args.backColumn);
	const uint32_t height = static_cast<uint32_t>(std::max(args.frontTextureHeight, 1));
	const uint32_t backLast = static_cast<uint32_t>(std::max(args.backTextureHeight, 1) - 1);
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.dest);
	uint32_t p = args.textureFrac;
	const uint32_t s = args.textureStep;
	auto texelAt = [&](uint32_t position) -> uint32_t {
		const uint32_t index = (height * ((position >> 8) & 0xFFFF)) >> 16;
		const uint32_t texel = front[index];
		if (Double && texel == 0 && back != nullptr)
			return back[std::min(index, backLast)] | 0xFF000000;
		return Double ? texel : (texel | 0xFF000000);
	};
	auto mix = [](uint32_t solid, uint32_t texel, uint32_t a) {
		return Pack(0xFF, ((256 - a) * R(solid) + a * R(texel)) >> 8, ((256 - a) * G(solid) + a * G(texel)) >> 8,
			((256 - a) * B(solid) + a * B(texel)) >> 8);
	};

	const int count = args.count;
	if (!args.fadeSky)
	{
		for (int row = 0; row < count; row++, p += s, dest += pitch)
			*dest = texelAt(p);
		return;
	}
	const int32_t start = static_cast<int32_t>(p);
	const int32_t step = static_cast<int32_t>(s);
	auto rowsTo = [&](int64_t bound) -> int64_t { return step == 0 ? 0 : (bound - start) / step; };
	const int64_t nT = step == 0 ? 0 : static_cast<int64_t>(start) / step;
	const int64_t nA = rowsTo(0x400000);
	const int64_t nB = rowsTo(0x1C00000);
	const int64_t nC = rowsTo(0x2000000);
	int row = 0;
	if (nT <= 0)
		for (const int64_t end = std::min<int64_t>(count, -nT); row < end; row++, p += s, dest += pitch)
			*dest = args.solidTopColor;
	if (nA >= 0)
		for (const int64_t end = std::min<int64_t>(count, nA); row < end; row++, p += s, dest += pitch)
			*dest = mix(args.solidTopColor, texelAt(p),
				static_cast<uint32_t>(std::clamp(static_cast<int32_t>(p) >> 14, 0, 256)));
	if (nB >= 0)
		for (const int64_t end = std::min<int64_t>(count, nB); row < end; row++, p += s, dest += pitch)
			*dest = texelAt(p);
	if (nC >= 0)
		for (const int64_t end = std::min<int64_t>(count, nC); row < end; row++, p += s, dest += pitch)
			*dest = mix(args.solidTopColor, texelAt(p),
				static_cast<uint32_t>(std::clamp((0x2000000 - static_cast<int32_t>(p)) >> 14, 0, 256)));
	for (; row < count; row++, dest += pitch)
		*dest = args.solidBottomColor;
}

}

SWTruecolorDrawers::SWTruecolorDrawers(RenderThread* thread) : SWPixelFormatDrawers(thread)
{
}

// The true-colour column step: mip level and filter by the level of detail
// of the column's steps, then the columns of that level.
template<int Mode>
void SWTruecolorDrawers::DrawWallWithMode(const WallDrawerArgs& args)
{
	const RenderViewport* viewport = args.viewport;
	if (viewport == nullptr || viewport->renderTarget == nullptr || args.texturePixels == nullptr ||
		args.textureWidth <= 0 || args.textureHeight <= 0)
		return;
	const int pitch = PitchOf(viewport);
	const uint32_t* pixels = static_cast<const uint32_t*>(args.texturePixels);
	const Shading base = MakeShading(args, args.light, args.shade);
	const float lodBias = r_lod_bias;
	const bool magFilter = r_magfilter;
	const bool minFilter = r_minfilter;

	WalkWallColumns(*this, args, [&](int x, int y1, int y2, uint32_t uFrac, uint32_t vFrac, int32_t uStep, int32_t vStep) {
		WallColumnDrawerArgs& column = wallColumn;
		const double magnitude = std::max(std::fabs(static_cast<double>(vStep)), std::fabs(static_cast<double>(uStep)));
		const double lod = std::max(std::log2(magnitude / 4294967296.0) + lodBias, -1000.0);

		uint32_t w = static_cast<uint32_t>(args.textureWidth);
		uint32_t h = static_cast<uint32_t>(args.textureHeight);
		size_t offset = 0;
		if (args.mipmapped)
		{
			int n = static_cast<int>(lod);
			while (n > 0 && w >= 2 && h >= 2)
			{
				offset += static_cast<size_t>(w) * h;
				w /= 2;
				h /= 2;
				n--;
			}
		}
		const bool filtered = lod < 0 ? magFilter : minFilter;
		uint32_t c0;
		if (filtered)
		{
			const int64_t o = static_cast<int64_t>(w) * (uFrac >> 16) - 0x8000;
			int64_t c = (o >> 16) % static_cast<int64_t>(w);
			if (c < 0)
				c += w;
			c0 = static_cast<uint32_t>(c);
			const uint32_t c1 = (c0 + 1) % w;
			column.textureFracX = static_cast<uint32_t>((o >> 12) & 15);
			column.source2 = pixels + offset + static_cast<size_t>(c1) * h;
		}
		else
		{
			c0 = ((w * (uFrac >> 16)) >> 16) % w;
			column.source2 = nullptr;
			column.textureFracX = 0;
		}
		column.source = pixels + offset + static_cast<size_t>(c0) * h;
		column.textureHeight = static_cast<int32_t>(h);
		column.dest = viewport->GetDest(x, y1);
		column.destY = y1;
		column.count = y2 - y1;
		column.textureFrac = vFrac;
		column.textureFracStep = static_cast<uint32_t>(vStep);
		Shading shading = base;
		if (column.light != args.light || column.shade != args.shade)
		{
			shading.darkness = static_cast<uint32_t>(TruecolorDarkness(column.light, column.shade));
			shading.light = 256 - shading.darkness;
		}
		RunWallKernel<Mode>(column, shading, pitch);
	});
}

void SWTruecolorDrawers::DrawWall(const WallDrawerArgs& args) { DrawWallWithMode<TrueCopy>(args); }
void SWTruecolorDrawers::DrawWallMasked(const WallDrawerArgs& args) { DrawWallWithMode<TrueMasked>(args); }
void SWTruecolorDrawers::DrawWallAdd(const WallDrawerArgs& args) { DrawWallWithMode<TrueAdd>(args); }
void SWTruecolorDrawers::DrawWallAddClamp(const WallDrawerArgs& args) { DrawWallWithMode<TrueAdd>(args); }
void SWTruecolorDrawers::DrawWallSubClamp(const WallDrawerArgs& args) { DrawWallWithMode<TrueSub>(args); }
void SWTruecolorDrawers::DrawWallRevSubClamp(const WallDrawerArgs& args) { DrawWallWithMode<TrueRevSub>(args); }

void SWTruecolorDrawers::DrawSingleSkyColumn(const SkyDrawerArgs& args) { SkyColumn<false>(args); }
void SWTruecolorDrawers::DrawDoubleSkyColumn(const SkyDrawerArgs& args) { SkyColumn<true>(args); }

void SWTruecolorDrawers::DrawColumn(const SpriteDrawerArgs& args) { RunColumn<TrueCopy, Tc32>(args); }
void SWTruecolorDrawers::FillColumn(const SpriteDrawerArgs& args) { RunColumn<TrueCopy, TcFill>(args); }
void SWTruecolorDrawers::FillAddColumn(const SpriteDrawerArgs& args) { RunColumn<TrueAdd, TcFill>(args); }
void SWTruecolorDrawers::FillAddClampColumn(const SpriteDrawerArgs& args) { RunColumn<TrueAdd, TcFill>(args); }
void SWTruecolorDrawers::FillSubClampColumn(const SpriteDrawerArgs& args) { RunColumn<TrueSub, TcFill>(args); }
void SWTruecolorDrawers::FillRevSubClampColumn(const SpriteDrawerArgs& args) { RunColumn<TrueRevSub, TcFill>(args); }
void SWTruecolorDrawers::DrawAddColumn(const SpriteDrawerArgs& args) { RunColumn<TrueAdd, Tc32>(args); }
void SWTruecolorDrawers::DrawTranslatedColumn(const SpriteDrawerArgs& args) { RunColumn<TrueCopy, TcTranslated>(args); }
void SWTruecolorDrawers::DrawTranslatedAddColumn(const SpriteDrawerArgs& args) { RunColumn<TrueAdd, TcTranslated>(args); }
void SWTruecolorDrawers::DrawAddClampColumn(const SpriteDrawerArgs& args) { RunColumn<TrueAdd, Tc32>(args); }
void SWTruecolorDrawers::DrawAddClampTranslatedColumn(const SpriteDrawerArgs& args)
{
	RunColumn<TrueAdd, TcTranslated>(args);
}
void SWTruecolorDrawers::DrawSubClampColumn(const SpriteDrawerArgs& args) { RunColumn<TrueSub, Tc32>(args); }
void SWTruecolorDrawers::DrawSubClampTranslatedColumn(const SpriteDrawerArgs& args)
{
	RunColumn<TrueSub, TcTranslated>(args);
}
void SWTruecolorDrawers::DrawRevSubClampColumn(const SpriteDrawerArgs& args) { RunColumn<TrueRevSub, Tc32>(args); }
void SWTruecolorDrawers::DrawRevSubClampTranslatedColumn(const SpriteDrawerArgs& args)
{
	RunColumn<TrueRevSub, TcTranslated>(args);
}

namespace truecolor_kernels
{

template<bool Add, bool Simple>
void ShadedColumnKernel(const SpriteDrawerArgs& args, const Shading& shading)
{
	const uint32_t l8 = shading.light >> 8;
	const uint32_t src = args.srcColor;
	const uint32_t scaled = Pack(0, (R(src) * (256 - l8)) >> 8, (G(src) * (256 - l8)) >> 8, (B(src) * (256 - l8)) >> 8);
	const uint32_t color = LightColumnTexel<Simple>(scaled, shading, args.dynamicLight);
	const uint8_t* map = args.baseColormap != nullptr ? args.baseColormap->maps : args.translation;
	const uint8_t* source = static_cast<const uint8_t*>(args.source);
	const int pitch = PitchOf(args.viewport);
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.dest);
	uint32_t frac = static_cast<uint32_t>(args.textureFrac);
	for (int row = 0; row < args.count; row++)
	{
		const uint32_t alpha = std::min<uint32_t>(map[source[frac >> 16]], 64) * 4;
		const uint32_t d = *dest;
		if constexpr (Add)
			*dest = Pack(0xFF, std::min(R(d) + ((alpha * R(color)) >> 8), 255u),
				std::min(G(d) + ((alpha * G(color)) >> 8), 255u), std::min(B(d) + ((alpha * B(color)) >> 8), 255u));
		else
			*dest = Pack(0xFF, ((256 - alpha) * R(d) + alpha * R(color)) >> 8,
				((256 - alpha) * G(d) + alpha * G(color)) >> 8, ((256 - alpha) * B(d) + alpha * B(color)) >> 8);
		dest += pitch;
		frac += static_cast<uint32_t>(args.textureStep);
	}
}

template<bool Add>
void RunShadedColumn(const SpriteDrawerArgs& args)
{
	if (args.count < 1 || args.viewport == nullptr || args.source == nullptr ||
		(args.baseColormap == nullptr ? args.translation == nullptr : args.baseColormap->maps == nullptr))
		return;
	const Shading shading = MakeShading(args, args.light, args.shade);
	if (shading.constants.simpleShade)
		ShadedColumnKernel<Add, true>(args, shading);
	else
		ShadedColumnKernel<Add, false>(args, shading);
}

}

void SWTruecolorDrawers::DrawShadedColumn(const SpriteDrawerArgs& args) { RunShadedColumn<false>(args); }
void SWTruecolorDrawers::DrawAddClampShadedColumn(const SpriteDrawerArgs& args) { RunShadedColumn<true>(args); }

void SWTruecolorDrawers::DrawFuzzColumn(const SpriteDrawerArgs& args)
{
	const int y1 = std::max(args.y1, 1);
	const int y2 = std::min(args.y2, fuzzviewheight);
	if (y2 < y1 || args.viewport == nullptr)
		return;
	const int count = y2 - y1 + 1;
	const int pitch = PitchOf(args.viewport);
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.viewport->GetDest(args.x, y1));
	auto darken = [](uint32_t c, uint32_t f) {
		return Pack(0xFF, (R(c) * (32 - f)) >> 5, (G(c) * (32 - f)) >> 5, (B(c) * (32 - f)) >> 5);
	};
	if (r_fuzzscale)
	{
		const int height = std::max(fuzzviewheight, 1);
		const int step = (200 << 16) / height;
		const int k = fuzz_random_x_offset[((args.x * 200) / height) % 100];
		const int wrap = 50 << 16;
		int position = static_cast<int>(
			(static_cast<int64_t>(step) * y1 + (static_cast<int64_t>(k + fuzzpos.load()) << 16)) % wrap);
		for (int i = 0; i < count; i++)
		{
			*dest = darken(*dest, static_cast<uint32_t>(fuzzoffset[position >> 16]));
			position += step;
			while (position >= wrap)
				position -= wrap;
			dest += pitch;
		}
		return;
	}
	int index = fuzzpos.load();
	for (int i = 0; i < count; i++)
	{
		*dest = darken(*dest, static_cast<uint32_t>(fuzzoffset[index]));
		index = index == 49 ? 0 : index + 1;
		dest += pitch;
	}
	R_UpdateFuzzPos(args);
}

void SWTruecolorDrawers::DrawVoxelBlocks(const SpriteDrawerArgs& args, const VoxelBlock* blocks, int count)
{
	if (args.viewport == nullptr || args.viewport->renderTarget == nullptr)
		return;
	DCanvas* canvas = args.viewport->renderTarget;
	for (int i = 0; i < count; i++)
	{
		const VoxelBlock& block = blocks[i];
		if (block.voxelCount <= 0)
			continue;
		SpriteDrawerArgs column = args;
		column.textureFracX = 0;
		column.source2 = nullptr;
		column.source = block.voxels;
		column.textureHeight = block.voxelCount;
		column.textureFrac = static_cast<int32_t>(block.vPos * 16384.0 / block.voxelCount);
		column.textureStep = static_cast<int32_t>(block.vStep * 16384.0 / block.voxelCount);
		column.destY = block.y;
		column.count = block.height;
		column.dest = canvas->GetPixels() + (block.x + static_cast<ptrdiff_t>(block.y) * canvas->GetPitch()) * 4;
		for (int x = 0; x < block.width; x++)
		{
			RunColumn<TrueCopy, Tc32>(column);
			column.dest += 4;
		}
	}
}

void SWTruecolorDrawers::DrawSpan(const SpanDrawerArgs& args) { RunSpan<TrueCopy>(args); }
void SWTruecolorDrawers::DrawSpanMasked(const SpanDrawerArgs& args) { RunSpan<TrueMasked>(args); }
void SWTruecolorDrawers::DrawSpanTranslucent(const SpanDrawerArgs& args) { RunSpan<TrueAdd>(args); }
void SWTruecolorDrawers::DrawSpanAddClamp(const SpanDrawerArgs& args) { RunSpan<TrueAdd>(args); }
void SWTruecolorDrawers::DrawSpanMaskedTranslucent(const SpanDrawerArgs& args) { RunSpan<TrueTexelAdd>(args); }
void SWTruecolorDrawers::DrawSpanMaskedAddClamp(const SpanDrawerArgs& args) { RunSpan<TrueTexelAdd>(args); }

void SWTruecolorDrawers::FillSpan(const SpanDrawerArgs& args)
{
	if (args.viewport == nullptr || args.x2 < args.x1)
		return;
	const uint32_t light = 256 - static_cast<uint32_t>(TruecolorDarkness(args.light, args.shade));
	const PalEntry c = GPalette.GameColors[static_cast<uint8_t>(args.color)];
	const uint32_t color = Pack(0xFF, (c.r * light) >> 8, (c.g * light) >> 8, (c.b * light) >> 8);
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.viewport->GetDest(args.x1, args.y));
	std::fill(dest, dest + (args.x2 - args.x1 + 1), color);
}

void SWTruecolorDrawers::DrawColoredSpan(const SpanDrawerArgs& args)
{
	FillSpan(args);
}

void SWTruecolorDrawers::DrawFogBoundaryLine(const SpanDrawerArgs& args)
{
	if (args.viewport == nullptr)
		return;
	const Shading shading = MakeShading(args, args.light, args.shade);
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.viewport->GetDest(0, args.y));
	const int x2 = std::max(args.x2, args.x1);
	for (int x = args.x1; x <= x2; x++)
		dest[x] = (shading.constants.simpleShade ? Shade<true>(dest[x], shading) : Shade<false>(dest[x], shading)) |
			0xFF000000;
}

void SWTruecolorDrawers::DrawTiltedSpan(const SpanDrawerArgs& args, const float plane_sz[3], const float plane_su[3],
	const float plane_sv[3], bool planeShade, int planeShadeValue, float planeLight, int viewX, int viewY,
	FDynamicColormap* /*basecolormap*/)
{
	if (args.viewport == nullptr || args.source == nullptr || args.x2 < args.x1)
		return;
	const int n = args.x2 - args.x1 + 1;
	const int cx = args.x1 - args.viewport->viewWindow.CenterX;
	const int cy = args.viewport->viewWindow.CenterY - args.y;
	double iz = static_cast<float>(plane_sz[0] * cx + plane_sz[1] * cy + plane_sz[2]);
	double uz = static_cast<float>(plane_su[0] * cx + plane_su[1] * cy + plane_su[2]);
	double vz = static_cast<float>(plane_sv[0] * cx + plane_sv[1] * cy + plane_sv[2]);

	Shading shading = MakeShading(args, args.light, args.shade);
	int d16;
	int d16Step = 0;
	auto darkness16 = [&](double lightValue) {
		const double limited = std::fmin(lightValue, 24.0);
		return static_cast<int>(std::clamp((planeShadeValue / 65536.0 - limited) / 32.0, 0.0, 0.96875) * 65536.0);
	};
	if (planeShade)
	{
		d16 = darkness16(iz * planeLight);
		const int end = darkness16((iz + static_cast<float>(plane_sz[0] * n)) * planeLight);
		d16Step = (end - d16) / n;
	}
	else
	{
		d16 = static_cast<int>(shading.darkness) << 8;
	}

	const uint32_t* source = static_cast<const uint32_t*>(args.source);
	const uint32_t xb = static_cast<uint32_t>(std::clamp(args.xBits, 0, 16));
	const uint32_t yb = static_cast<uint32_t>(std::clamp(args.yBits, 0, 16));
	auto texel = [&](uint32_t u, uint32_t v) {
		const uint32_t columnIndex = ((u >> 16) << xb) >> 16;
		const uint32_t rowIndex = ((v >> 16) << yb) >> 16;
		return source[(columnIndex << yb) + rowIndex];
	};
	uint32_t* dest = reinterpret_cast<uint32_t*>(args.viewport->GetDest(args.x1, args.y));
	float a = args.viewPos[0], b = args.viewPos[1], m = args.viewPos[2];
	auto draw = [&](int i, uint32_t t) {
		shading.darkness = static_cast<uint32_t>(std::clamp(d16 >> 8, 0, 248));
		shading.light = 256 - shading.darkness;
		uint32_t lit = shading.constants.simpleShade ? Shade<true>(t, shading) : Shade<false>(t, shading);
		const uint32_t alpha = shading.constants.simpleShade ? 0xFF : A(t);
		if (args.lightCount > 0)
		{
			const float px = a / m, py = b / m, pz = 1.0f / m;
			uint32_t sr = 0, sg = 0, sb = 0;
			for (int l = 0; l < args.lightCount; l++)
			{
				const LightEntry& e = args.lights[l];
				const float dx = e.a - px, dy = e.b - py, dz = e.c - pz;
				const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
				const float distanceTerm = 256.0f - std::min(dist * std::fabs(e.d), 256.0f);
				float angleTerm = 1.0f;
				if (e.d < 0)
					angleTerm = dist > 0
						? std::max((args.normal[0] * dx + args.normal[1] * dy + args.normal[2] * dz) / dist, 0.0f)
						: 0.0f;
				const float att = distanceTerm * angleTerm;
				const uint32_t at = att > 0 ? static_cast<uint32_t>(att) : 0;
				sr += (R(e.color) * at) >> 8;
				sg += (G(e.color) * at) >> 8;
				sb += (B(e.color) * at) >> 8;
			}
			lit = AddLight(t, lit, sr, sg, sb);
		}
		dest[i] = lit | (alpha << 24);
		d16 += d16Step;
		a += args.viewPosStep[0];
		b += args.viewPosStep[1];
		m += args.viewPosStep[2];
	};
	auto exact = [&](int origin, double numerator) {
		return static_cast<uint32_t>(origin + TruncateToInt64((1.0 / iz) * numerator));
	};

	int i = 0;
	while (n - i >= 16)
	{
		uint32_t u = exact(viewX, uz);
		uint32_t v = exact(viewY, vz);
		iz += static_cast<float>(plane_sz[0] * 16);
		uz += static_cast<float>(plane_su[0] * 16);
		vz += static_cast<float>(plane_sv[0] * 16);
		const uint32_t uEnd = exact(viewX, uz);
		const uint32_t vEnd = exact(viewY, vz);
		const uint32_t uStep = static_cast<uint32_t>(TruncateToInt64((static_cast<double>(uEnd) - u) * 0.0625));
		const uint32_t vStep = static_cast<uint32_t>(TruncateToInt64((static_cast<double>(vEnd) - v) * 0.0625));
		for (int k = 0; k < 16; k++, i++)
		{
			draw(i, texel(u, v));
			u += uStep;
			v += vStep;
		}
	}
	for (; i < n; i++)
	{
		draw(i, texel(exact(viewX, uz), exact(viewY, vz)));
		iz += plane_sz[0];
		uz += plane_su[0];
		vz += plane_sv[0];
	}
}

void SWTruecolorDrawers::DrawParticleColumn(int x, int yl, int ycount, uint32_t fg, uint32_t alpha, uint32_t fracposx)
{
	RenderViewport* viewport = thread != nullptr ? thread->viewport.get() : nullptr;
	if (viewport == nullptr || viewport->renderTarget == nullptr || ycount <= 0)
		return;
	const int style = std::clamp(static_cast<int>(gl_particles_style), 0, 2);
	const uint32_t step = 0x400000u / static_cast<uint32_t>(ycount);
	uint32_t q = step / 2;
	const uint32_t t = std::min<uint32_t>(fracposx >> 16, 63);
	const int pitch = PitchOf(viewport);
	uint32_t* dest = reinterpret_cast<uint32_t*>(viewport->GetDest(x, yl));
	for (int i = 0; i < ycount; i++)
	{
		const uint32_t k = std::min<uint32_t>((alpha * particle_texture[style][t * 64 + std::min<uint32_t>(q >> 16, 63)]) >> 7, 256);
		const uint32_t d = *dest;
		*dest = Pack(0xFF, (R(fg) * k + R(d) * (256 - k)) >> 8, (G(fg) * k + G(d) * (256 - k)) >> 8,
			(B(fg) * k + B(d) * (256 - k)) >> 8);
		dest += pitch;
		q += step;
	}
}

}
