#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include <rapidjson/document.h>

#include "utility/engine_errors.h"
#include "utility/random.h"
#include "objects/serializer.h"

namespace
{

uint32_t CRC(const char* name)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(strlen(name))));
}

bool SameState(const SFMTObj& a, const SFMTObj& b)
{
	return a.outputIndex == b.outputIndex && memcmp(a.stateWords, b.stateWords, sizeof(a.stateWords)) == 0;
}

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

SFMTObj Keyed(uint32_t first, uint32_t second)
{
	SFMTObj generator;
	const uint32_t key[2] = { first, second };
	generator.InitByArray(key, 2);
	return generator;
}

std::vector<FRandom*> ListOf(FRandom* head)
{
	std::vector<FRandom*> list;
	for (FRandom* rng = head; rng != nullptr; rng = rng->GetNext())
		list.push_back(rng);
	return list;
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

class FRandomLists : public ::testing::Test
{
protected:
	void SetUp() override { savedSeed = rngseed; }
	void TearDown() override
	{
		rngseed = savedSeed;
		FRandom::StaticClearRandom();
	}
	uint32_t savedSeed = 0;
};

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

// ---------------------------------------------------------------------------

std::string WriteRNGs()
{
	FSerializer arc;
	arc.OpenWriter();
	FRandom::StaticWriteRNGState(arc);
	return arc.GetOutput();
}

void ReadRNGs(const std::string& json)
{
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size())) << arc.GetError();
	FRandom::StaticReadRNGState(arc);
}

TEST_F(FRandomLists, SavegameFormHoldsNamedGameSideGenerators)
{
	FRandom unnamed(false);
	FRandom client("SaveFormClientOnly", true);
	FRandom named("SaveFormNamed");
	rngseed = 4711;
	named.GenRand32();

	rapidjson::Document document;
	const std::string json = WriteRNGs();
	document.Parse(json.c_str());
	ASSERT_TRUE(document.IsObject()) << json;
	EXPECT_EQ(document["rngseed"].GetUint(), 4711u);
	const rapidjson::Value& rngs = document["rngs"];
	ASSERT_TRUE(rngs.IsArray());

	size_t namedCount = 0;
	for (FRandom* rng : ListOf(FRandom::RNGList))
		namedCount += rng->GetNameCRC() != 0;
	EXPECT_EQ(rngs.Size(), namedCount);

	bool foundNamed = false;
	for (const rapidjson::Value& entry : rngs.GetArray())
	{
		ASSERT_TRUE(entry.IsObject());
		ASSERT_EQ(entry.MemberCount(), 3u);
		const uint32_t crc = entry["crc"].GetUint();
		EXPECT_NE(crc, 0u);
		EXPECT_NE(crc, CRC("SaveFormClientOnly"));
		ASSERT_TRUE(entry["index"].IsInt());
		ASSERT_EQ(entry["u"].Size(), 20u);
		if (crc == CRC("SaveFormNamed"))
		{
			foundNamed = true;
			EXPECT_EQ(entry["index"].GetInt(), named.outputIndex);
			for (unsigned i = 0; i < 20; i++)
				EXPECT_EQ(entry["u"][i].GetUint(), named.stateWords[i]);
		}
	}
	EXPECT_TRUE(foundNamed);
}

TEST_F(FRandomLists, SavegameRoundTripReproducesNamedStreams)
{
	FRandom named("RoundTripNamed");
	FRandom unnamed(false);
	FRandom client("RoundTripClient", true);
	rngseed = 555;
	FRandom::StaticClearRandom();
	for (int i = 0; i < 7; i++)
	{
		named();
		ExRandom();
		unnamed();
		client();
	}
	const std::string json = WriteRNGs();
	const FRandom namedSaved = named, exSaved = ExRandom;

	rngseed = 1;
	for (int i = 0; i < 30; i++)
	{
		named();
		ExRandom();
	}
	ReadRNGs(json);

	EXPECT_EQ(rngseed, 555u);
	EXPECT_TRUE(SameState(named, namedSaved));
	EXPECT_TRUE(SameState(ExRandom, exSaved));
	// Not saved: restarted from {crc, rngseed}.
	EXPECT_TRUE(SameState(unnamed, Keyed(0, 555)));
	EXPECT_TRUE(SameState(client, Keyed(CRC("RoundTripClient"), 555)));
}

std::string OneEntry(uint32_t crc, int index, int words)
{
	std::string json = "{\"rngseed\":77,\"rngs\":[{\"crc\":" + std::to_string(crc) + ",\"index\":" + std::to_string(index) + ",\"u\":[";
	for (int i = 0; i < words; i++)
		json += (i ? "," : "") + std::to_string(1000 + i);
	return json + "]}]}";
}

TEST_F(FRandomLists, SavegameEntriesAreTakenAsFarAsTheyGo)
{
	FRandom target("ReadTarget");
	const uint32_t crc = CRC("ReadTarget");

	struct Case { const char* what; std::string json; int index; int wordsSet; };
	const Case cases[] = {
		{ "three words", OneEntry(crc, 5, 3), 5, 3 },
		{ "twenty-five words", OneEntry(crc, 20, 25), 20, 20 },
		{ "no words", OneEntry(crc, 0, 0), 0, 0 },
		{ "index past the block", OneEntry(crc, 99, 20), 20, 20 },
		{ "negative index", OneEntry(crc, -4, 20), 20, 20 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		target.GenRand32();
		ReadRNGs(c.json);
		const SFMTObj fresh = Keyed(crc, 77);
		EXPECT_EQ(target.outputIndex, c.index);
		for (int i = 0; i < 20; i++)
			EXPECT_EQ(target.stateWords[i], i < c.wordsSet ? uint32_t(1000 + i) : fresh.stateWords[i]) << i;
	}
}

TEST_F(FRandomLists, SavegameWithoutMatchesLeavesTheReseededState)
{
	FRandom target("UnmatchedTarget");
	struct Case { const char* what; std::string json; };
	const Case cases[] = {
		{ "unknown checksum", OneEntry(CRC("NoSuchGenerator"), 3, 20) },
		{ "checksum zero", OneEntry(0, 3, 20) },
		{ "no rngs", "{\"rngseed\":77}" },
		{ "rngs not an array", "{\"rngseed\":77,\"rngs\":5}" },
		{ "entry not an object", "{\"rngseed\":77,\"rngs\":[1,2]}" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		target.GenRand32();
		ExRandom.GenRand32();
		ReadRNGs(c.json);
		EXPECT_EQ(rngseed, 77u);
		EXPECT_TRUE(SameState(target, Keyed(CRC("UnmatchedTarget"), 77)));
		EXPECT_TRUE(SameState(ExRandom, Keyed(CRC("EX_Random"), 77)));
	}
}

TEST_F(FRandomLists, SavegameWithWrongTypesIsAnError)
{
	FRandom target("WrongTypeTarget");
	const std::string crc = std::to_string(CRC("WrongTypeTarget"));
	const std::string cases[] = {
		"{\"rngseed\":-1}",
		"{\"rngseed\":\"seven\"}",
		"{\"rngseed\":1,\"rngs\":[{\"crc\":" + crc + ",\"index\":1.5,\"u\":[]}]}",
		"{\"rngseed\":1,\"rngs\":[{\"crc\":" + crc + ",\"index\":1,\"u\":[1,-2]}]}",
	};
	for (const std::string& json : cases)
	{
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
		EXPECT_THROW({ FRandom::StaticReadRNGState(arc); arc.Close(); }, CRecoverableError) << json;
	}
}

} // namespace
