// The statistics of the game in progress and the statistics file: the level
// list that savegames carry, the file's episodes and runs, the console
// commands and the statistics pages.
#include <gtest/gtest.h>

#include "support/actor_fixtures.h"

#include <filesystem>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "level/statistics.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/map_info.h"
#include "objects/serializer.h"
#include "world/actor_flag_bits.h"
#include "utility/stats.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "support/text_search.h"

namespace
{

std::string WriteStatisticsPart()
{
	FSerializer arc;
	EXPECT_TRUE(arc.OpenWriter());
	STAT_Serialize(arc);
	std::string text = arc.GetOutput();
	arc.Close();
	return text;
}

void ReadStatisticsPart(const std::string& text)
{
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(text.data(), text.size()));
	STAT_Serialize(arc);
	arc.Close();
}

OneLevel MakeLevel(const char* name, int kills, int time)
{
	OneLevel level;
	level.totalkills = kills + 2;
	level.killcount = kills;
	level.totalitems = 7;
	level.itemcount = 5;
	level.totalsecrets = 3;
	level.secretcount = 1;
	level.leveltime = time;
	level.levelname = name;
	return level;
}

class StatisticsState : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedEpisodes = EpisodeList;
		EpisodeList.Clear();
		FEpisodeEntry first;
		first.EpisodeName = "Knee-Deep";
		first.EpisodeMap = "E1M1";
		EpisodeList.Push(first);
		FEpisodeEntry second;
		second.EpisodeName = "$HUSTR_E2";
		second.EpisodeMap = "E2M1";
		EpisodeList.Push(second);
		multiplayer = false;
		deathmatch = 0;
	}
	void TearDown() override
	{
		STAT_StartNewGame(nullptr);
		EpisodeList = savedEpisodes;
		multiplayer = false;
		deathmatch = 0;
	}

	TArray<FEpisodeEntry> savedEpisodes;
};

TEST_F(StatisticsState, SavegamePartRoundTripsTheListAndTheStartEpisode)
{
	STAT_StartNewGame("e2m1");
	LevelData.Push(MakeLevel("E2M1", 10, 4000));
	LevelData.Push(MakeLevel("E2M2", 0, 35));
	const std::string text = WriteStatisticsPart();
	EXPECT_NE(text.find("\"statistics\""), std::string::npos);
	EXPECT_NE(text.find("\"startlevel\""), std::string::npos);
	EXPECT_NE(text.find("\"levelname\""), std::string::npos);
	const TArray<OneLevel> written = LevelData;

	STAT_StartNewGame("E1M1");
	LevelData.Push(MakeLevel("OTHER", 1, 1));
	ReadStatisticsPart(text);
	ASSERT_EQ(LevelData.Size(), 2u);
	EXPECT_TRUE(LevelData[0] == written[0]);
	EXPECT_TRUE(LevelData[1] == written[1]);
	EXPECT_EQ(STAT_EpisodeName(), "$HUSTR_E2");
}

TEST_F(StatisticsState, EmptyListIsLeftOutAndEmptiesTheListOnReading)
{
	// Started in multiplayer: no start episode, so "startlevel" is empty and
	// reading it back finds none.
	multiplayer = true;
	STAT_StartNewGame("E1M1");
	EXPECT_EQ(STAT_EpisodeName(), "");
	const std::string text = WriteStatisticsPart();
	EXPECT_EQ(text.find("\"levels\""), std::string::npos);

	multiplayer = false;
	STAT_StartNewGame("E1M1");
	LevelData.Push(MakeLevel("E1M1", 3, 100));
	ReadStatisticsPart(text);
	EXPECT_EQ(LevelData.Size(), 0u);
	EXPECT_EQ(STAT_EpisodeName(), "");
}

