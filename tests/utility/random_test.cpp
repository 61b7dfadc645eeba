#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "utility/engine_errors.h"
#include "utility/random.h"
#include "support/random_streams.h"

namespace
{

using testsupport::CRC;
using testsupport::FRandomLists;
using testsupport::Keyed;
using testsupport::ListOf;
using testsupport::SameState;

// How many 32-bit draws took `before` to `after`; -1 when none up to 100 did.
int DrawsBetween(SFMTObj before, const SFMTObj& after)
{
	for (int draws = 0; draws <= 100; draws++)
	{
		if (SameState(before, after))
			return draws;
		before.GenRand32();
	}
	return -1;
}

bool InList(FRandom* head, const FRandom* wanted)
{
	for (FRandom* rng : ListOf(head))
		if (rng == wanted)
			return true;
	return false;
}

// ---------------------------------------------------------------------------

TEST(SFMT, BulkFillGivesTheSameStreamAsSingleDraws)
{
	SFMTObj single = Keyed(0x1234, 0x5678);
	SFMTObj bulk = single;

	uint32_t words[40];
	bulk.FillArray32(words, 40);
	for (int i = 0; i < 40; i++)
		ASSERT_EQ(words[i], single.GenRand32()) << i;

	// The generator goes on from where the bulk fill stopped.
	SFMTObj afterBulk = bulk;
	EXPECT_EQ(afterBulk.GenRand32(), single.GenRand32());

	uint64_t wide[10];
	SFMTObj wideBulk = Keyed(7, 8), wideSingle = Keyed(7, 8);
	wideBulk.FillArray64(wide, 10);
	for (int i = 0; i < 10; i++)
		ASSERT_EQ(wide[i], wideSingle.GenRand64()) << i;
}

TEST(SFMT, SixtyFourBitDrawsPairTheLowWordFirst)
{
	SFMTObj narrow = Keyed(1, 2), wide = Keyed(1, 2);
	for (int i = 0; i < 30; i++)
	{
		const uint64_t low = narrow.GenRand32();
		const uint64_t high = narrow.GenRand32();
		ASSERT_EQ(wide.GenRand64(), low | (high << 32)) << i;
	}
	// After an odd number of narrow draws the lone word is skipped, never read past the block.
	SFMTObj odd = Keyed(3, 4);
	for (int i = 0; i < 19; i++)
		odd.GenRand32();
	odd.GenRand64();
	EXPECT_EQ(odd.outputIndex, 2);
}

TEST(SFMT, BulkFillRejectsSizesItCannotFill)
{
	SFMTObj generator = Keyed(1, 1);
	uint32_t words[24];
	EXPECT_THROW(generator.FillArray32(words, 16), CRecoverableError);
	EXPECT_THROW(generator.FillArray32(words, 22), CRecoverableError);
}

TEST(SFMT, SeedingCertifiesThePeriod)
{
	// The state must have odd parity against the parity vector, or the
	// period falls short of 2^607 - 1.
	for (uint32_t seed = 0; seed < 200; seed++)
	{
		SFMTObj generator;
		generator.InitGenRand(seed);
		uint32_t inner = (generator.stateWords[0] & 1u) ^ (generator.stateWords[3] & 0x5986f054u);
		inner ^= inner >> 16;
		inner ^= inner >> 8;
		inner ^= inner >> 4;
		inner ^= inner >> 2;
		inner ^= inner >> 1;
		ASSERT_EQ(inner & 1, 1u) << seed;
		EXPECT_EQ(generator.outputIndex, 20);
	}
}

TEST(SFMT, DifferentKeysGiveDifferentStreams)
{
	SFMTObj a = Keyed(CRC("pr_a"), 0), b = Keyed(CRC("pr_a"), 1), c = Keyed(CRC("pr_b"), 0);
	int sameAB = 0, sameAC = 0;
	for (int i = 0; i < 100; i++)
	{
		const uint32_t va = a.GenRand32();
		sameAB += va == b.GenRand32();
		sameAC += va == c.GenRand32();
	}
	EXPECT_LT(sameAB, 3);
	EXPECT_LT(sameAC, 3);
}

// ---------------------------------------------------------------------------

class FRandomDraws : public ::testing::Test
{
protected:
	FRandom rng{ "DrawTests" };
};

TEST_F(FRandomDraws, RandomRangeTakesEitherOrder)
{
	FRandom copy = rng;
	FRandom other = rng;
	const uint32_t draw = copy.GenRand32();
	EXPECT_EQ(rng.RandomRange(5, 3), int(3 + draw % 3));
	EXPECT_EQ(other.RandomRange(3, 5), int(3 + draw % 3));
	EXPECT_EQ(DrawsBetween(copy, rng), 0);
	EXPECT_EQ(DrawsBetween(copy, other), 0);
}

TEST_F(FRandomDraws, DrawCounts)
{
	struct Case { const char* what; int (*draw)(FRandom&); int expected; int draws; };
	const Case cases[] = {
		{ "RandomRange(7, 7)", [](FRandom& r) { return r.RandomRange(7, 7); }, 7, 1 },
		{ "RandomRange(full)", [](FRandom& r) { return r.RandomRange(INT_MIN, INT_MAX); }, INT_MIN, 0 },
		{ "RandomRange(full, swapped)", [](FRandom& r) { return r.RandomRange(INT_MAX, INT_MIN); }, INT_MIN, 0 },
		{ "rng(0)", [](FRandom& r) { return r(0); }, 0, 0 },
		{ "rng(1)", [](FRandom& r) { return r(1); }, 0, 1 },
		{ "Random2(0)", [](FRandom& r) { return r.Random2(0); }, 0, 2 },
		{ "Random2(0x100)", [](FRandom& r) { return r.Random2(0x100); }, 0, 2 },
	};
	for (const Case& c : cases)
	{
		const FRandom before = rng;
		EXPECT_EQ(c.draw(rng), c.expected) << c.what;
		EXPECT_EQ(DrawsBetween(before, rng), c.draws) << c.what;
	}
}

TEST_F(FRandomDraws, DrawFormulas)
{
	for (int i = 0; i < 200; i++)
	{
		FRandom copy = rng;
		const uint32_t first = copy.GenRand32();
		const uint32_t second = copy.GenRand32();
		struct Case { const char* what; int value; int expected; int draws; };
		FRandom a = rng, b = rng, c = rng, d = rng, e = rng, f = rng;
		const Case cases[] = {
			{ "rng()", a(), int(first & 255), 1 },
			{ "rng(-7)", b(-7), int(first % uint32_t(-7)), 1 },
			{ "Random2()", c.Random2(), int(first & 255) - int(second & 255), 2 },
			{ "Random2(0x1FF)", d.Random2(0x1FF), int(first & 255) - int(second & 255), 2 },
			{ "RollDice(3)", e.RollDice(3), int((first & 7) + 1) * 3, 1 },
			{ "RandomRange(-10, 10)", f.RandomRange(-10, 10), -10 + int(first % 21), 1 },
		};
		FRandom* used[] = { &a, &b, &c, &d, &e, &f };
		for (int k = 0; k < 6; k++)
		{
			ASSERT_EQ(cases[k].value, cases[k].expected) << cases[k].what;
			ASSERT_EQ(DrawsBetween(rng, *used[k]), cases[k].draws) << cases[k].what;
		}
		rng.GenRand32();
	}
}

TEST_F(FRandomDraws, RealDrawsStayInTheirRanges)
{
	for (int i = 0; i < 1000000; i++)
	{
		const double fraction = rng.FractionRange(1, 0);
		ASSERT_GE(fraction, 0.0);
		ASSERT_LT(fraction, 1.0);
	}
	for (int i = 0; i < 10000; i++)
	{
		const double real2 = rng.GenRandReal2();
		ASSERT_GE(real2, 0.0);
		ASSERT_LT(real2, 1.0);
		const double real1 = rng.GenRandReal1();
		ASSERT_GE(real1, 0.0);
		ASSERT_LE(real1, 1.0);
	}
	FRandom copy = rng;
	const uint32_t draw = copy.GenRand32();
	EXPECT_EQ(rng.FractionRange(-2, 2), -2 + 4 * ((draw & 0x3FFFFFFF) * (1.0 / 1073741824.0)));
}

// ---------------------------------------------------------------------------

TEST_F(FRandomLists, EmptyNameMeansTheBuiltInGenerators)
{
	EXPECT_EQ(FRandom::StaticFindRNG("", false), &ExRandom);
	EXPECT_EQ(FRandom::StaticFindRNG("", true), &ClientRandom);
	EXPECT_EQ(FRandom::StaticFindRNG("EX_Random", false), &ExRandom);
	EXPECT_TRUE(InList(FRandom::RNGList, &ExRandom));
	EXPECT_TRUE(InList(FRandom::CRNGList, &ClientRandom));
	EXPECT_EQ(ClientRandom.GetNameCRC(), 0u);
}

TEST_F(FRandomLists, FoundGeneratorsAreMadeOnceOnTheirSide)
{
	FRandom* game = FRandom::StaticFindRNG("ListTestFind", false);
	FRandom* client = FRandom::StaticFindRNG("ListTestFind", true);
	EXPECT_NE(game, client);
	EXPECT_EQ(FRandom::StaticFindRNG("ListTestFind", false), game);
	EXPECT_EQ(FRandom::StaticFindRNG("ListTestFind", true), client);
	EXPECT_TRUE(InList(FRandom::RNGList, game));
	EXPECT_TRUE(InList(FRandom::CRNGList, client));
	EXPECT_FALSE(InList(FRandom::RNGList, client));
	EXPECT_EQ(game->GetNameCRC(), CRC("ListTestFind"));
}

TEST_F(FRandomLists, MadeDuringAGameKeepsSeedZeroUntilCleared)
{
	rngseed = 1234;
	FRandom::StaticClearRandom();
	FRandom* made = FRandom::StaticFindRNG("MadeDuringGame", false);
	const uint32_t crc = CRC("MadeDuringGame");

	SFMTObj expected = Keyed(crc, 0);
	EXPECT_TRUE(SameState(*made, expected));
	EXPECT_EQ(made->GenRand32(), expected.GenRand32());

	FRandom::StaticClearRandom();
	SFMTObj reseeded = Keyed(crc, 1234);
	EXPECT_TRUE(SameState(*made, reseeded));
}

TEST_F(FRandomLists, ListsStayInChecksumOrderNewerFirst)
{
	FRandom first("OrderTestA");
	FRandom other("OrderTestB");
	FRandom second("OrderTestA");
	FRandom unnamed(false);
	FRandom clientA("OrderTestA", true);
	FRandom clientB("OrderTestC", true);

	for (FRandom* head : { FRandom::RNGList, FRandom::CRNGList })
	{
		const std::vector<FRandom*> list = ListOf(head);
		for (size_t i = 1; i < list.size(); i++)
			ASSERT_LE(list[i - 1]->GetNameCRC(), list[i]->GetNameCRC()) << i;
	}

	const std::vector<FRandom*> game = ListOf(FRandom::RNGList);
	EXPECT_EQ(game.front(), &unnamed);
	const auto position = [&](FRandom* rng) { return std::find(game.begin(), game.end(), rng) - game.begin(); };
	EXPECT_EQ(position(&second) + 1, position(&first));
	EXPECT_TRUE(InList(FRandom::CRNGList, &clientA));
	EXPECT_FALSE(InList(FRandom::RNGList, &clientA));
}

TEST_F(FRandomLists, DestroyingUnlinksAndCopiesStayOutside)
{
	const size_t before = ListOf(FRandom::RNGList).size();
	{
		FRandom temporary("UnlinkTest");
		FRandom copy = temporary;
		EXPECT_EQ(ListOf(FRandom::RNGList).size(), before + 1);
		EXPECT_FALSE(InList(FRandom::RNGList, &copy));
		EXPECT_EQ(copy.GenRand32(), temporary.GenRand32());
	}
	EXPECT_EQ(ListOf(FRandom::RNGList).size(), before);
}

TEST_F(FRandomLists, ClearReseedsWithNameAndSeed)
{
	FRandom named("ClearTest");
	FRandom client("ClearTest", true);
	rngseed = 99;
	FRandom::StaticClearRandom();
	EXPECT_TRUE(SameState(named, Keyed(CRC("ClearTest"), 99)));
	EXPECT_TRUE(SameState(client, Keyed(CRC("ClearTest"), 99)));
	EXPECT_TRUE(SameState(ClientRandom, Keyed(0, 99)));
}

// ---------------------------------------------------------------------------

TEST_F(FRandomLists, SaveAndRestoreUndoDraws)
{
	FRandom named("BackupTest");
	TArray<FRandom> backup;
	FRandom::SaveRNGState(backup);
	EXPECT_EQ(backup.Size(), ListOf(FRandom::RNGList).size());

	const FRandom exBefore = ExRandom, namedBefore = named;
	for (int i = 0; i < 50; i++)
	{
		ExRandom();
		named();
	}
	FRandom::RestoreRNGState(backup);
	EXPECT_EQ(backup.Size(), 0u);
	EXPECT_TRUE(SameState(ExRandom, exBefore));
	EXPECT_TRUE(SameState(named, namedBefore));
}

TEST_F(FRandomLists, RestoreAfterTheListChangedStaysInBounds)
{
	TArray<FRandom> backup;
	std::vector<FRandom*> listBefore;
	{
		FRandom leaving("RestoreLeaving");
		FRandom::SaveRNGState(backup);
		listBefore = ListOf(FRandom::RNGList);
	}
	// One fewer generator than saved: the extra saved position is ignored.
	FRandom::RestoreRNGState(backup);
	EXPECT_EQ(backup.Size(), 0u);
	EXPECT_EQ(ListOf(FRandom::RNGList).size(), listBefore.size() - 1);

	// One more generator than saved: the new last position keeps its state.
	FRandom::SaveRNGState(backup);
	const size_t saved = backup.Size();
	FRandom arriving("RestoreArriving");
	const std::vector<FRandom*> listAfter = ListOf(FRandom::RNGList);
	ASSERT_EQ(listAfter.size(), saved + 1);
	FRandom* last = listAfter.back();
	const FRandom lastBefore = *last;
	FRandom::RestoreRNGState(backup);
	EXPECT_EQ(backup.Size(), 0u);
	EXPECT_TRUE(SameState(*last, lastBefore));
	EXPECT_EQ(ListOf(FRandom::RNGList), listAfter);
}

} // namespace
