#pragma once
// The xBRZ band routine, one for each colour format and factor from 2 to 6.
// It walks a band of source rows once, row by row from the top and pixel by
// pixel from the left. For each pixel it classifies the corner point below
// and to the right of it, which completes the pixel's BlendInfo, fills the
// pixel's N × N block of the target with the pixel, and blends the block's
// classified corners.
//
// The corners that belong to the next row wait in CornerRowBuffer: one byte
// per source column, laid out as a BlendInfo, kept in the last width bytes
// of the band's own target rows, which the band's last row of blocks
// overwrites anyway. So nothing is allocated, and bands of one image share
// nothing: each classifies the row of squares above it again, with the very
// arithmetic a whole-image call uses there, and yields the same rows bit for
// bit.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "textures/upscalers/xbrz_blending.h"
#include "textures/upscalers/xbrz_color_formats.h"
#include "textures/upscalers/xbrz_config.h"
#include "textures/upscalers/xbrz_corner_classification.h"

namespace xbrz
{

// What a band routine offers its tests beyond its output; the scaler's own
// routines take NoBandHooks, which costs nothing. A hooks type may have
// - blendInfo(x, y, info): called with each pixel's complete BlendInfo, in
//   walk order;
// - rowBuffer(width): an array of width bytes that holds CornerRowBuffer in
//   place of the target.
struct NoBandHooks
{
};

template<class Hooks>
concept WatchesBlendInfo = requires(Hooks& hooks, int x, int y, BlendInfo info) { hooks.blendInfo(x, y, info); };

template<class Hooks>
concept KeepsRowBufferApart = requires(Hooks& hooks, int width) {
	{ hooks.rowBuffer(width) } -> std::same_as<uint8_t*>;
};

// Source pixels as a format reads them: Opaque clamps row and column to the
// image; the alpha formats read transparent black beyond it.
template<class Format>
class SourceReader
{
public:
	SourceReader(const uint32_t* source, int width, int height) : source(source), width(width), height(height) {}

	// Null for a row beyond the image where that reads as transparent.
	const uint32_t* Row(int r) const
	{
		if constexpr (Format::repeatsEdges)
		{
			return source + size_t(std::clamp(r, 0, height - 1)) * size_t(width);
		}
		else
		{
			return r >= 0 && r < height ? source + size_t(r) * size_t(width) : nullptr;
		}
	}

	uint32_t At(const uint32_t* row, int c) const
	{
		if constexpr (Format::repeatsEdges)
		{
			return row[std::clamp(c, 0, width - 1)];
		}
		else
		{
			return row != nullptr && c >= 0 && c < width ? row[c] : 0;
		}
	}