TEST_F(StatisticsState, StartMapWithoutAnEpisodeOrInDeathmatchHasNoStartEpisode)
{
	STAT_StartNewGame("E1M1");
	EXPECT_EQ(STAT_EpisodeName(), "Knee-Deep");
	STAT_StartNewGame("MAP07");
	EXPECT_EQ(STAT_EpisodeName(), "");
	deathmatch = 1;
	STAT_StartNewGame("E1M1");
	EXPECT_EQ(STAT_EpisodeName(), "");
	// A savegame naming a start map that no episode has restores none.
	deathmatch = 0;
	STAT_StartNewGame("E1M1");
	ReadStatisticsPart(R"({"statistics":{"startlevel":"MAP99"}})");
	EXPECT_EQ(STAT_EpisodeName(), "");
}

TEST(StatisticsFileTimes, TicsAreWrittenAsHoursMinutesAndSeconds)
{
	struct Case
	{
		int tics;
		const char* text;
	};
	const Case cases[] = {
		{ 35 * 3725, "01:02:05" },
		{ 0, "00:00:00" },
		{ 34, "00:00:00" },
		{ 126000 * 12 + 2100 * 59 + 35 * 59 + 34, "12:59:59" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(StatTimeText(c.tics), c.text) << c.tics;
	}
}

// The date the file's runs get, fixed by the test.
tm StatClockValue;

bool FixedStatClock(tm& now)
{
	now = StatClockValue;
	return true;
}

void SetStatDate(int day, int month, int year)
{
	StatClockValue = tm{};
	StatClockValue.tm_mday = day;
	StatClockValue.tm_mon = month - 1;
	StatClockValue.tm_year = year - 1900;
}

std::string StatFileText(const std::filesystem::path& path)
{
	const std::vector<uint8_t> bytes = testsupport::readFile(path);
	return std::string(bytes.begin(), bytes.end());
}

// Levels left while the statistics file is written.
class StatisticsRuns : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		savedEpisodes = EpisodeList;
		EpisodeList.Clear();
		FEpisodeEntry episode;
		episode.EpisodeName = "Knee-Deep";
		episode.EpisodeMap = "E1M1";
		EpisodeList.Push(episode);
		savedLevelInfos = LevelInfos;
		level_info_t last;
		last.MapName = "E1M8";
		last.flags2 = 0x20000000;
		LevelInfos.Push(last);
		savedState = gamestate;
		gamestate = GS_LEVEL;
		// A level completed by an earlier test would make the exit a repeat,
		// which records nothing.
		gameaction = ga_nothing;
		multiplayer = false;
		deathmatch = 0;
		savestatistics = 1;
		path = (temp.path() / "stats.txt").string();
		statfile = path.c_str();
		savedClock = StatisticsLocalTime;
		StatisticsLocalTime = &FixedStatClock;
		SetStatDate(15, 12, 2026);
		// The episode key names the file that holds the start map: files an
		// earlier test mounted would change it.
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		StatisticsFile.Clear();
		ReadStatistics();
		savedLevel = Level;
		Level = &level;
	}
	void TearDown() override
	{
		// Unmounts what a test mounted, also after a failed assertion: the
		// files live in the fixture's temporary folder.
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		Level = savedLevel;
		STAT_StartNewGame(nullptr);
		StatisticsFile.Clear();
		EpisodeList = savedEpisodes;
		LevelInfos = savedLevelInfos;
		gamestate = savedState;
		savestatistics = 0;
		statfile = "orvikstat.txt";
		StatisticsLocalTime = savedClock;
		multiplayer = false;
		deathmatch = 0;
		ActorFixture::TearDown();
	}

	void Play(const char* map, int kills, int totalKills, int time)
	{
		level.MapName = map;
		level.killed_monsters = kills;
		level.total_monsters = totalKills;
		level.found_items = 2;
		level.total_items = 4;
		level.found_secrets = 1;
		level.total_secrets = 3;
		level.maptime = time;
		level.totaltime += time;
	}

	AActor* Monster(int health)
	{
		AActor* monster = Spawn();
		monster->Level = &level;
		level.Thinkers.Link(monster, StatnumDefault);
		monster->flags |= MF_COUNTKILL;
		monster->health = health;
		return monster;
	}

	// One game of the episode: E1M1, a map with a long name, then the end.
	void PlayEpisode(const char* endName = "enDSeQ0001")
	{
		STAT_StartNewGame("E1M1");
		level.totaltime = 0;
		Play("E1M1", 5, 5, 35 * 3725);
		STAT_ChangeLevel("E1M2", &level);
		Play("E1M2_WITH_A_VERY_LONG_NAME", 0, 0, 35);
		STAT_ChangeLevel(endName, &level);
	}

	FLevelLocals level;
	testsupport::TempDir temp;
	std::string path;
	TArray<FEpisodeEntry> savedEpisodes;
	TArray<level_info_t> savedLevelInfos;
	gamestate_t savedState = GS_STARTUP;
	FLevelLocals* savedLevel = nullptr;
	bool (*savedClock)(tm&) = nullptr;
};

