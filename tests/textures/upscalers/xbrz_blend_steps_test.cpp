// The xBRZ blend steps: their cell lists, the turn of each list for the four
// rotations, the two mixes, and the order in which steps of different
// rotations meet in a cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "textures/upscalers/xbrz_blend_steps.h"
#include "textures/upscalers/xbrz_color_formats.h"
#include "xbrz_fixture.h"

namespace
{

using namespace xbrztest;
using xbrz::BlendCell;
using xbrz::BlendKind;
using xbrz::BlockReference;

constexpr BlendKind AllKinds[] = {BlendKind::SteepAndShallowLine, BlendKind::ShallowLine, BlendKind::SteepLine,
	BlendKind::DiagonalLine, BlendKind::Corner};
constexpr int AllRotations[] = {0, 90, 180, 270};

std::string KindName(BlendKind kind)
{
	const char* names[] = {"SteepAndShallowLine", "ShallowLine", "SteepLine", "DiagonalLine", "Corner"};
	return names[int(kind)];
}

template<class Format, int N, int Rotation>
void RunStepOfRotation(BlendKind kind, uint32_t colour, BlockReference block)
{
	switch (kind)
	{
	case BlendKind::SteepAndShallowLine:
		xbrz::BlendSteepAndShallowLine<Format, N, Rotation>(colour, block);
		return;
	case BlendKind::ShallowLine:
		xbrz::BlendShallowLine<Format, N, Rotation>(colour, block);
		return;
	case BlendKind::SteepLine:
		xbrz::BlendSteepLine<Format, N, Rotation>(colour, block);
		return;
	case BlendKind::DiagonalLine:
		xbrz::BlendDiagonalLine<Format, N, Rotation>(colour, block);
		return;
	case BlendKind::Corner:
		xbrz::BlendCorner<Format, N, Rotation>(colour, block);
		return;
	}
}

// The step of a kind, format, factor and rotation given at run time.
void RunStep(ColorFormat format, int factor, BlendKind kind, int rotation, uint32_t colour, BlockReference block)
{
	WithBandRoutine(format, factor,
		[&]<class Format, int N>()
		{
			switch (rotation)
			{
			case 0:
				RunStepOfRotation<Format, N, 0>(kind, colour, block);
				return;
			case 90:
				RunStepOfRotation<Format, N, 90>(kind, colour, block);
				return;
			case 180:
				RunStepOfRotation<Format, N, 180>(kind, colour, block);
				return;
			case 270:
				RunStepOfRotation<Format, N, 270>(kind, colour, block);
				return;
			}
		});
}

// A block of N × N cells inside an image three blocks wide and high, so that
// a write beside the block shows.
struct BlockInImage
{
	BlockInImage(int factor, uint32_t fill) : factor(factor), pixels(size_t(9 * factor * factor), fill) {}

	BlockReference Reference() { return {&pixels[size_t(factor * 3 * factor + factor)], 3 * factor}; }
	uint32_t& Cell(int row, int column) { return pixels[size_t((factor + row) * 3 * factor + factor + column)]; }

