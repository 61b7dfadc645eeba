#pragma once
// What the hqNx scalers share: the 3 × 3 window around a source pixel, its
// difference pattern, the rules that make an output pixel from the window,
// and the walk over the image that runs, for every source pixel, the block
// writer its pattern selects.
//
// The window P1 … P9 is in reading order, P5 the source pixel itself:
//   P1 P2 P3
//   P4 P5 P6
//   P7 P8 P9
// At the image's border the missing row or column repeats the pixel's own
// row or column, so nothing outside the image is read. The pattern has one
// bit per neighbour (P1 bit 0 … P4 bit 3, P6 bit 4 … P9 bit 7), set when the
// neighbour differs visibly from P5 (YuvDiffers); a neighbour whose word
// equals P5's is similar without a table lookup.
//
// A scaler's rules are written for one output pixel and a window; the other
// outputs evaluate the same rule on a relabelled window (Qk = P m(k)). All of
// this is resolved at compile time: the block writer of a pattern holds the
// final blend of each of its outputs, and makes each pair test its rules
// name once.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "textures/upscalers/hqx_kernels.h"
#include "textures/upscalers/yuv_table.h"

namespace hqx
{

// The pattern bit of window position 1-9 (5 has none).
constexpr int PatternBitOf(int position)
{
	return position < 5 ? position - 1 : position - 2;
}

constexpr bool Differs(unsigned pattern, int position)
{
	return (pattern >> PatternBitOf(position) & 1) != 0;
}

enum class Kernel : uint8_t
{
	Copy,
	Mix_3_1,
	Mix_7_1,
	Mix_5_3,
	Mix_1_1,
	Mix_2_1_1,
	Mix_6_1_1,
	Mix_5_2_1,
	Mix_2_3_3,
	Mix_2_7_7,
	Mix_14_1_1,
};

// A kernel and its operands, as window positions; Copy takes the first.
struct Blend
{
	Kernel kernel = Kernel::Copy;
	uint8_t a = 5;
	uint8_t b = 0;
	uint8_t c = 0;
};

constexpr Blend CopyOf(uint8_t position)
{
	return Blend{Kernel::Copy, position};
}

constexpr Blend Mix(Kernel kernel, uint8_t a, uint8_t b, uint8_t c = 0)
{
	return Blend{kernel, a, b, c};
}

// One output pixel: `plain`, or, when the rule names a pair of neighbours,
// `whenPairDiffers` if YuvDiffers(P pairA, P pairB) and `plain` otherwise.
struct Rule
{
	Blend plain;
	uint8_t pairA = 0;
	uint8_t pairB = 0;
	Blend whenPairDiffers;
};

constexpr Rule Always(Blend blend)
{
	return Rule{blend, 0, 0, Blend{}};
}

constexpr Rule ByPair(uint8_t pairA, uint8_t pairB, Blend whenPairDiffers, Blend whenPairSimilar)
{
	return Rule{whenPairSimilar, pairA, pairB, whenPairDiffers};
}

// m(1) … m(9) at indices 1-9: Qk is P m(k).
using Relabelling = std::array<uint8_t, 10>;

constexpr Relabelling Unchanged = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr Relabelling LeftRight = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
constexpr Relabelling TopBottom = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3};
constexpr Relabelling HalfTurn = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// The pattern of the relabelled window: its bit k is the pattern's bit m(k).
constexpr unsigned RelabelPattern(unsigned pattern, const Relabelling& m)
{
	unsigned relabelled = 0;
	for (int position = 1; position <= 9; position++)
	{
		if (position != 5 && Differs(pattern, m[position]))
		{
			relabelled |= 1u << PatternBitOf(position);
		}
	}
	return relabelled;
}