TEST_F(StatisticsRuns, FinishedEpisodeIsWrittenAndReadBackEqual)
{
	PlayEpisode();
	const std::string text = StatFileText(path);
	// The file name part of the key is the file holding the start map; no
	// game data is loaded here.
	EXPECT_EQ(text,
		".E1M1 \"Knee-Deep\"\n{\n"
		"\t 1. 15.12.2026 \"   5/   5,    4/   8,   2/  6,  2\" 01:02:06 0\n"
		"\t{\n"
		"\t\tE1M1     \"   5/   5,    2/   4,   1/  3    \" 01:02:05\n"
		"\t\tE1M2_WITH_A_VERY_LONG_N \"   0/   0,    2/   4,   1/  3    \" 00:00:01\n"
		"\t}\n"
		"}\n\n");

	const TArray<StatEpisode> written = StatisticsFile;
	ReadStatistics();
	ASSERT_EQ(StatisticsFile.Size(), 1u);
	EXPECT_TRUE(SameElements(StatisticsFile, written));
	EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
	// Writing what was read gives the same file.
	SaveStatistics(path.c_str());
	EXPECT_EQ(StatFileText(path), text);
}

TEST_F(StatisticsRuns, NamesWithBlanksBracesAndQuotesReadBackUndamaged)
{
	std::vector<std::string> files = {
		temp.write("My Episode.wad", testsupport::WadBuilder().marker("E1M1").lump("TEXTMAP", "namespace = \"doom\";")
			.marker("ENDMAP").build()).string(),
	};
	fileSystem.InitMultipleFiles(files);
	EpisodeList[0].EpisodeName = "The \"Deep\" End\\";
	STAT_StartNewGame("E1M1");
	level.totaltime = 0;
	Play("E1M1", 1, 1, 35);
	STAT_ChangeLevel("E1M2", &level);
	Play("E1 {2}", 0, 0, 35);
	STAT_ChangeLevel("enDSeQ0001", &level);

	ReadStatistics();
	ASSERT_EQ(StatisticsFile.Size(), 1u);
	EXPECT_STREQ(StatisticsFile[0].key.GetChars(), "MY_EPISODE.E1M1");
	EXPECT_STREQ(StatisticsFile[0].name.GetChars(), "The 'Deep' End'");
	ASSERT_EQ(StatisticsFile[0].runs.Size(), 1u);
	ASSERT_EQ(StatisticsFile[0].runs[0].levels.Size(), 2u);
	EXPECT_STREQ(StatisticsFile[0].runs[0].levels[1].name.GetChars(), "E1__2_");
	SaveStatistics(path.c_str());
	EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << "the file read back undamaged";
}

TEST_F(StatisticsRuns, RunsSortByDateAcrossTheEndOfAMonth)
{
	SetStatDate(1, 2, 2027);
	PlayEpisode();
	SetStatDate(31, 1, 2027);
	PlayEpisode();
	SetStatDate(31, 12, 2026);
	PlayEpisode();
	ReadStatistics();
	ASSERT_EQ(StatisticsFile.Size(), 1u);
	ASSERT_EQ(StatisticsFile[0].runs.Size(), 3u);
	EXPECT_EQ(StatisticsFile[0].runs[0].date, "31.12.2026");
	EXPECT_EQ(StatisticsFile[0].runs[1].date, "31.01.2027");
	EXPECT_EQ(StatisticsFile[0].runs[2].date, "01.02.2027");
	const std::string text = StatFileText(path);
	EXPECT_NE(text.find("\t 3. 01.02.2027"), std::string::npos) << text;
}

