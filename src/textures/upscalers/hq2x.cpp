#include "textures/upscalers/hq2x.h"

#include "textures/upscalers/hqx_rules.h"

namespace
{

using hqx::Always;
using hqx::Blend;
using hqx::ByPair;
using hqx::CopyOf;
using hqx::Kernel;
using hqx::Mix;
using hqx::Rule;

// The top-left output of a block, on the window its pattern describes. It is
// ruled by P2 and P4, the neighbours that touch its sides, then by P1 and the
// far neighbours; the rule is the same under the transposition that swaps
// P2 with P4, P3 with P7 and P6 with P8.
constexpr Rule TopLeftRule(unsigned pattern)
{
	const auto d = [pattern](int position) { return hqx::Differs(pattern, position); };
	if (!d(2) && !d(4))
	{
		return Always(Mix(Kernel::Mix_2_1_1, 5, 2, 4));
	}
	if (d(2) != d(4))
	{
		// The similar one of P2 and P4 is blended in; `side` differs.
		const uint8_t similar = d(2) ? 4 : 2;
		const uint8_t side = d(2) ? 2 : 4;
		if (!d(1))
		{
			return Always(Mix(Kernel::Mix_2_1_1, 5, 1, similar));
		}
		// Across from `similar`: P6 for P4, P8 for P2; the edge along `side`
		// runs on when that one differs, P9 is similar, and P8 (P6) is too or
		// both diagonal neighbours P3 and P7 differ.
		const int across = similar == 4 ? 6 : 8;
		const int beside = similar == 4 ? 8 : 6;
		if (d(across) && !d(9) && (!d(beside) || (d(3) && d(7))))
		{
			return ByPair(side, uint8_t(across), Mix(Kernel::Mix_3_1, 5, similar),
				Mix(Kernel::Mix_5_2_1, 5, side, similar));
		}
		return Always(Mix(Kernel::Mix_3_1, 5, similar));
	}

	// P2 and P4 both differ. Rows of the grids: P3 and P7; columns: P6, P8.
	const int row = (d(3) ? 2 : 0) + (d(7) ? 1 : 0);
	const int column = (d(6) ? 2 : 0) + (d(8) ? 1 : 0);
	const bool farDiffers = d(9);
	const Blend blendBoth = Mix(Kernel::Mix_2_1_1, 5, 2, 4);
	const Blend nearEdge = Mix(Kernel::Mix_2_3_3, 5, 2, 4);
	const Blend sharp = Mix(Kernel::Mix_14_1_1, 5, 2, 4);
	const Blend soft = Mix(Kernel::Mix_6_1_1, 5, 2, 4);
	if (d(1))
	{
		// The corner's diagonal differs too: P5 unless P2 and P4 are alike.
		Blend kernel = blendBoth;
		if (row == 3)
		{
			kernel = sharp;
		}
		else if ((row == 1 || row == 2) && column == 0)
		{
			kernel = nearEdge;
		}
		else if ((row == 1 && column == 2) || (row == 2 && column == 1))
		{
			kernel = farDiffers ? nearEdge : blendBoth;
		}
		return ByPair(2, 4, CopyOf(5), kernel);
	}

	// P1 is similar: a = Mix_3_1(P5, P1) when P2 and P4 differ from each
	// other; some cells keep P5 or a whatever the pair.
	const Blend corner = Mix(Kernel::Mix_3_1, 5, 1);
	const auto either = [](Blend whenDiffers, Blend whenSimilar) { return ByPair(2, 4, whenDiffers, whenSimilar); };
	switch (row)
	{
	case 0:
		if (column == 0)
			return either(corner, blendBoth);
		if (column == 3)
			return either(corner, soft);
		return farDiffers ? either(corner, soft) : either(CopyOf(5), blendBoth);
	case 1:
	case 2:
		if (column == 0)
			return either(corner, nearEdge);
		// Cell (S, D) of row (S, D) and its transpose (D, S) of row (D, S).
		if ((row == 1 && column == 1) || (row == 2 && column == 2))
			return farDiffers ? either(corner, soft) : Always(corner);
		if (column == 3)
			return farDiffers ? Always(corner) : either(corner, soft);
		return either(corner, soft);
	default:
		return column == 0 ? either(corner, soft) : Always(corner);
	}
}

template<unsigned Pattern>
struct Hq2xBlock
{
	static constexpr hqx::BlockRules<4> value = {
		TopLeftRule(Pattern),
		hqx::RelabelRule(TopLeftRule(hqx::RelabelPattern(Pattern, hqx::LeftRight)), hqx::LeftRight),
		hqx::RelabelRule(TopLeftRule(hqx::RelabelPattern(Pattern, hqx::TopBottom)), hqx::TopBottom),
		hqx::RelabelRule(TopLeftRule(hqx::RelabelPattern(Pattern, hqx::HalfTurn)), hqx::HalfTurn),
	};
};

constexpr std::array<hqx::BlockWriter, 256> hq2xWriters = hqx::BlockWriters<2, Hq2xBlock>();

} // namespace

void hq2x_32(const uint32_t* source, uint32_t* target, int width, int height)
{
	hq2x_32_rb(source, uint32_t(width) * 4, target, uint32_t(width) * 8, width, height);
}

void hq2x_32_rb(const uint32_t* source, uint32_t sourcePitch, uint32_t* target, uint32_t targetPitch, int width,
	int height)
{
	hqx::Walk<2>(source, sourcePitch, target, targetPitch, width, height, hq2xWriters);
}
