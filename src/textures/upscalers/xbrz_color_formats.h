#pragma once
// The xBRZ colour formats. A format decides three things only: how the
// distance of two colours is measured, what a position beyond the image
// reads as, and how two colours are mixed. Each is a type here, so that the
// band routine built for it tests none of them in its inner loops.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "textures/upscalers/distance_table.h"
#include "textures/upscalers/xbrz_config.h"

namespace xbrz
{

// The YCbCr distance of the full channel differences, computed for each
// pair, with the luma term weighted: black against white is at 255 at
// weight 1 and about 510 at weight 2. Alpha plays no part.
[[gnu::always_inline]] inline double computedDistance(uint32_t p, uint32_t q, double luminanceWeight)
{
	const auto difference = [p, q](int shift) { return double(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)); };
	const double r = difference(16);
	const double g = difference(8);
	const double b = difference(0);
	const double y = LumaRedWeight * r + LumaGreenWeight * g + LumaBlueWeight * b;
	const double cb = (b - y) * ChromaBlueScale;
	const double cr = (r - y) * ChromaRedScale;
	const double weightedY = luminanceWeight * y;
	return std::sqrt(weightedY * weightedY + cb * cb + cr * cr);
}

// A colour distance weighted by the two alphas (as fractions of 255): two
// transparent pixels are at 0 whatever their colours, a transparent and an
// opaque one at 255, two of equal alpha a at a times the distance.
[[gnu::always_inline]] inline double alphaWeightedDistance(uint32_t p, uint32_t q, double distance)
{
	const double alphaP = double(p >> 24) * (1.0 / 255);
	const double alphaQ = double(q >> 24) * (1.0 / 255);
	return std::min(alphaP, alphaQ) * distance + 255 * std::abs(alphaP - alphaQ);
}

// Mixes of a blend colour (front) into a target cell (back) by the front's
// share of whole, 0 < share < whole. Divisions truncate.

// Red, green and blue mixed plainly; the cell keeps its alpha, so an opaque
// image stays opaque along the blended edges.
[[gnu::always_inline]] inline uint32_t OpaqueMix(uint32_t back, uint32_t front, uint32_t share, uint32_t whole)
{
	const auto channel = [=](int shift)
	{ return (((front >> shift) & 0xFF) * share + ((back >> shift) & 0xFF) * (whole - share)) / whole; };
	return (back & 0xFF000000) | channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Alpha mixed plainly; each colour channel weighted by the alphas as well,
// so a transparent colour adds no colour: mixing towards it keeps the
// cell's colour and lowers only its alpha. Two transparent colours give 0.
[[gnu::always_inline]] inline uint32_t AlphaWeightedMix(uint32_t back, uint32_t front, uint32_t share, uint32_t whole)
{
	const uint32_t frontWeight = (front >> 24) * share;
	const uint32_t backWeight = (back >> 24) * (whole - share);
	const uint32_t weightSum = frontWeight + backWeight;
	if (weightSum == 0)
	{
		return 0;
	}
	const auto channel = [=](int shift)
	{ return (((front >> shift) & 0xFF) * frontWeight + ((back >> shift) & 0xFF) * backWeight) / weightSum; };
	return (weightSum / whole) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Each format's distance is 0 for identical words; that case skips the rest.
// Its mix takes the weight as constants, which the blend steps fix.

// The buffered distance over colour alone; the image's edge pixels repeat
// beyond it, so no corner on the border is ever blended.
struct OpaqueFormat
{
	static constexpr ColorFormat format = ColorFormat::Opaque;
	static constexpr bool repeatsEdges = true;

	explicit OpaqueFormat(const ScalerCfg&) {}
	[[gnu::always_inline]] double distance(uint32_t p, uint32_t q) const
	{
		return p == q ? 0.0 : tableDistance(p, q);
	}
	template<uint32_t Share, uint32_t Whole>
	static uint32_t mix(uint32_t back, uint32_t front)
	{
		return OpaqueMix(back, front, Share, Whole);
	}
};

// The buffered distance weighted by alpha; transparent black beyond the
// image, so the image's outline can be blended against it.
struct AlphaFormat
{
	static constexpr ColorFormat format = ColorFormat::Alpha;
	static constexpr bool repeatsEdges = false;

	explicit AlphaFormat(const ScalerCfg&) {}
	[[gnu::always_inline]] double distance(uint32_t p, uint32_t q) const
	{
		return p == q ? 0.0 : alphaWeightedDistance(p, q, tableDistance(p, q));
	}
	template<uint32_t Share, uint32_t Whole>
	static uint32_t mix(uint32_t back, uint32_t front)
	{
		return AlphaWeightedMix(back, front, Share, Whole);
	}
};

// As Alpha, over the computed distance, the only one the luminance weight
// reaches; it never needs the table.
struct AlphaUnbufferedFormat
{
	static constexpr ColorFormat format = ColorFormat::AlphaUnbuffered;
	static constexpr bool repeatsEdges = false;

	explicit AlphaUnbufferedFormat(const ScalerCfg& config) : luminanceWeight(config.luminanceWeight) {}
	[[gnu::always_inline]] double distance(uint32_t p, uint32_t q) const
	{
		return p == q ? 0.0 : alphaWeightedDistance(p, q, computedDistance(p, q, luminanceWeight));
	}
	template<uint32_t Share, uint32_t Whole>
	static uint32_t mix(uint32_t back, uint32_t front)
	{
		return AlphaWeightedMix(back, front, Share, Whole);
	}

	double luminanceWeight;
};

} // namespace xbrz