	// As At, for a column that is never left of the image.
	uint32_t AtOrRight(const uint32_t* row, int c) const
	{
		if constexpr (Format::repeatsEdges)
		{
			return row[std::min(c, width - 1)];
		}
		else
		{
			return row != nullptr && c < width ? row[c] : 0;
		}
	}

private:
	const uint32_t* source;
	int width;
	int height;
};

// The window of (x, y) from the four rows y − 1 to y + 2.
template<class Format>
void LoadWindow(CornerWindow& window, const SourceReader<Format>& reader, const uint32_t* const (&rows)[4], int x)
{
	for (int r = 0; r < 4; r++)
	{
		for (int c = 0; c < 4; c++)
		{
			window.pixels[r][c] = reader.At(rows[r], x - 1 + c);
		}
	}
}

// Moves the window one column to the right: only its new right column,
// source column newColumn, is read.
template<class Format>
[[gnu::always_inline]] inline void AdvanceWindow(
	CornerWindow& window, const SourceReader<Format>& reader, const uint32_t* const (&rows)[4], int newColumn)
{
	for (int r = 0; r < 4; r++)
	{
		window.pixels[r][0] = window.pixels[r][1];
		window.pixels[r][1] = window.pixels[r][2];
		window.pixels[r][2] = window.pixels[r][3];
		window.pixels[r][3] = reader.AtOrRight(rows[r], newColumn);
	}
}

template<int N>
void FillBlock(uint32_t* block, size_t rowLength, uint32_t pixel)
{
	for (int i = 0; i < N; i++, block += rowLength)
	{
		for (int j = 0; j < N; j++)
		{
			block[j] = pixel;
		}
	}
}

// Enlarges the source rows [rowBegin, rowEnd), clamped to the image, into
// the target, which has the layout of the whole enlarged image (N · width
// pixels a row) and must reach at least to target row N · end. Nothing is
// written for an empty band or a width below 1, and nothing for a band whose
// target region would reach 2^31 pixels, the reach of the blocks' 32-bit
// row lengths.
template<class Format, int N, class Hooks = NoBandHooks>
void scaleBand(const uint32_t* source, uint32_t* target, int width, int height, const ScalerCfg& config, int rowBegin,
	int rowEnd, Hooks&& hooks = Hooks{})
{
	static_assert(N >= 2 && N <= 6);
	const int first = std::max(rowBegin, 0);
	const int end = std::min(rowEnd, height);
	if (width < 1 || first >= end)
	{
		return;
	}
	if (uint64_t(N) * N * uint64_t(width) * uint64_t(end) >= uint64_t(1) << 31)
	{
		return;
	}
	const size_t rowLength = size_t(N) * size_t(width);
	const size_t blockRowLength = rowLength * N;

	// The buffer ends where target row N · end would begin, inside the
	// band's last target row. That row's blocks overwrite it from the left,
	// the block of column x reaching at most buffer byte x, which the walk
	// has read by then.
	uint8_t* rowBuffer = nullptr;
	if constexpr (KeepsRowBufferApart<std::remove_reference_t<Hooks>>)
	{
		rowBuffer = hooks.rowBuffer(width);
	}
	else
	{
		rowBuffer = reinterpret_cast<uint8_t*>(target + blockRowLength * size_t(end)) - width;
	}

	const Format format(config);
	const SourceReader<Format> reader(source, width, height);
	const auto classify = [&format, &config](const CornerWindow& window)
	{ return classifyCornerPoint(window, format, config); };
	// Beyond the left edge Opaque repeats column 0, so the square left of
	// column 0 would never be blended: it is not visited, its corners None.
	// The alpha formats visit it first on every row.
	constexpr int firstWindow = Format::repeatsEdges ? 0 : -1;

	// The row of squares between source rows first − 1 and first: their
	// corners are the top corners of the band's first row.
	{
		const uint32_t* const rows[4] = {
			reader.Row(first - 2), reader.Row(first - 1), reader.Row(first), reader.Row(first + 1)};
		CornerWindow window;
		LoadWindow(window, reader, rows, firstWindow);
		rowBuffer[0] = 0;
		if constexpr (!Format::repeatsEdges)
		{
			rowBuffer[0] = CornerBits(classify(window).lowerRight, TopLeftShift);
			AdvanceWindow(window, reader, rows, 2);
		}
		for (int x = 0; x < width; x++)
		{
			const SquareCorners corners = classify(window);
			rowBuffer[x] |= CornerBits(corners.lowerLeft, TopRightShift);
			if (x + 1 < width)
			{
				// Assigned, not or-ed: the buffer needs no clearing first.
				rowBuffer[x + 1] = CornerBits(corners.lowerRight, TopLeftShift);
				AdvanceWindow(window, reader, rows, x + 3);
			}
		}
	}

	for (int y = first; y < end; y++)
	{
		const uint32_t* const rows[4] = {reader.Row(y - 1), reader.Row(y), reader.Row(y + 1), reader.Row(y + 2)};
		CornerWindow window;
		LoadWindow(window, reader, rows, firstWindow);
		// The top-left corner of the pixel below and to the right, found one
		// step before its buffer entry is free to take it.
		BlendInfo carry = 0;
		if constexpr (!Format::repeatsEdges)
		{
			const SquareCorners left = classify(window);
			rowBuffer[0] |= CornerBits(left.upperRight, BottomLeftShift);
			carry = CornerBits(left.lowerRight, TopLeftShift);
			AdvanceWindow(window, reader, rows, 2);
		}
		uint32_t* block = target + blockRowLength * size_t(y);
		for (int x = 0; x < width; x++, block += N)
		{
			// The top corners and the bottom-left one; read before this step
			// writes anything.
			const BlendInfo known = rowBuffer[x];
			const SquareCorners corners = classify(window);
			const BlendInfo info = known | CornerBits(corners.upperLeft, BottomRightShift);
			rowBuffer[x] = carry | CornerBits(corners.lowerLeft, TopRightShift);
			if (x + 1 < width)
			{
				rowBuffer[x + 1] |= CornerBits(corners.upperRight, BottomLeftShift);
				carry = CornerBits(corners.lowerRight, TopLeftShift);
			}
			if constexpr (WatchesBlendInfo<std::remove_reference_t<Hooks>>)
			{
				hooks.blendInfo(x, y, info);
			}
			// Only now, with everything the walk still needs stored: on the
			// band's last row this block covers buffer bytes.
			FillBlock<N>(block, rowLength, window.P(0, 0));
			if (info != 0)
			{
				BlendPixelCorners<Format, N>(window, info, format, config, {block, int32_t(rowLength)});
			}
			if (x + 1 < width)
			{
				AdvanceWindow(window, reader, rows, x + 3);
			}
		}
	}
}

} // namespace xbrz
