#pragma once
// The xBRZ corner classification. Four source pixels meet at each corner
// point; whether their enlarged blocks are blended there, and how strongly,
// is decided once for the point from the twelve pixels around it, and the
// answer is kept for all four pixels in their BlendInfo bytes.

#include <cstdint>

#include "textures/upscalers/xbrz_config.h"

namespace xbrz
{

enum class CornerBlend : uint8_t
{
	None = 0,
	Normal = 1,
	// One direction is far stronger than the other: always a line blend.
	Dominant = 2,
};

// A pixel's BlendInfo byte holds its four corners clockwise from the top
// left, two bits each, so a quarter turn of the pixel is a two-bit rotation
// of the byte. 0: no corner of the pixel is blended.
using BlendInfo = uint8_t;
constexpr int TopLeftShift = 0;
constexpr int TopRightShift = 2;
constexpr int BottomRightShift = 4;
constexpr int BottomLeftShift = 6;

constexpr BlendInfo CornerBits(CornerBlend blend, int shift)
{
	return BlendInfo(uint8_t(blend) << shift);
}

// The result for one corner point, by the pixel of the square around it
// that each field belongs to: upperLeft is the bottom-right corner of
// P(0,0), upperRight the bottom-left of P(0,1), lowerLeft the top-right of
// P(1,0), lowerRight the top-left of P(1,1).
struct SquareCorners
{
	CornerBlend upperLeft = CornerBlend::None;
	CornerBlend upperRight = CornerBlend::None;
	CornerBlend lowerLeft = CornerBlend::None;
	CornerBlend lowerRight = CornerBlend::None;
};

// The source pixels around pixel (x, y): P(r, c) is the pixel of row y + r
// and column x + c, r and c from −1 to 2, positions beyond the image read by
// the colour format's rule. The window of (x, y) decides the corner point
// below and to the right of (x, y).
struct CornerWindow
{
	uint32_t P(int r, int c) const { return pixels[r + 1][c + 1]; }

	uint32_t pixels[4][4];
};

// Colours that run along one diagonal of the square mark the corners of the
// two pixels on the other one. Pixels are compared whole for identity,
// alpha included; everything else goes through the format's distance, which
// is handed the pixel of the smaller column first.
template<class Format>
[[gnu::always_inline]] inline SquareCorners classifyCornerPoint(const CornerWindow& window, const Format& format, const ScalerCfg& config)
{
	SquareCorners corners;
	const uint32_t p00 = window.P(0, 0);
	const uint32_t p01 = window.P(0, 1);
	const uint32_t p10 = window.P(1, 0);
	const uint32_t p11 = window.P(1, 1);
	// Flat areas and straight edges: nothing to blend.
	if ((p00 == p01 && p10 == p11) || (p00 == p10 && p01 == p11))
	{
		return corners;
	}
	const auto d = [&format](uint32_t a, uint32_t b) { return format.distance(a, b); };
	// Four outer terms from left to right, then the weighted centre term.
	const double risingSum = d(window.P(1, -1), p00) + d(p00, window.P(-1, 1)) + d(window.P(2, 0), p11) +
		d(p11, window.P(0, 2)) + config.centerDirectionBias * d(p10, p01);
	const double fallingSum = d(window.P(0, -1), p10) + d(p10, window.P(2, 1)) + d(window.P(-1, 0), p01) +
		d(p01, window.P(1, 2)) + config.centerDirectionBias * d(p00, p11);

	// Asked as "does not hold", so that a sum that is not a number (only a
	// non-finite setting makes one) takes the first branch as Dominant.
	if (!(risingSum >= fallingSum))
	{
		const CornerBlend kind =
			config.dominantDirectionThreshold * risingSum >= fallingSum ? CornerBlend::Normal : CornerBlend::Dominant;
		if (p00 != p01 && p00 != p10)
		{
			corners.upperLeft = kind;
		}
		if (p11 != p10 && p11 != p01)
		{
			corners.lowerRight = kind;
		}
	}
	else if (!(fallingSum >= risingSum))
	{
		const CornerBlend kind =
			config.dominantDirectionThreshold * fallingSum >= risingSum ? CornerBlend::Normal : CornerBlend::Dominant;
		if (p10 != p00 && p10 != p11)
		{
			corners.lowerLeft = kind;
		}
		if (p01 != p00 && p01 != p11)
		{
			corners.upperRight = kind;
		}
	}
	return corners;
}

} // namespace xbrz