TEST_F(StatisticsRuns, OnlyTheEndOfTheStartEpisodeWithSettingOneWritesARun)
{
	struct Case
	{
		const char* what;
		const char* next;
		int setting;
		bool multiplayerGame;
		bool written;
	};
	const Case cases[] = {
		{ "an end sequence", "enDSeQ0003", 1, false, true },
		{ "a level flagged endofgame", "E1M8", 1, false, true },
		{ "an ordinary next level", "E1M3", 1, false, false },
		{ "setting 2", "enDSeQ0003", 2, false, false },
		{ "setting 0", "enDSeQ0003", 0, false, false },
		{ "a multiplayer game", "enDSeQ0003", 1, true, false },
	};
	for (const Case& c : cases)
	{
		std::filesystem::remove(path);
		StatisticsFile.Clear();
		savestatistics = c.setting;
		multiplayer = c.multiplayerGame;
		PlayEpisode(c.next);
		EXPECT_EQ(std::filesystem::exists(path), c.written) << c.what;
		EXPECT_EQ(StatisticsFile.Size(), c.written ? 1u : 0u) << c.what;
		// The in-game text goes on either way.
		PrintCapture prints;
		testsupport::RunCommand("printstats");
		EXPECT_EQ(prints.Take(),
			"Level E1M1 - Kills: 5/5 - Items: 2/4 - Secrets: 1/3 - Time: 62:05\n"
			"Level E1M2_WITH_A_VERY_LONG_NAME - Kills: 0/0 - Items: 2/4 - Secrets: 1/3 - Time: 0:01\n")
			<< c.what;
	}
}

TEST_F(StatisticsRuns, StoredLevelsFollowTheMonstersAndTheFlags)
{
	STAT_StartNewGame("E1M1");
	// A counted monster still alive keeps the kill count as counted.
	AActor* survivor = Monster(20);
	AActor* corpse = Monster(0);
	Play("MAP10", 1, 2, 100);
	STAT_StoreLevelStats(&level);
	ASSERT_EQ(LevelData.Size(), 1u);
	EXPECT_EQ(LevelData[0].killcount, 1);

	// Once none is alive, the level counts as cleared whatever the counter
	// says, and storing again replaces the entry.
	survivor->health = -5;
	STAT_StoreLevelStats(&level);
	ASSERT_EQ(LevelData.Size(), 1u);
	EXPECT_EQ(LevelData[0].killcount, 2);

	// Natural order: MAP9 before MAP10.
	Play("map9", 0, 0, 10);
	STAT_StoreLevelStats(&level);
	ASSERT_EQ(LevelData.Size(), 2u);
	EXPECT_EQ(LevelData[0].levelname, "map9");
	EXPECT_EQ(LevelData[1].levelname, "MAP10");

	// Neither a "nostatistics" level nor one stored outside a level is
	// added.
	Play("MAP11", 0, 0, 10);
	level.flags2 |= 0x10000000;
	STAT_StoreLevelStats(&level);
	level.flags2 = 0;
	gamestate = GS_FULLCONSOLE;
	STAT_StoreLevelStats(&level);
	EXPECT_EQ(LevelData.Size(), 2u);

	gamestate = GS_LEVEL;
	FStat* page = FStat::FindStat("statistics");
	ASSERT_NE(page, nullptr);
	const FString pageText = page->GetStats();
	EXPECT_NE(std::string(pageText.GetChars()).find("Level MAP11 - Kills: 0/0"), std::string::npos);
	survivor->Destroy();
	corpse->Destroy();
}