// A rule written on Q1 … Q9, restated on P1 … P9.
constexpr Rule RelabelRule(Rule rule, const Relabelling& m)
{
	const auto blend = [&m](Blend b)
	{ return Blend{b.kernel, m[b.a], b.b == 0 ? uint8_t(0) : m[b.b], b.c == 0 ? uint8_t(0) : m[b.c]}; };
	const bool paired = rule.pairA != 0;
	return Rule{blend(rule.plain), paired ? m[rule.pairA] : uint8_t(0), paired ? m[rule.pairB] : uint8_t(0),
		blend(rule.whenPairDiffers)};
}

// The distinct pairs a block's rules test, each once.
struct PairSet
{
	int count = 0;
	std::array<uint8_t, 16> first{};
	std::array<uint8_t, 16> second{};

	constexpr int IndexOf(uint8_t a, uint8_t b) const
	{
		for (int i = 0; i < count; i++)
		{
			if ((first[i] == a && second[i] == b) || (first[i] == b && second[i] == a))
			{
				return i;
			}
		}
		return -1;
	}
};

template<size_t Outputs>
constexpr PairSet PairsOf(const std::array<Rule, Outputs>& rules)
{
	PairSet pairs;
	for (const Rule& rule : rules)
	{
		if (rule.pairA != 0 && pairs.IndexOf(rule.pairA, rule.pairB) < 0)
		{
			pairs.first[pairs.count] = rule.pairA;
			pairs.second[pairs.count] = rule.pairB;
			pairs.count++;
		}
	}
	return pairs;
}

template<Blend B>
[[gnu::always_inline]] inline uint32_t Apply(const uint32_t* p)
{
	if constexpr (B.kernel == Kernel::Copy)
		return p[B.a];
	else if constexpr (B.kernel == Kernel::Mix_3_1)
		return Mix_3_1(p[B.a], p[B.b]);
	else if constexpr (B.kernel == Kernel::Mix_7_1)
		return Mix_7_1(p[B.a], p[B.b]);
	else if constexpr (B.kernel == Kernel::Mix_5_3)
		return Mix_5_3(p[B.a], p[B.b]);
	else if constexpr (B.kernel == Kernel::Mix_1_1)
		return Mix_1_1(p[B.a], p[B.b]);
	else if constexpr (B.kernel == Kernel::Mix_2_1_1)
		return Mix_2_1_1(p[B.a], p[B.b], p[B.c]);
	else if constexpr (B.kernel == Kernel::Mix_6_1_1)
		return Mix_6_1_1(p[B.a], p[B.b], p[B.c]);
	else if constexpr (B.kernel == Kernel::Mix_5_2_1)
		return Mix_5_2_1(p[B.a], p[B.b], p[B.c]);
	else if constexpr (B.kernel == Kernel::Mix_2_3_3)
		return Mix_2_3_3(p[B.a], p[B.b], p[B.c]);
	else if constexpr (B.kernel == Kernel::Mix_2_7_7)
		return Mix_2_7_7(p[B.a], p[B.b], p[B.c]);
	else
		return Mix_14_1_1(p[B.a], p[B.b], p[B.c]);
}

#if defined(VELMOR_CHECKED)
// The pair tests made on this thread, and the most tests of one pair in one
// block, for tests; only the checked build keeps count.
struct PairTestCount
{
	long tests = 0;
	int mostOfOnePairInABlock = 0;
};
extern thread_local PairTestCount pairTestCount;
#endif

// The output pixels of one source pixel, in the block's reading order.
template<size_t Outputs>
using BlockRules = std::array<Rule, Outputs>;

