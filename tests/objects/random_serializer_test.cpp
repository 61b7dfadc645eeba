#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "objects/random_serializer.h"
#include "objects/serializer.h"
#include "support/random_streams.h"
#include "utility/engine_errors.h"
#include "utility/random.h"

namespace
{

using testsupport::CRC;
using testsupport::FRandomLists;
using testsupport::Keyed;
using testsupport::ListOf;
using testsupport::SameState;

std::string WriteRNGs()
{
	FSerializer arc;
	arc.OpenWriter();
	StaticWriteRNGState(arc);
	return arc.GetOutput();
}

void ReadRNGs(const std::string& json)
{
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size())) << arc.GetError();
	StaticReadRNGState(arc);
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
		EXPECT_THROW({ StaticReadRNGState(arc); arc.Close(); }, CRecoverableError) << json;
	}
}

} // namespace