TEST_F(StatisticsRuns, DamagedFileIsKeptAsBackupBeforeTheNextWrite)
{
	const std::string damaged =
		"DOOM.E1M1 \"Knee-Deep\"\n{\n"
		"\t 1. 01.01.2020 \"   1/   1,    0/   0,   0/  0,  1\" 00:01:00 2\n"
		"\t 2. 02.01.2020 \"broken\" not-a-time 2\n"
		"\t 3. 03.01.2020 \"   9/   9,    0/   0,   0/  0,  1\" 00:02:00 2\n"
		"}\n";
	temp.write("stats.txt", damaged);
	ReadStatistics();
	ASSERT_EQ(StatisticsFile.Size(), 1u);
	ASSERT_EQ(StatisticsFile[0].runs.Size(), 1u) << "the run before the damage stays";
	EXPECT_EQ(StatisticsFile[0].runs[0].time, 35 * 60);
	EXPECT_EQ(StatisticsFile[0].runs[0].skill, 2);

	PlayEpisode();
	EXPECT_EQ(StatFileText(path + ".bak"), damaged);
	const std::string text = StatFileText(path);
	EXPECT_NE(text.find("01.01.2020"), std::string::npos);
	EXPECT_NE(text.find("15.12.2026"), std::string::npos);

	// The file written is sound: the next write replaces it without
	// touching the copy.
	std::filesystem::remove(path + ".bak");
	PlayEpisode();
	EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
}

TEST_F(StatisticsRuns, TruncatedFilesKeepWhatWasReadBefore)
{
	struct Case
	{
		const char* what;
		std::string_view text;
		unsigned episodes;
		unsigned runs;
	};
	using namespace std::string_view_literals;
	const Case cases[] = {
		{ "no opening brace", "KEY \"Name\" 1. 01.01.2020", 0, 0 },
		{ "ends inside a run", "KEY \"Name\"\n{\n 1. 01.01.2020 \"info\"", 1, 0 },
		{ "ends inside the levels",
			"KEY \"Name\"\n{\n 1. 01.01.2020 \"info\" 00:00:01 3\n{\n MAP01 \"x\" 00:00:01\n", 1, 1 },
		{ "skill not a number", "KEY \"Name\"\n{\n 1. 01.01.2020 \"info\" 00:00:01 hard\n}\n", 1, 0 },
		{ "two whole episodes", "A \"a\" { 1. 01.01.2020 \"i\" 0:0:1 0 } B \"b\" { }", 2, 1 },
		{ "an unterminated quote", "A \"a\" { 1. 01.01.2020 \"i\" 0:0:1 0 } B \"b", 1, 1 },
		// Fields the writer puts down as they stand must read back so.
		{ "a quoted date with a blank", "A \"a\" { 1. 01.01.2020 \"i\" 0:0:1 0 2. \"1 2\" \"i\" 0:0:1 0 }", 1, 1 },
		{ "a quoted level name with a brace",
			"A \"a\" { 1. 01.01.2020 \"i\" 0:0:1 0 { \"MAP{\" \"x\" 0:0:1 } } B \"b\" { }", 1, 1 },
		{ "a NUL byte in the totals", "A \"a\" { 1. 01.01.2020 \"i\0j\" 0:0:1 0 }"sv, 1, 0 },
		{ "a quoted key with a blank", "\"A B\" \"a\" { }", 0, 0 },
	};
	PrintCapture prints;
	for (const Case& c : cases)
	{
		temp.write("stats.txt", std::string_view(c.text));
		ReadStatistics();
		EXPECT_EQ(prints.Take(), "") << c.what << ": damage ends the reading silently";
		ASSERT_EQ(StatisticsFile.Size(), c.episodes) << c.what;
		if (c.episodes > 0)
		{
			EXPECT_EQ(StatisticsFile[0].runs.Size(), c.runs) << c.what;
		}
	}
	// A missing file is no damage: nothing is backed up.
	std::filesystem::remove(path);
	ReadStatistics();
	EXPECT_EQ(StatisticsFile.Size(), 0u);
	PlayEpisode();
	EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
}

