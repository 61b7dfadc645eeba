#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "objects/cycler_serializer.h"
#include "objects/serializer.h"
#include "utility/cycler.h"
#include "utility/engine_errors.h"

namespace
{

FCycler Make(int type, double start, double end, double cycle)
{
	FCycler cycler;
	cycler.SetParams(start, end, cycle);
	cycler.SetCycleType(type);
	cycler.ShouldCycle(true);
	return cycler;
}

std::string Write(FCycler& cycler, FCycler* defaults)
{
	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "light", cycler, defaults);
	return arc.GetOutput();
}

TEST(FCycler, SerializeRoundTripAndDefaults)
{
	FCycler cycler = Make(CYCLE_Sin, 1.5, -2.25, 0.7);
	cycler.Update(0.3);
	const std::string full = Write(cycler, nullptr);
	for (const char* key : { "\"start\"", "\"end\"", "\"current\"", "\"time\"", "\"cycle\"", "\"increment\"", "\"shouldcycle\"", "\"type\"" })
		EXPECT_NE(full.find(key), std::string::npos) << key << " in " << full;

	FCycler read;
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(full.data(), full.size()));
	Serialize(reader, "light", read, nullptr);
	EXPECT_EQ(read.start, cycler.start);
	EXPECT_EQ(read.end, cycler.end);
	EXPECT_EQ(read.current, cycler.current);
	EXPECT_EQ(read.time, cycler.time);
	EXPECT_EQ(read.cycle, cycler.cycle);
	EXPECT_EQ(read.increment, cycler.increment);
	EXPECT_EQ(read.shouldCycle, cycler.shouldCycle);
	EXPECT_EQ(read.cycleType, cycler.cycleType);

	// Fields equal to the defaults are left out, except the type; reading
	// fills them back from the defaults.
	FCycler defaults = cycler;
	defaults.current = 99;
	const std::string sparse = Write(cycler, &defaults);
	rapidjson::Document document;
	document.Parse(sparse.c_str());
	ASSERT_TRUE(document.IsObject()) << sparse;
	const rapidjson::Value& light = document["light"];
	EXPECT_EQ(light.MemberCount(), 2u) << sparse;
	EXPECT_EQ(light["current"].GetDouble(), cycler.current);
	EXPECT_EQ(light["type"].GetUint(), unsigned(CYCLE_Sin));
	FCycler sparseRead;
	FSerializer sparseReader;
	ASSERT_TRUE(sparseReader.OpenReader(sparse.data(), sparse.size()));
	Serialize(sparseReader, "light", sparseRead, &defaults);
	EXPECT_EQ(sparseRead.start, cycler.start);
	EXPECT_EQ(sparseRead.current, cycler.current);
	EXPECT_EQ(sparseRead.cycleType, CYCLE_Sin);

	serializeWithoutDefaults = true;
	const std::string forced = Write(cycler, &defaults);
	serializeWithoutDefaults = false;
	EXPECT_EQ(forced, full);
}

TEST(FCycler, SerializeRejectsWrongTypes)
{
	const std::string cases[] = {
		"{\"light\":{\"start\":\"x\"}}",
		"{\"light\":{\"increment\":1}}",
		"{\"light\":{\"type\":-1}}",
	};
	for (const std::string& json : cases)
	{
		FCycler cycler;
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
		EXPECT_THROW({ Serialize(arc, "light", cycler, nullptr); arc.Close(); }, CRecoverableError) << json;
	}
	// An absent object leaves the cycler alone.
	FCycler untouched = Make(CYCLE_Square, 1, 2, 3);
	FSerializer arc;
	const std::string empty = "{}";
	ASSERT_TRUE(arc.OpenReader(empty.data(), empty.size()));
	Serialize(arc, "light", untouched, nullptr);
	EXPECT_EQ(untouched.cycleType, CYCLE_Square);
	EXPECT_EQ(untouched.end, 2.0);
}

} // namespace
