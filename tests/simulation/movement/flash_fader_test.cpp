// Screen flash faders: the blend from tic to tic, the ends (on time, at
// once, cancelled, invisible, without a player) and the savegame form.

#include <gtest/gtest.h>

#include <string>

#include "level/level_locals.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/movement/flash_fader.h"
#include "simulation/movement/movement_actors.h"
#include "world/player.h"

using movementtest::MoverTest;

namespace
{

class FlashFaderTest : public MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		map.AddSector(0, 128);
		map.Box(0, 0, 256, 256, 0);
		map.Finish();
		pawn = Put(map, 128, 128);
		pawn->player = &player;
	}

	void TearDown() override
	{
		pawn->player = nullptr;
		map.level.ClearLevelData(false);
		MoverTest::TearDown();
	}

	// From red at half strength to blue at full.
	DFlashFader* Start(float seconds, bool endsInvisible = false)
	{
		return P_CreateFlashFader(&map.level, 1, 0, 0, 0.5f, 0, 0, 1, 1, seconds, pawn, endsInvisible);
	}

	bool Running()
	{
		TThinkerIterator<DFlashFader> faders(&map.level);
		return faders.Next() != nullptr;
	}

	void RunTic() { map.level.Thinkers.RunThinkers(&map.level); }

	testsupport::LevelBuilder map;
	player_t player;
	AActor* pawn = nullptr;
};

TEST_F(FlashFaderTest, ASecondTakesThirtyFiveTicsAndEndsOnTheEndBlend)
{
	DFlashFader* fader = Start(1.0f);
	EXPECT_EQ(fader->totaltics, 35);
	EXPECT_EQ(player.BlendA, 0.f) << "nothing before the first tic";
	RunTic();
	EXPECT_FLOAT_EQ(player.BlendR, 1.f - 1.f / 35);
	EXPECT_FLOAT_EQ(player.BlendB, 1.f / 35);
	EXPECT_FLOAT_EQ(player.BlendA, 0.5f + 0.5f / 35);
	for (int tic = 2; tic <= 34; tic++) RunTic();
	EXPECT_TRUE(Running());
	RunTic();
	EXPECT_FALSE(Running());
	EXPECT_EQ(player.BlendR, 0.f);
	EXPECT_EQ(player.BlendB, 1.f);
	EXPECT_EQ(player.BlendA, 1.f);
}

TEST_F(FlashFaderTest, TheWaysAFaderEnds)
{
	struct Case
	{
		const char* what;
		float seconds;
		bool endsInvisible;
		bool cancel;
		float blue, alpha;
	};
	const Case cases[] = {
		{ "no time: the end blend on the first tic", 0, false, false, 1, 1 },
		{ "cancelled: the end colour without alpha", 2, false, true, 1, 0 },
		{ "ending invisible", 0, true, false, 1, 0 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		player.BlendR = player.BlendG = player.BlendB = player.BlendA = 0.25f;
		DFlashFader* fader = Start(c.seconds, c.endsInvisible);
		if (c.cancel) fader->Cancel();
		RunTic();
		EXPECT_FALSE(Running());
		EXPECT_EQ(player.BlendB, c.blue);
		EXPECT_EQ(player.BlendA, c.alpha);
	}

	// A player actor that goes ends the fader on its next tic, and no
	// blend is touched.
	player.BlendR = player.BlendG = player.BlendB = player.BlendA = 0.25f;
	Start(1.0f);
	pawn->player = nullptr;
	RunTic();
	EXPECT_FALSE(Running());
	EXPECT_EQ(player.BlendA, 0.25f);
	EXPECT_EQ(player.BlendB, 0.25f);
}

TEST_F(FlashFaderTest, SavegameFormKeepsTheCountsAndReadsShortBlendArrays)
{
	DFlashFader* fader = Start(1.0f);
	fader->forwho = nullptr;
	FSerializer writer;
	writer.OpenWriter();
	fader->Serialize(writer);
	const std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "totaltics", "remainingtics", "blends" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found;
	}

	auto* copy = static_cast<DFlashFader*>(RUNTIME_CLASS(DFlashFader)->CreateNew());
	copy->Level = &map.level;
	map.level.Thinkers.Link(copy, StatnumDefault);
	const std::string shortBlends = R"({"totaltics":70,"remainingtics":12,"blends":[0.5,0.25,0.125]})";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(shortBlends.data(), shortBlends.size()));
	reader.ReadObjects(false);
	copy->Serialize(reader);
	EXPECT_EQ(copy->totaltics, 70);
	EXPECT_EQ(copy->remainingtics, 12);
	EXPECT_EQ(copy->blends[0][0], 0.5f);
	EXPECT_EQ(copy->blends[0][2], 0.125f);
	EXPECT_EQ(copy->blends[0][3], 0.f) << "only the stored elements are filled";
	EXPECT_EQ(copy->blends[1][0], 0.f);
}

} // namespace