// Writes an N × N block whose rules are fixed at compile time: the pairs
// they name are tested first, each once, then every output is blended.
template<int N, const BlockRules<N * N>& Rules>
void WriteBlock(const uint32_t* p, const uint32_t* table, uint32_t* out, size_t outPitch)
{
	static constexpr PairSet pairs = PairsOf(Rules);
	std::array<bool, pairs.count> pairDiffers{};
#if defined(VELMOR_CHECKED)
	int testsOfPair[10][10] = {};
#endif
	const auto test = [&](uint8_t a, uint8_t b)
	{
#if defined(VELMOR_CHECKED)
		const int tests = ++testsOfPair[a < b ? a : b][a < b ? b : a];
		pairTestCount.tests++;
		pairTestCount.mostOfOnePairInABlock = std::max(pairTestCount.mostOfOnePairInABlock, tests);
#endif
		return YuvEntriesDiffer(table[p[a] & 0xFFFFFF], table[p[b] & 0xFFFFFF]);
	};
	[&]<size_t... I>(std::index_sequence<I...>) {
		((pairDiffers[I] = test(pairs.first[I], pairs.second[I])), ...);
	}(std::make_index_sequence<size_t(pairs.count)>());
	[&]<size_t... I>(std::index_sequence<I...>) {
		((out[(I / N) * outPitch + I % N] = [&]
		{
			constexpr Rule rule = Rules[I];
			if constexpr (rule.pairA == 0)
			{
				return Apply<rule.plain>(p);
			}
			else
			{
				return pairDiffers[size_t(pairs.IndexOf(rule.pairA, rule.pairB))] ? Apply<rule.whenPairDiffers>(p)
																			  : Apply<rule.plain>(p);
			}
		}()),
			...);
	}(std::make_index_sequence<size_t(N * N)>());
}

using BlockWriter = void (*)(const uint32_t* p, const uint32_t* table, uint32_t* out, size_t outPitch);

// The pattern of a window: P5's entry is read once, and a neighbour equal to
// P5 is settled without a lookup.
[[gnu::always_inline]] inline unsigned PatternOf(const uint32_t* p, const uint32_t* table)
{
	const uint32_t centre = p[5];
	const uint32_t centreEntry = table[centre & 0xFFFFFF];
	unsigned pattern = 0;
	int bit = 0;
	for (int position : {1, 2, 3, 4, 6, 7, 8, 9})
	{
		if (p[position] != centre && YuvEntriesDiffer(centreEntry, table[p[position] & 0xFFFFFF]))
		{
			pattern |= 1u << bit;
		}
		bit++;
	}
	return pattern;
}

// Runs an N-times scaler over the image: every source pixel's window, its
// pattern, and the block writer of that pattern. Pitches are byte distances
// between rows (multiples of 4); output rows beyond N · width pixels are
// left alone. A width or height below 1 writes nothing.
template<int N>
void Walk(const uint32_t* source, uint32_t sourcePitch, uint32_t* target, uint32_t targetPitch, int width, int height,
	const std::array<BlockWriter, 256>& writers)
{
	if (height < 1 || width < 1)
	{
		return;
	}
	const uint32_t* table = YuvTable;
	const size_t sourceStep = sourcePitch >> 2;
	const size_t targetStep = targetPitch >> 2;
	for (int y = 0; y < height; y++)
	{
		const uint32_t* row = source + size_t(y) * sourceStep;
		const uint32_t* above = y > 0 ? row - sourceStep : row;
		const uint32_t* below = y < height - 1 ? row + sourceStep : row;
		uint32_t* out = target + size_t(y) * N * targetStep;
		for (int x = 0; x < width; x++)
		{
			const int left = x > 0 ? x - 1 : x;
			const int right = x < width - 1 ? x + 1 : x;
			const uint32_t p[10] = {0, above[left], above[x], above[right], row[left], row[x], row[right],
				below[left], below[x], below[right]};
			writers[PatternOf(p, table)](p, table, out + size_t(x) * N, targetStep);
		}
	}
}

// The 256 block writers of a scaler: RulesOf<Pattern> is a BlockRules.
template<int N, template<unsigned> class RulesOf>
constexpr std::array<BlockWriter, 256> BlockWriters()
{
	return []<size_t... Pattern>(std::index_sequence<Pattern...>) {
		return std::array<BlockWriter, 256>{&WriteBlock<N, RulesOf<unsigned(Pattern)>::value>...};
	}(std::make_index_sequence<256>());
}

} // namespace hqx
