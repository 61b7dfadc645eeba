#pragma once
// The xBRZ blending pass: once a pixel's block is filled, each classified
// corner of the block is blended towards a neighbouring colour, either along
// a line (the kind of line chosen by how steep it runs) or only at the
// corner. One set of rules serves all four corners: each rotation looks at
// the pixel's neighbourhood turned so that its corner comes to the
// bottom-right, and the blend steps of that rotation address the block
// turned the same way.

#include <cstdint>

#include "textures/upscalers/xbrz_blend_steps.h"
#include "textures/upscalers/xbrz_config.h"
#include "textures/upscalers/xbrz_corner_classification.h"

namespace xbrz
{

// The pixels around the block's pixel, turned clockwise by the rotation:
// Q(0, 0) is the pixel itself, and the rotation's corner lies below and to
// the right of it. For rotation 90, Q(0, 1) is the pixel above and Q(1, 0)
// the pixel to the right.
template<int Rotation>
class RotatedView
{
public:
	explicit RotatedView(const CornerWindow& window) : window(window) {}

	uint32_t Q(int r, int c) const
	{
		if constexpr (Rotation == 0)
		{
			return window.P(r, c);
		}
		else if constexpr (Rotation == 90)
		{
			return window.P(-c, r);
		}
		else if constexpr (Rotation == 180)
		{
			return window.P(-r, -c);
		}
		else
		{
			return window.P(c, -r);
		}
	}

private:
	const CornerWindow& window;
};

// The pixel's BlendInfo as the rotation's view sees it: its corner in bits
// 4-5, the view's top-right corner in bits 2-3, its bottom-left in 6-7.
template<int Rotation>
constexpr BlendInfo RotatedBlendInfo(BlendInfo info)
{
	constexpr int turn = Rotation / 45;
	return BlendInfo(info << turn | info >> (8 - turn));
}

constexpr CornerBlend CornerAt(BlendInfo info, int shift)
{
	return CornerBlend((info >> shift) & 3);
}

// Blends the corner of one rotation, reading the source pixels of the
// window only and the block as earlier rotations left it. A distance is
// computed only when no earlier test has decided.
template<class Format, int N, int Rotation>
void BlendRotatedCorner(
	const CornerWindow& window, BlendInfo info, const Format& format, const ScalerCfg& config, BlockReference block)
{
	const BlendInfo view = RotatedBlendInfo<Rotation>(info);
	const CornerBlend corner = CornerAt(view, BottomRightShift);
	if (corner == CornerBlend::None)
	{
		return;
	}
	const RotatedView<Rotation> q(window);
	const auto d = [&format](uint32_t a, uint32_t b) { return format.distance(a, b); };
	const auto match = [&](uint32_t a, uint32_t b) { return d(a, b) < config.equalColorTolerance; };
	const uint32_t center = q.Q(0, 0);

	// A line through the corner, or only the corner itself.
	const bool lineBlend = [&]
	{
		if (corner == CornerBlend::Dominant)
		{
			return true;
		}
		// A classified neighbouring corner whose colour differs from this
		// pixel: the line would run into it.
		if (CornerAt(view, TopRightShift) != CornerBlend::None && !match(center, q.Q(1, -1)))
		{
			return false;
		}
		if (CornerAt(view, BottomLeftShift) != CornerBlend::None && !match(center, q.Q(-1, 1)))
		{
			return false;
		}
		// The bottom row and the right column of the view form an L of
		// matching colours around a bend that does not match the pixel.
		if (!match(center, q.Q(1, 1)) && match(q.Q(1, -1), q.Q(1, 0)) && match(q.Q(1, 0), q.Q(1, 1)) &&
			match(q.Q(1, 1), q.Q(0, 1)) && match(q.Q(0, 1), q.Q(-1, 1)))
		{
			return false;
		}
		return true;
	}();

	// The nearer of the two neighbours beside the corner; a tie takes Q(0, 1).
	const uint32_t colour = d(center, q.Q(0, 1)) <= d(center, q.Q(1, 0)) ? q.Q(0, 1) : q.Q(1, 0);

	if (!lineBlend)
	{
		BlendCorner<Format, N, Rotation>(colour, block);
		return;
	}
	const double steepness = config.steepDirectionThreshold;
	const double alongShallow = d(q.Q(0, 1), q.Q(1, -1));
	const double alongSteep = d(q.Q(1, 0), q.Q(-1, 1));
	const bool shallowLine =
		steepness * alongShallow <= alongSteep && center != q.Q(1, -1) && q.Q(0, -1) != q.Q(1, -1);
	const bool steepLine = steepness * alongSteep <= alongShallow && center != q.Q(-1, 1) && q.Q(-1, 0) != q.Q(-1, 1);
	if (shallowLine && steepLine)
	{
		BlendSteepAndShallowLine<Format, N, Rotation>(colour, block);
	}
	else if (shallowLine)
	{
		BlendShallowLine<Format, N, Rotation>(colour, block);
	}
	else if (steepLine)
	{
		BlendSteepLine<Format, N, Rotation>(colour, block);
	}
	else
	{
		BlendDiagonalLine<Format, N, Rotation>(colour, block);
	}
}

// Blends the classified corners of a filled block, rotation 0 (bottom-right)
// first, then 90, 180 and 270: a cell that two rotations reach is mixed by
// the later one from the earlier one's result.
template<class Format, int N>
void BlendPixelCorners(
	const CornerWindow& window, BlendInfo info, const Format& format, const ScalerCfg& config, BlockReference block)
{
	BlendRotatedCorner<Format, N, 0>(window, info, format, config, block);
	BlendRotatedCorner<Format, N, 90>(window, info, format, config, block);
	BlendRotatedCorner<Format, N, 180>(window, info, format, config, block);
	BlendRotatedCorner<Format, N, 270>(window, info, format, config, block);
}

} // namespace xbrz
