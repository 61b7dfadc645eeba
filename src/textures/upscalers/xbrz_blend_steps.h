#pragma once
// The xBRZ blend steps: how a blended corner changes the N × N block of its
// pixel. Each of the five kinds of step has one list of cells per factor,
// held here as data and named in the view of the corner being handled: the
// block turned so that this corner is the view's bottom-right cell
// (N − 1, N − 1). A step either sets a cell to the blend colour or mixes it
// towards the blend colour by a share with the colour format's mix.
//
// The steps of each rotation (0, 90, 180 and 270 degrees, for the
// bottom-right, top-right, top-left and bottom-left corners) are made from
// the same lists at compile time: every cell a step touches lies at a fixed
// number of row lengths and pixels from the block's cell (0, 0), and no step
// does rotation arithmetic or tests anything per cell when it runs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace xbrz
{

enum class BlendKind
{
	SteepAndShallowLine,
	ShallowLine,
	SteepLine,
	DiagonalLine,
	Corner,
};

// One cell of a step, as a view cell (row, column): mixed by share/whole of
// the blend colour, or set to it where share equals whole.
struct BlendCell
{
	int row;
	int column;
	uint32_t share;
	uint32_t whole;

	constexpr bool SetsColour() const { return share == whole; }
};

namespace blendcells
{

constexpr BlendCell Set(int row, int column)
{
	return {row, column, 1, 1};
}

// Factor 2.
constexpr BlendCell SteepAndShallowLine2[] = {{1, 0, 1, 4}, {0, 1, 1, 4}, {1, 1, 5, 6}};
constexpr BlendCell ShallowLine2[] = {{1, 0, 1, 4}, {1, 1, 3, 4}};
constexpr BlendCell SteepLine2[] = {{0, 1, 1, 4}, {1, 1, 3, 4}};
constexpr BlendCell DiagonalLine2[] = {{1, 1, 1, 2}};
constexpr BlendCell Corner2[] = {{1, 1, 21, 100}};

// Factor 3.
constexpr BlendCell SteepAndShallowLine3[] = {
	{2, 0, 1, 4}, {0, 2, 1, 4}, {2, 1, 3, 4}, {1, 2, 3, 4}, Set(2, 2)};
constexpr BlendCell ShallowLine3[] = {{2, 0, 1, 4}, {1, 2, 1, 4}, {2, 1, 3, 4}, Set(2, 2)};
constexpr BlendCell SteepLine3[] = {{0, 2, 1, 4}, {2, 1, 1, 4}, {1, 2, 3, 4}, Set(2, 2)};
constexpr BlendCell DiagonalLine3[] = {{1, 2, 1, 8}, {2, 1, 1, 8}, {2, 2, 7, 8}};
constexpr BlendCell Corner3[] = {{2, 2, 45, 100}};

// Factor 4.
constexpr BlendCell SteepAndShallowLine4[] = {{0, 3, 1, 4}, {3, 0, 1, 4}, {1, 3, 3, 4}, {3, 1, 3, 4},
	{2, 2, 1, 3}, Set(2, 3), Set(3, 2), Set(3, 3)};
constexpr BlendCell ShallowLine4[] = {{2, 2, 1, 4}, {3, 0, 1, 4}, {2, 3, 3, 4}, {3, 1, 3, 4}, Set(3, 2), Set(3, 3)};
constexpr BlendCell SteepLine4[] = {{0, 3, 1, 4}, {2, 2, 1, 4}, {1, 3, 3, 4}, {3, 2, 3, 4}, Set(2, 3), Set(3, 3)};
constexpr BlendCell DiagonalLine4[] = {{2, 3, 1, 2}, {3, 2, 1, 2}, Set(3, 3)};
constexpr BlendCell Corner4[] = {{2, 3, 9, 100}, {3, 2, 9, 100}, {3, 3, 68, 100}};

// Factor 5.
constexpr BlendCell SteepAndShallowLine5[] = {{0, 4, 1, 4}, {2, 3, 1, 4}, {3, 2, 1, 4}, {4, 0, 1, 4},
	{1, 4, 3, 4}, {4, 1, 3, 4}, {3, 3, 2, 3}, Set(2, 4), Set(3, 4), Set(4, 2), Set(4, 3), Set(4, 4)};
constexpr BlendCell ShallowLine5[] = {{2, 4, 1, 4}, {3, 2, 1, 4}, {4, 0, 1, 4}, {3, 3, 3, 4}, {4, 1, 3, 4},
	Set(3, 4), Set(4, 2), Set(4, 3), Set(4, 4)};
constexpr BlendCell SteepLine5[] = {{0, 4, 1, 4}, {2, 3, 1, 4}, {4, 2, 1, 4}, {1, 4, 3, 4}, {3, 3, 3, 4},
	Set(2, 4), Set(3, 4), Set(4, 3), Set(4, 4)};
constexpr BlendCell DiagonalLine5[] = {{2, 4, 1, 8}, {3, 3, 1, 8}, {4, 2, 1, 8}, {3, 4, 7, 8}, {4, 3, 7, 8}, Set(4, 4)};
constexpr BlendCell Corner5[] = {{3, 4, 23, 100}, {4, 3, 23, 100}, {4, 4, 86, 100}};

// Factor 6.
constexpr BlendCell SteepAndShallowLine6[] = {{0, 5, 1, 4}, {2, 4, 1, 4}, {4, 2, 1, 4}, {5, 0, 1, 4},
	{1, 5, 3, 4}, {3, 4, 3, 4}, {4, 3, 3, 4}, {5, 1, 3, 4}, Set(2, 5), Set(3, 5), Set(4, 4), Set(4, 5), Set(5, 2),
	Set(5, 3), Set(5, 4), Set(5, 5)};
constexpr BlendCell ShallowLine6[] = {{3, 4, 1, 4}, {4, 2, 1, 4}, {5, 0, 1, 4}, {3, 5, 3, 4}, {4, 3, 3, 4},
	{5, 1, 3, 4}, Set(4, 4), Set(4, 5), Set(5, 2), Set(5, 3), Set(5, 4), Set(5, 5)};
constexpr BlendCell SteepLine6[] = {{0, 5, 1, 4}, {2, 4, 1, 4}, {4, 3, 1, 4}, {1, 5, 3, 4}, {3, 4, 3, 4},
	{5, 3, 3, 4}, Set(2, 5), Set(3, 5), Set(4, 4), Set(4, 5), Set(5, 4), Set(5, 5)};
constexpr BlendCell DiagonalLine6[] = {{3, 5, 1, 2}, {4, 4, 1, 2}, {5, 3, 1, 2}, Set(4, 5), Set(5, 4), Set(5, 5)};
constexpr BlendCell Corner6[] = {{3, 5, 6, 100}, {5, 3, 6, 100}, {4, 5, 42, 100}, {5, 4, 42, 100}, {5, 5, 97, 100}};

// By factor from 2, then by kind in the order of BlendKind.
constexpr std::span<const BlendCell> Lists[5][5] = {
	{SteepAndShallowLine2, ShallowLine2, SteepLine2, DiagonalLine2, Corner2},
	{SteepAndShallowLine3, ShallowLine3, SteepLine3, DiagonalLine3, Corner3},
	{SteepAndShallowLine4, ShallowLine4, SteepLine4, DiagonalLine4, Corner4},
	{SteepAndShallowLine5, ShallowLine5, SteepLine5, DiagonalLine5, Corner5},
	{SteepAndShallowLine6, ShallowLine6, SteepLine6, DiagonalLine6, Corner6},
};

} // namespace blendcells

// The view cells of one kind of step at factor N.
constexpr std::span<const BlendCell> BlendCellsOf(int N, BlendKind kind)
{
	return blendcells::Lists[N - 2][int(kind)];
}

// A block as a step reaches it: its cell (0, 0) in the target and the
// target's row length in pixels.
struct BlockReference
{
	uint32_t* origin;
	int32_t rowLength;
};

struct BlockCell
{
	int row;
	int column;
};

// Where view cell (i, j) of a rotation lies in the block: the view is the
// block turned clockwise by the rotation, in step with the rotated view of
// the source pixels around the block's pixel.
constexpr BlockCell BlockCellOfView(int N, int rotation, int i, int j)
{
	switch (rotation)
	{
	case 90:
		return {N - 1 - j, i};
	case 180:
		return {N - 1 - i, N - 1 - j};
	case 270:
		return {j, N - 1 - i};
	default:
		return {i, j};
	}
}

template<class Format, int N, int Rotation, BlendCell Cell>
void ApplyBlendCell(uint32_t colour, BlockReference block)
{
	constexpr BlockCell place = BlockCellOfView(N, Rotation, Cell.row, Cell.column);
	static_assert(place.row >= 0 && place.row < N && place.column >= 0 && place.column < N);
	uint32_t& cell = block.origin[place.row * block.rowLength + place.column];
	if constexpr (Cell.SetsColour())
	{
		cell = colour;
	}
	else
	{
		cell = Format::template mix<Cell.share, Cell.whole>(cell, colour);
	}
}

// The step of a kind for factor N and one rotation, with the format's mix.
template<class Format, int N, BlendKind Kind, int Rotation>
void BlendStep(uint32_t colour, BlockReference block)
{
	static_assert(Rotation == 0 || Rotation == 90 || Rotation == 180 || Rotation == 270);
	[&]<size_t... Index>(std::index_sequence<Index...>)
	{
		(ApplyBlendCell<Format, N, Rotation, BlendCellsOf(N, Kind)[Index]>(colour, block), ...);
	}(std::make_index_sequence<BlendCellsOf(N, Kind).size()>());
}

template<class Format, int N, int Rotation>
void BlendSteepAndShallowLine(uint32_t colour, BlockReference block)
{
	BlendStep<Format, N, BlendKind::SteepAndShallowLine, Rotation>(colour, block);
}

template<class Format, int N, int Rotation>
void BlendShallowLine(uint32_t colour, BlockReference block)
{
	BlendStep<Format, N, BlendKind::ShallowLine, Rotation>(colour, block);
}

template<class Format, int N, int Rotation>
void BlendSteepLine(uint32_t colour, BlockReference block)
{
	BlendStep<Format, N, BlendKind::SteepLine, Rotation>(colour, block);
}

template<class Format, int N, int Rotation>
void BlendDiagonalLine(uint32_t colour, BlockReference block)
{
	BlendStep<Format, N, BlendKind::DiagonalLine, Rotation>(colour, block);
}

template<class Format, int N, int Rotation>
void BlendCorner(uint32_t colour, BlockReference block)
{
	BlendStep<Format, N, BlendKind::Corner, Rotation>(colour, block);
}

} // namespace xbrz