	int factor;
	Pixels pixels;
};

TEST(XbrzBlendSteps, CellListsHaveTheShapeOfACorner)
{
	for (int N = 2; N <= 6; N++)
	{
		for (const BlendKind kind : AllKinds)
		{
			const std::string what = KindName(kind) + " of " + std::to_string(N);
			std::set<std::pair<int, int>> cells;
			for (const BlendCell& cell : xbrz::BlendCellsOf(N, kind))
			{
				EXPECT_TRUE(cells.insert({cell.row, cell.column}).second)
					<< what << ": (" << cell.row << ", " << cell.column << ") twice";
				EXPECT_GE(cell.row + cell.column, N - 1) << what;
				EXPECT_LT(std::max(cell.row, cell.column), N) << what;
				EXPECT_GE(std::min(cell.row, cell.column), 0) << what;
				EXPECT_GT(cell.share, 0u) << what;
				EXPECT_LE(cell.share, cell.whole) << what;
			}
			EXPECT_TRUE(cells.count({N - 1, N - 1})) << what << " leaves its corner cell";
		}

		// Mirrored on the main diagonal: the steep line is the shallow one,
		// the other kinds are themselves.
		const auto mirrored = [N](BlendKind kind)
		{
			std::vector<BlendCell> cells;
			for (const BlendCell& cell : xbrz::BlendCellsOf(N, kind))
			{
				cells.push_back({cell.column, cell.row, cell.share, cell.whole});
			}
			return cells;
		};
		const auto sorted = [](std::vector<BlendCell> cells)
		{
			std::vector<std::tuple<int, int, uint32_t, uint32_t>> tuples;
			for (const BlendCell& cell : cells)
			{
				tuples.emplace_back(cell.row, cell.column, cell.share, cell.whole);
			}
			std::sort(tuples.begin(), tuples.end());
			return tuples;
		};
		const auto listOf = [N](BlendKind kind)
		{
			const auto cells = xbrz::BlendCellsOf(N, kind);
			return std::vector<BlendCell>(cells.begin(), cells.end());
		};
		EXPECT_EQ(sorted(mirrored(BlendKind::ShallowLine)), sorted(listOf(BlendKind::SteepLine))) << "factor " << N;
		for (const BlendKind kind : {BlendKind::SteepAndShallowLine, BlendKind::DiagonalLine, BlendKind::Corner})
		{
			EXPECT_EQ(sorted(mirrored(kind)), sorted(listOf(kind))) << KindName(kind) << " of " << N;
		}
	}
}

// Every step of every format, factor and rotation changes exactly the cells
// of its list, turned: block cell (r, c) is view cell (r, c) at rotation 0,
// (c, N − 1 − r) at 90, (N − 1 − r, N − 1 − c) at 180 and (N − 1 − c, r) at
// 270.
TEST(XbrzBlendSteps, EachRotationTurnsTheListWithTheBlock)
{
	const auto viewCellOf = [](int N, int rotation, int r, int c) -> std::pair<int, int>
	{
		switch (rotation)
		{
		case 90:
			return {c, N - 1 - r};
		case 180:
			return {N - 1 - r, N - 1 - c};
		case 270:
			return {N - 1 - c, r};
		}
		return {r, c};
	};
	constexpr uint32_t colour = 0xC0F08010;
	for (const ColorFormat format : AllFormats)
	{
		for (int N = 2; N <= 6; N++)
		{
			for (const BlendKind kind : AllKinds)
			{
				for (const int rotation : AllRotations)
				{
					BlockInImage image(N, Canary);
					for (int r = 0; r < N; r++)
					{
						for (int c = 0; c < N; c++)
						{
							image.Cell(r, c) = 0xFF000000 | uint32_t(r * 40) << 16 | uint32_t(c * 40) << 8 | 0x55;
						}
					}
					BlockInImage expected = image;
					for (int r = 0; r < N; r++)
					{
						for (int c = 0; c < N; c++)
						{
							const auto [i, j] = viewCellOf(N, rotation, r, c);
							for (const BlendCell& cell : xbrz::BlendCellsOf(N, kind))
							{
								if (cell.row != i || cell.column != j)
								{
									continue;
								}
								uint32_t& value = expected.Cell(r, c);
								value = cell.SetsColour() ? colour
									: format == ColorFormat::Opaque
									? xbrz::OpaqueMix(value, colour, cell.share, cell.whole)
									: xbrz::AlphaWeightedMix(value, colour, cell.share, cell.whole);
							}
						}
					}
					RunStep(format, N, kind, rotation, colour, image.Reference());
					EXPECT_EQ(image.pixels, expected.pixels)
						<< FormatName(format) << ", " << KindName(kind) << " of " << N << " at " << rotation;
				}
			}
		}
	}
}

// Which cells a step changes, and by how much, as block cells.
TEST(XbrzBlendSteps, CornersOfFactorsFourAndSix)
{
	struct Cell
	{
		int row;
		int column;
		uint32_t share;
	};
	struct Case
	{
		int factor;
		int rotation;
		std::vector<Cell> cells;
	} cases[] = {
		{4, 90, {{0, 3, 68}, {0, 2, 9}, {1, 3, 9}}},
		{6, 270, {{5, 0, 97}, {4, 0, 42}, {5, 1, 42}, {3, 0, 6}, {5, 2, 6}}},
	};
	constexpr uint32_t back = 0xFF204060;
	constexpr uint32_t colour = 0xFFE0C0A0;
	for (const Case& c : cases)
	{
		BlockInImage image(c.factor, back);
		BlockInImage expected = image;
		for (const Cell& cell : c.cells)
		{
			expected.Cell(cell.row, cell.column) = xbrz::AlphaWeightedMix(back, colour, cell.share, 100);
		}
		RunStep(ColorFormat::Alpha, c.factor, BlendKind::Corner, c.rotation, colour, image.Reference());
		EXPECT_EQ(image.pixels, expected.pixels) << "factor " << c.factor << " at " << c.rotation;
	}
}

TEST(XbrzBlendSteps, Mixes)
{
	// A transparent blend colour keeps the cell's colour and lowers its alpha.
	struct Case
	{
		int factor;
		BlendKind kind;
		int row;
		int column;
		uint32_t alpha;
	} cases[] = {
		{2, BlendKind::Corner, 1, 1, 201},
		{3, BlendKind::Corner, 2, 2, 140},
		{2, BlendKind::DiagonalLine, 1, 1, 127},
	};
	for (const Case& c : cases)
	{
		for (const ColorFormat format : {ColorFormat::Alpha, ColorFormat::AlphaUnbuffered})
		{
			BlockInImage image(c.factor, 0xFF306090);
			RunStep(format, c.factor, c.kind, 0, 0x00FFFFFF, image.Reference());
			EXPECT_EQ(image.Cell(c.row, c.column), c.alpha << 24 | 0x306090)
				<< FormatName(format) << ", " << KindName(c.kind) << " of " << c.factor;
		}
	}
	EXPECT_EQ(xbrz::AlphaWeightedMix(0x00102030, 0x00F0E0D0, 1, 4), 0u);
	// The alphas weigh the colours: half of opaque white into a cell of
	// alpha 85 gives alpha 170 and three quarters of the white.
	EXPECT_EQ(xbrz::AlphaWeightedMix(0x55000000, 0xFFFFFFFF, 1, 2), 0xAABFBFBFu);

	// Opaque: plain mixes of the colour; the cell keeps its alpha.
	EXPECT_EQ(xbrz::OpaqueMix(0x80102030, 0x00F0E0D0, 1, 4), 0x80485058u);
	EXPECT_EQ(xbrz::OpaqueMix(0xFF000000, 0xFFFFFFFF, 21, 100), 0xFF353535u);
	BlockInImage image(3, 0xFF102030);
	RunStep(ColorFormat::Opaque, 3, BlendKind::ShallowLine, 0, 0x40F0E0D0, image.Reference());
	EXPECT_EQ(image.Cell(2, 1), 0xFFB8B0A8u) << "mixed: the cell's alpha";
	EXPECT_EQ(image.Cell(2, 2), 0x40F0E0D0u) << "set: the blend colour's word";
}

// Factor 4, unbuffered, opaque colours, block cell (0, 3) at red 0: the
// rotation-0 steep line and the rotation-90 corner both reach it, and the
// result depends on their order.
TEST(XbrzBlendSteps, LaterRotationsMixWhatEarlierOnesLeft)
{
	constexpr uint32_t red200 = 0xFFC80000;
	constexpr uint32_t red100 = 0xFF640000;
	BlockInImage image(4, 0xFF000000);
	RunStep(ColorFormat::AlphaUnbuffered, 4, BlendKind::SteepLine, 0, red200, image.Reference());
	EXPECT_EQ(image.Cell(0, 3), 0xFF320000u) << "red 50";
	RunStep(ColorFormat::AlphaUnbuffered, 4, BlendKind::Corner, 90, red100, image.Reference());
	EXPECT_EQ(image.Cell(0, 3), 0xFF540000u) << "red 84";

	BlockInImage reversed(4, 0xFF000000);
	RunStep(ColorFormat::AlphaUnbuffered, 4, BlendKind::Corner, 90, red100, reversed.Reference());
	EXPECT_EQ(reversed.Cell(0, 3), 0xFF440000u) << "red 68";
	RunStep(ColorFormat::AlphaUnbuffered, 4, BlendKind::SteepLine, 0, red200, reversed.Reference());
	EXPECT_EQ(reversed.Cell(0, 3), 0xFF650000u) << "red 101";
}

} // namespace
