// The records of the levels of a hub: updated when a hub level is left,
// summed into the intermission's statistics when the hub is left, and kept
// in savegames under "hubinfo".
#include <gtest/gtest.h>

#include <string>

#include "console/cvars.h"
#include "level/hub_statistics.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "objects/serializer.h"

namespace
{

std::string WriteHub()
{
	FSerializer arc;
	EXPECT_TRUE(arc.OpenWriter());
	G_SerializeHub(arc);
	std::string text = arc.GetOutput();
	arc.Close();
	return text;
}

void ReadHub(const std::string& text)
{
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(text.data(), text.size()));
	G_SerializeHub(arc);
	arc.Close();
}

class HubStatistics : public ::testing::Test
{
protected:
	void SetUp() override
	{
		G_ClearHubInfo();
		multiplayer = false;
		deathmatch = 0;
		info.levelnum = 3;
		level.info = &info;
		hub.flags = CLUSTER_HUB;
	}
	void TearDown() override
	{
		G_ClearHubInfo();
		deathmatch = 0;
		multiplayer = false;
	}

	// Statistics as the level completion prepares them.
	wbstartstruct_t Prepared(int maxkills)
	{
		wbstartstruct_t wbs;
		wbs.totalkills = maxkills;
		wbs.maxkills = maxkills;
		wbs.maxitems = 2 * maxkills;
		wbs.maxsecret = 1;
		wbs.maxfrags = 0;
		wbs.plyr[1].skills = 4;
		wbs.plyr[1].frags[0] = 9;
		wbs.LName0 = FTextureID(5);
		return wbs;
	}

	level_info_t info;
	FLevelLocals level;
	cluster_info_t hub;
};

TEST_F(HubStatistics, RevisitedLevelsReplaceTheirRecordAndLeavingSumsThem)
{
	level.killed_monsters = 6;
	level.found_items = 2;
	level.found_secrets = 1;
	wbstartstruct_t first = Prepared(10);
	G_LeavingHub(&level, 0, &hub, &first);
	ASSERT_EQ(hubdata.Size(), 1u);
	EXPECT_EQ(hubdata[0].levelnum, 3);
	EXPECT_EQ(hubdata[0].maxkills, 10);
	EXPECT_EQ(hubdata[0].plyr[0].skills, 6) << "single player counts come from the level";
	EXPECT_EQ(hubdata[0].plyr[0].sitems, 2);
	EXPECT_EQ(hubdata[0].plyr[1].frags[0], 9);

	// Back to the same level with more monsters: still one record.
	level.killed_monsters = 8;
	wbstartstruct_t again = Prepared(12);
	G_LeavingHub(&level, 0, &hub, &again);
	ASSERT_EQ(hubdata.Size(), 1u);
	EXPECT_EQ(hubdata[0].maxkills, 12);
	EXPECT_EQ(hubdata[0].plyr[0].skills, 8);

	// Leaving the hub from another of its levels.
	info.levelnum = 4;
	level.killed_monsters = 1;
	level.found_items = 0;
	level.found_secrets = 0;
	hub.ClusterName = "Seven Portals";
	wbstartstruct_t leaving = Prepared(5);
	leaving.thisauthor = "someone";
	G_LeavingHub(&level, 1, &hub, &leaving);
	EXPECT_EQ(hubdata.Size(), 0u) << "leaving the hub empties the records";
	EXPECT_EQ(leaving.totalkills, 1);
	EXPECT_EQ(leaving.maxkills, 12 + 5);
	EXPECT_EQ(leaving.maxitems, 24 + 10);
	EXPECT_EQ(leaving.maxsecret, 2);
	EXPECT_EQ(leaving.plyr[0].skills, 8 + 1);
	EXPECT_EQ(leaving.plyr[1].skills, 4 + 4);
	EXPECT_EQ(leaving.thisname, "Seven Portals");
	EXPECT_EQ(leaving.thisauthor, "");
	EXPECT_FALSE(leaving.LName0.isValid()) << "the intermission shows the name as text";
}

TEST_F(HubStatistics, DeathmatchKeepsThePreparedPlayerCounts)
{
	deathmatch = 1;
	level.killed_monsters = 6;
	wbstartstruct_t wbs = Prepared(10);
	wbs.plyr[0].skills = 2;
	G_LeavingHub(&level, 0, &hub, &wbs);
	ASSERT_EQ(hubdata.Size(), 1u);
	EXPECT_EQ(hubdata[0].plyr[0].skills, 2);
}

TEST_F(HubStatistics, LeavingAnyClusterEmptiesStaleRecords)
{
	hubdata.Resize(2);
	cluster_info_t plain;
	wbstartstruct_t wbs = Prepared(3);
	G_LeavingHub(&level, 0, &plain, &wbs);
	EXPECT_EQ(hubdata.Size(), 2u) << "a level of no hub leaves the records alone";
	G_LeavingHub(&level, 1, &plain, &wbs);
	EXPECT_EQ(hubdata.Size(), 0u);
	EXPECT_EQ(wbs.maxkills, 3) << "a plain cluster's statistics are not summed";
}

TEST_F(HubStatistics, SavegameFormRoundTripsAndIsLeftOutWhenEmpty)
{
	const std::string empty = WriteHub();
	EXPECT_EQ(empty.find("hubinfo"), std::string::npos) << empty;

	FHubInfo record;
	record.levelnum = 7;
	record.maxkills = 40;
	record.maxfrags = 3;
	record.plyr[2].skills = 11;
	record.plyr[2].stime = 350;
	record.plyr[2].frags[7] = 5;
	record.plyr[7].fragcount = -2;
	hubdata.Push(record);
	const std::string saved = WriteHub();
	for (const char* key : {"\"hubinfo\"", "\"levelnum\"", "\"players\"", "\"kills\"", "\"time\"", "\"frags\""})
	{
		EXPECT_NE(saved.find(key), std::string::npos) << key << " in " << saved;
	}
	G_ClearHubInfo();
	ReadHub(saved);
	ASSERT_EQ(hubdata.Size(), 1u);
	EXPECT_EQ(hubdata[0].levelnum, 7);
	EXPECT_EQ(hubdata[0].maxkills, 40);
	EXPECT_EQ(hubdata[0].maxfrags, 3);
	EXPECT_EQ(hubdata[0].plyr[2].skills, 11);
	EXPECT_EQ(hubdata[0].plyr[2].stime, 350);
	EXPECT_EQ(hubdata[0].plyr[2].frags[7], 5);
	EXPECT_EQ(hubdata[0].plyr[7].fragcount, -2);

	// A savegame without the key empties the records.
	ReadHub(empty);
	EXPECT_EQ(hubdata.Size(), 0u);
}

TEST_F(HubStatistics, OverlongAndShortArraysReadOnlyWhatFits)
{
	const std::string text = R"({"hubinfo":[{"levelnum":2,"players":[)"
							 R"({"kills":1,"frags":[1,2,3,4,5,6,7,8,9,10]},{"kills":2,"frags":[4]},)"
							 R"({},{},{},{},{},{},{"kills":99}]}]})";
	ReadHub(text);
	ASSERT_EQ(hubdata.Size(), 1u);
	EXPECT_EQ(hubdata[0].plyr[0].skills, 1);
	EXPECT_EQ(hubdata[0].plyr[0].frags[7], 8);
	EXPECT_EQ(hubdata[0].plyr[1].frags[0], 4);
	EXPECT_EQ(hubdata[0].plyr[1].frags[1], 0);
	EXPECT_EQ(hubdata[0].plyr[7].skills, 0) << "a ninth player is not read";
}

} // namespace