TEST_F(StatisticsRuns, EpisodeKeyNamesTheFileThatHoldsTheStartMap)
{
	std::vector<std::string> files = {
		temp.write("base.wad", testsupport::WadBuilder().lump("DUMMY", "x").build()).string(),
		temp.write("Episode.wad", testsupport::WadBuilder().marker("E1M1").lump("TEXTMAP", "namespace = \"doom\";")
			.marker("ENDMAP").build()).string(),
	};
	fileSystem.InitMultipleFiles(files);
	FEpisodeEntry elsewhere;
	elsewhere.EpisodeName = "Elsewhere";
	elsewhere.EpisodeMap = "E2M1";
	EpisodeList.Push(elsewhere);

	PlayEpisode();
	STAT_StartNewGame("e2m1");
	Play("E2M1", 0, 0, 35);
	STAT_ChangeLevel("enDSeQ0001", &level);
	std::vector<std::string> keys;
	for (const StatEpisode& episode : StatisticsFile)
	{
		keys.push_back(episode.key.GetChars());
	}
	// A start map that no file holds takes the first file's name.
	EXPECT_EQ(keys, (std::vector<std::string> { "BASE.E2M1", "EPISODE.E1M1" }));
}

TEST_F(StatisticsRuns, UnwritableFileIsReportedAndTheRunKept)
{
	const std::string unwritable = (temp.path() / "missing" / "stats.txt").string();
	statfile = unwritable.c_str();
	PrintCapture prints;
	PlayEpisode();
	EXPECT_EQ(prints.Take(), "Unable to save statistics to " + unwritable + "\n");
	ASSERT_EQ(StatisticsFile.Size(), 1u);
	EXPECT_EQ(StatisticsFile[0].runs.Size(), 1u);
}

TEST_F(StatisticsRuns, LeavingALevelForTheEndRecordsTheRun)
{
	STAT_StartNewGame("E1M1");
	level.totaltime = 0;
	Play("E1M1", 3, 3, 700);
	level.ChangeLevel("enDSeQ0001", 0, 0, -1);
	gameaction = ga_nothing;
	ASSERT_EQ(LevelData.Size(), 1u);
	EXPECT_EQ(LevelData[0].leveltime, 700);
	ASSERT_EQ(StatisticsFile.Size(), 1u);
	EXPECT_NE(StatFileText(path).find("\"Knee-Deep\""), std::string::npos);
}

TEST_F(StatisticsRuns, FinishgameAsksTheLevelChangeOnlyInAGame)
{
	struct Case
	{
		gamestate_t state;
		bool sent;
	};
	const Case cases[] = {
		{ GS_LEVEL, true },
		{ GS_CUTSCENE, true },
		{ GS_FULLCONSOLE, false },
		{ GS_DEMOSCREEN, false },
		{ GS_TITLELEVEL, false },
	};
	for (const Case& c : cases)
	{
		gamestate = c.state;
		Net_NewMakeTic();
		const unsigned before = TicCommandStream.Used();
		PrintCapture prints;
		testsupport::RunCommand("finishgame");
		if (c.sent)
		{
			ASSERT_EQ(TicCommandStream.Used(), before + 1) << int(c.state);
			EXPECT_EQ(TicCommandStream.CurrentData()[before], NETCMD_LEVELCHANGE);
			EXPECT_EQ(prints.Take(), "");
		}
		else
		{
			EXPECT_EQ(TicCommandStream.Used(), before) << int(c.state);
			EXPECT_EQ(prints.Take(), "Cannot use 'finishgame' while not in a game!\n");
		}
	}
	Net_ClearBuffers();
}

TEST_F(StatisticsRuns, VelocityPageShowsTheConsolePlayersSpeed)
{
	FStat* page = FStat::FindStat("velocity");
	ASSERT_NE(page, nullptr);
	AActor* pawn = Spawn();
	AActor* savedPawn = players[consoleplayer].mo;
	players[consoleplayer].mo = pawn;
	pawn->Vel = { 3, 4, 12 };
	level.MapName = "MAP05";
	level.max_velocity = 20.5;
	level.avg_velocity = 7.25;
	EXPECT_EQ(page->GetStats(),
		"Current velocity: 13.00\nLevel MAP05 - Velocity Max: 20.50, Velocity Average: 7.25\n");
	gamestate = GS_FULLCONSOLE;
	EXPECT_EQ(page->GetStats(), "");
	players[consoleplayer].mo = nullptr;
	gamestate = GS_LEVEL;
	EXPECT_EQ(page->GetStats(), "");
	players[consoleplayer].mo = savedPawn;
	pawn->Destroy();
}

} // namespace
