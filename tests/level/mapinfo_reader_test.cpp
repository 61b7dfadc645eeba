// The MAPINFO reader: both syntaxes, map headers, the lump walk of the pass,
// includes, errors and the level and cluster lookups.

#include <cstring>

#include "level/level_locals.h"
#include "level/mapinfo/umapinfo.h"
#include "mapinfo_support.h"
#include "support/print_capture.h"
#include "utility/string_table.h"

using namespace mapinfotest;

namespace
{

// Skills and an episode, so a whole pass can end without a fatal error.
const char* const MinimalGame = "skill easy { SpawnFilter = 2 }\nepisode MAP01 { name = \"E\" }\n";

class MapInfoReader : public MapInfoTest
{
};

} // namespace

TEST_F(MapInfoReader, OldSyntaxNumberedMapsAndNewSyntaxNames)
{
	ASSERT_EQ(ParseText("map 1 \"T\"\nnext 2\nsky1 SKY2 1\n"), "");
	level_info_t& map = Map("MAP01");
	EXPECT_EQ(map.LevelName.Compare("T"), 0);
	EXPECT_EQ(map.flags & 0x81801u, 0x81801u);
	EXPECT_EQ(map.flags2 & 0x810110u, 0x810110u);
	EXPECT_EQ(map.VertWallShade, 0);
	EXPECT_STREQ(map.NextMap.GetChars(), "&wt@02");
	EXPECT_FLOAT_EQ(map.skyspeed1, float(1 / 256. * 0.035));
	EXPECT_EQ(map.levelnum, 1);

	ResetTables();
	ASSERT_EQ(ParseText("map 1 \"T\" { next = 2 }\n", FMapInfoParser::FMT_New), "");
	EXPECT_NE(FindLevelInfo("1", false), nullptr);
	EXPECT_EQ(FindLevelInfo("MAP01", false), nullptr);
	EXPECT_STREQ(Map("1").NextMap.GetChars(), "MAP02");
}

TEST_F(MapInfoReader, RedefinedMapsAndSharedLevelNumbers)
{
	ASSERT_EQ(ParseText("map MAP01 \"A\" { par = 30 }\nmap E1M1 \"B\" {}\nmap MAP02 \"C\" {}\n"
						"map MAP01 \"D\" { sky1 = \"SKY3\" }\n"),
		"");
	ASSERT_EQ(LevelInfos.Size(), 3u);
	EXPECT_STREQ(LevelInfos[0].MapName.GetChars(), "MAP01");
	// The second definition starts again from the defaults.
	EXPECT_EQ(LevelInfos[0].partime, 0);
	EXPECT_STREQ(LevelInfos[0].SkyPic2.GetChars(), "SKY3");
	// E1M1 is level 1 as well; the later definition of MAP01 takes it back.
	EXPECT_EQ(Map("MAP01").levelnum, 1);
	EXPECT_EQ(Map("E1M1").levelnum, 0);

	ResetTables();
	ASSERT_EQ(ParseText("map MAP01 \"A\" {}\nmap E1M1 \"B\" {}\n"), "");
	EXPECT_EQ(Map("MAP01").levelnum, 0);
	EXPECT_EQ(Map("E1M1").levelnum, 1);
}

TEST_F(MapInfoReader, DefaultBlocksScopes)
{
	Mount(Lumps{ { "MAPINFO", "gamedefaults { par = 7 }\ndefaultmap { sucktime = 3 }\ninclude \"INC\"\n"
							  "map MAP01 \"A\" {}\n" },
		{ "INC", "adddefaultmap { cdtrack = 4 }\nmap MAP02 \"B\" {}\n" } });
	ASSERT_EQ(Parse("MAPINFO"), "");
	// The include starts from the game defaults; its adddefaultmap stays.
	EXPECT_EQ(Map("MAP02").partime, 7);
	EXPECT_EQ(Map("MAP02").sucktime, 0);
	EXPECT_EQ(Map("MAP01").cdtrack, 4);
	EXPECT_EQ(Map("MAP01").partime, 7);
	EXPECT_EQ(gamedefaults.partime, 7);
}

TEST_F(MapInfoReader, ScriptErrorsNameLumpAndLineAndKeepWhatWasRead)
{
	struct Case
	{
		const char* text;
		int mode;
		const char* message;
	};
	const Case cases[] = {
		{ "map MAP01 \"A\" {}\nmap MAP02 \"B\" {\n sky1 = \"X\"\n", FMapInfoParser::FMT_Unknown,
			"Unexpected end of file in map definition" },
		// Trailing whitespace after the last word is the end as well.
		{ "map MAP01 \"A\" {}\nmap MAP02 \"B\" { par = 3 \n\n", FMapInfoParser::FMT_New,
			"Unexpected end of file in map definition" },
		{ "map MAP01 \"A\"\nsky1 SKY1\nmap MAP02 \"B\"\nfogdensity 5\n", FMapInfoParser::FMT_Unknown,
			"MAPINFO option 'fogdensity' requires the new MAPINFO format" },
		{ "map MAP01 \"A\"\nsky1 SKY1\nbogus\n", FMapInfoParser::FMT_Unknown, "bogus: Unknown top level keyword" },
		{ "map MAP01 \"A\"\ngameinfo { }\n", FMapInfoParser::FMT_Unknown,
			"gameinfo definitions not supported with old MAPINFO syntax" },
		{ "map MAP01 \"A\" {}\ninclude \"NOSUCH\"\n", FMapInfoParser::FMT_Unknown, "include file 'NOSUCH' not found" },
		{ "map MAP01 \"A\" { next \"MAP02\" }\n", FMapInfoParser::FMT_New, "Expected '=', got 'MAP02'." },
	};
	for (const Case& c : cases)
	{
		ResetTables();
		const std::string error = ParseText(c.text, c.mode);
		EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n" << error;
		EXPECT_NE(error.find("MAPINFO\" line"), std::string::npos) << error;
		EXPECT_NE(FindLevelInfo("MAP01", false), nullptr) << c.text;
	}
}

TEST_F(MapInfoReader, IncludeLoopsAreErrorsAndRepeatsOnlyMessages)
{
	Mount(Lumps{ { "MAPINFO", "include \"LOOPA\"\n" }, { "LOOPA", "map MAP01 \"A\" {}\ninclude \"LOOPB\"\n" },
		{ "LOOPB", "include \"LOOPA\"\n" }, { "SELF", "include \"SELF\"\n" },
		{ "TWICE", "include \"ONCE\"\ninclude \"ONCE\"\n" }, { "ONCE", "map MAP09 \"O\" {}\n" } });
	std::string error = Parse("MAPINFO");
	EXPECT_NE(error.find("MAPINFO include loop: 'LOOPA' is already being read"), std::string::npos) << error;
	EXPECT_NE(error.find("LOOPB\" line 1"), std::string::npos) << error;
	EXPECT_NE(FindLevelInfo("MAP01", false), nullptr);

	error = Parse("SELF");
	EXPECT_NE(error.find("MAPINFO include loop: 'SELF' is already being read"), std::string::npos) << error;

	PrintCapture capture;
	EXPECT_EQ(Parse("TWICE"), "");
	EXPECT_NE(capture.Take().find("MAPINFO file is processed more than once"), std::string::npos);
	EXPECT_NE(FindLevelInfo("MAP09", false), nullptr);

	// A chain of distinct includes deeper than the limit is no loop.
	Lumps chain;
	for (int i = 0; i <= MAX_MAPINFO_INCLUDE_DEPTH; i++)
	{
		chain.push_back({ "CHAIN" + std::to_string(i), "include \"CHAIN" + std::to_string(i + 1) + "\"\n" });
	}
	chain.push_back({ "CHAIN" + std::to_string(MAX_MAPINFO_INCLUDE_DEPTH + 1), "map MAP05 \"C\" {}\n" });
	Mount(chain);
	error = Parse("CHAIN0");
	EXPECT_NE(error.find("MAPINFO includes nest more than 32 deep at 'CHAIN33'"), std::string::npos) << error;
	EXPECT_EQ(error.find("include loop"), std::string::npos) << error;
}

TEST_F(MapInfoReader, ClustersAndEpisodes)
{
	ASSERT_EQ(ParseText("cluster 5 { entertext = \"a\", \"b\" exittext = lookup, \"KEY\" hub music = \"D_X:3\" "
						"intro { video = \"v.ivf\" } }\n"
						"cluster 5 { flat = \"F\" }\n"
						"episode MAP01 { picname = \"M_EPI1\" key = \"K\" }\n"
						"episode MAP05 { name = \"Five\" }\nepisode MAP05 { remove }\nepisode MAP07 { remove }\n"
						"episode E1M1 { name = \"X\" optional }\n"
						"map MAP01 \"A\" { cluster = 6 }\n"),
		"");
	cluster_info_t* cluster = FindClusterInfo(5);
	ASSERT_NE(cluster, &DefaultClusterInfo);
	// Defined again: texts and flags go, cutscenes stay.
	EXPECT_TRUE(cluster->EnterText.IsEmpty());
	EXPECT_EQ(cluster->flags, 0u);
	EXPECT_STREQ(cluster->FinaleFlat.GetChars(), "F");
	EXPECT_STREQ(cluster->Intro.video.GetChars(), "v.ivf");
	EXPECT_NE(FindClusterInfo(6), &DefaultClusterInfo);
	EXPECT_EQ(FindClusterInfo(99), &DefaultClusterInfo);
	EXPECT_EQ(FindClusterInfo(99)->cluster, 0);

	ASSERT_EQ(EpisodeList.Size(), 1u);
	EXPECT_STREQ(EpisodeList[0].EpisodeName.GetChars(), "$M_EPI1");
	EXPECT_EQ(EpisodeList[0].Shortcut, 'k');

	ResetTables();
	ASSERT_EQ(ParseText("cluster 2 { entertext = \"a\", \"b\" exittext = lookup, \"KEY\" hub }\n"), "");
	EXPECT_STREQ(FindClusterInfo(2)->EnterText.GetChars(), "a\nb");
	EXPECT_STREQ(FindClusterInfo(2)->ExitText.GetChars(), "KEY");
	EXPECT_EQ(FindClusterInfo(2)->flags, uint32_t(CLUSTER_LOOKUPEXITTEXT | CLUSTER_HUB));
}

TEST_F(MapInfoReader, LevelLookups)
{
	ASSERT_EQ(ParseText("map MAP01 \"A\" { warptrans = 5 }\nmap MAP02 \"B\" { warptrans = 5 }\n"), "");
	EXPECT_EQ(FindLevelInfo("map01", false), &LevelInfos[0]);
	EXPECT_EQ(FindLevelByNum(2), &LevelInfos[1]);
	EXPECT_EQ(FindLevelByNum(40), nullptr);
	// No redirect given, or one naming no console variable: none applies.
	EXPECT_EQ(LevelInfos[0].CheckLevelRedirect(), nullptr);
	LevelInfos[0].RedirectCVar = "no_such_variable";
	LevelInfos[0].RedirectCVarMapName = "MAP02";
	EXPECT_EQ(LevelInfos[0].CheckLevelRedirect(), nullptr);

	level_info_t* fallback = FindLevelInfo("NOPE", true);
	ASSERT_EQ(fallback, &DefaultLevelInfo);
	EXPECT_STREQ(fallback->SkyPic1.GetChars(), "SKY1");
	EXPECT_STREQ(fallback->SkyPic2.GetChars(), "SKY1");
	EXPECT_STREQ(fallback->LevelName.GetChars(), "Unnamed");
	fallback->LevelName = "Kept";
	EXPECT_STREQ(FindLevelInfo("NOPE", true)->LevelName.GetChars(), "Kept");
	EXPECT_EQ(FindLevelInfo("NOPE", false), nullptr);
	EXPECT_TRUE(DefaultLevelInfo.isValid());
	level_info_t unnamed;
	EXPECT_FALSE(unnamed.isValid());

	struct WarpCase
	{
		const char* name;
		bool substitute;
		bool result;
		const char* after;
	};
	const WarpCase cases[] = {
		{ "&WT@05", true, true, "MAP02" },
		{ "&wt@7", false, false, "&wt@7" },
		{ "&wt@07", true, false, "MAP07" },
		// Shorter than the two digits the substitution takes.
		{ "&wt@6", true, false, "MAP6" },
		{ "&wt@", true, false, "MAP" },
		{ "MAP03", true, false, "MAP03" },
	};
	for (const WarpCase& c : cases)
	{
		FString name = c.name;
		EXPECT_EQ(CheckWarpTransMap(name, c.substitute), c.result) << c.name;
		EXPECT_STREQ(name.GetChars(), c.after) << c.name;
	}
}

TEST_F(MapInfoReader, LevelNamePrefixes)
{
	LocalStrings.InsertString(0, default_table, "MAPINFO_T1", "1: Entryway");
	LocalStrings.InsertString(0, default_table, "MAPINFO_T2", "E1M1: Hangar");
	LocalStrings.InsertString(0, default_table, "MAPINFO_T3", "Plain title");
	LocalStrings.UpdateLanguage(nullptr);
	struct Case
	{
		const char* map;
		const char* key;
		const char* shown;
	};
	const Case cases[] = {
		{ "MAP01", "MAPINFO_T1", "Entryway" },
		{ "E1M1", "MAPINFO_T2", "Hangar" },
		{ "MAP01", "MAPINFO_T3", "Plain title" },
		{ "MAP01", "MAPINFO_NONE", "MAPINFO_NONE" },
	};
	for (const Case& c : cases)
	{
		level_info_t info;
		info.MapName = c.map;
		info.LevelName = c.key;
		info.flags = LEVEL_LOOKUPLEVELNAME;
		EXPECT_STREQ(info.LookupLevelName().GetChars(), c.shown) << c.key;
	}
	for (const char* key : { "MAPINFO_T1", "MAPINFO_T2", "MAPINFO_T3" }) LocalStrings.DeleteString(default_table, key);
}

TEST_F(MapInfoReader, FilePathMapNamesAreRefused)
{
	PrintCapture capture;
	ASSERT_EQ(ParseText("map MAP01 \"A\" { next = \"MAP02\" next = \"FILE:/etc/passwd\" secretnext = \"file:x\" }\n"
						"map \"file:/tmp/x.wad\" \"B\" { par = 3 }\n"
						"episode \"file:/tmp/y.wad\" { name = \"Y\" }\nmap MAP03 \"C\" {}\n"),
		"");
	EXPECT_STREQ(Map("MAP01").NextMap.GetChars(), "MAP02");
	EXPECT_TRUE(Map("MAP01").NextSecretMap.IsEmpty());
	EXPECT_EQ(LevelInfos.Size(), 2u);
	EXPECT_EQ(EpisodeList.Size(), 0u);
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("Map name 'FILE:/etc/passwd' refused: file paths are not allowed in map definitions"),
		std::string::npos)
		<< printed;
	EXPECT_NE(printed.find("Map name 'file:/tmp/y.wad' refused"), std::string::npos);
}

TEST_F(MapInfoReader, PassLumpSelectionAndSecretLevels)
{
	Mount({
		Lumps{ { "MAPINFO", std::string(MinimalGame) +
								"map MAP01 \"A\" { next = \"MAP02\" secretnext = \"MAP03\" }\n"
								"map MAP02 \"B\" { next = \"MAP03\" secretnext = \"MAP03\" }\nmap MAP03 \"C\" {}\n" } },
		// MAPINFO beside OMAPINFO is not read.
		Lumps{ { "MAPINFO", "map MAP07 \"ignored\" {}\n" }, { "OMAPINFO", "map MAP08 \"used\" {}\n" } },
		// UMAPINFO beside MAPINFO is not read.
		Lumps{ { "UMAPINFO", "map MAP09 { levelname = \"ignored\" }\n" }, { "MAPINFO", "map MAP10 \"M\" {}\n" } },
		// Queued UMAPINFO entries apply before the next MAPINFO lump reads.
		Lumps{ { "UMAPINFO", "map MAP11 { levelname = \"FromU\" }\nmap MAP12 { levelname = \"OnlyU\" }\n" } },
		Lumps{ { "MAPINFO", "map MAP11 \"FromM\" {}\n" } },
	});
	G_ParseMapInfo("");
	EXPECT_EQ(FindLevelInfo("MAP07", false), nullptr);
	EXPECT_NE(FindLevelInfo("MAP08", false), nullptr);
	EXPECT_EQ(FindLevelInfo("MAP09", false), nullptr);
	EXPECT_STREQ(Map("MAP11").LevelName.GetChars(), "FromM");
	EXPECT_STREQ(Map("MAP12").LevelName.GetChars(), "OnlyU");
	EXPECT_EQ(PendingUMapEntryCount(), 0);
	// Only a secret exit that differs from the normal one makes a secret level.
	EXPECT_EQ(Map("MAP03").flags3 & LEVEL3_SECRET, LEVEL3_SECRET);
	EXPECT_EQ(Map("MAP02").flags3 & LEVEL3_SECRET, 0u);
	EXPECT_FALSE(SecretLevelVisited());
	Map("MAP03").flags |= LEVEL_VISITED;
	EXPECT_TRUE(SecretLevelVisited());
}

TEST_F(MapInfoReader, CompatibilityLevelLump)
{
	struct Case
	{
		const char* content;
		uint32_t compat2;
	};
	const Case cases[] = {
		{ "boom", 0x8 | 0x100 | 0x4000 },
		{ "MBF21", 0x8 | 0x100 | 0x1000 | 0x2000 },
		// Five bytes are compared with "mbf21".
		{ "boom\n", 0 },
		{ "quake", 0 },
	};
	for (const Case& c : cases)
	{
		ResetTables();
		Mount(Lumps{ { "COMPLVL", c.content }, { "MAPINFO", std::string(MinimalGame) + "map MAP01 \"A\" {}\n" } });
		G_ParseMapInfo("");
		EXPECT_EQ(Map("MAP01").compatflags2, c.compat2) << c.content;
		EXPECT_EQ(Map("MAP01").CompatMask2, c.compat2) << c.content;
	}
}

TEST_F(MapInfoReader, ClearEpisodesWithoutNewOnesEndsStartUp)
{
	Mount(Lumps{ { "MAPINFO", std::string(MinimalGame) + "clearepisodes\n" } });
	EXPECT_EXIT(
		{
			try
			{
				G_ParseMapInfo("");
			}
			catch (const CFatalError& error)
			{
				_exit(strcmp(error.what(),
						  "You cannot use clearepisodes in a MAPINFO if you do not define any new episodes after it.") == 0
						? 3
						: 4);
			}
			_exit(5);
		},
		testing::ExitedWithCode(3), "");
}

// Cut-off and damaged lumps end in script errors, never in a crash or hang.
TEST_F(MapInfoReader, TruncatedLumpsAreScriptErrors)
{
	const auto bytes = testsupport::readFile(std::string(VELMOR_SOURCE_DIR) + "/data/velmor/mapinfo/doom1.txt");
	std::string text(bytes.begin(), bytes.end());
	// Without its include, so that every cut reaches the blocks after it.
	const size_t include = text.find("include");
	ASSERT_NE(include, std::string::npos);
	text.replace(include, strlen("include"), "//");
	text += "cluster 3 { intro { video = \"a\" } }\nskill x { MustConfirm = \"y\" }\n"
			"map MAP40 \"T\" { specialaction = \"Imp\", \"Door_Open\", 1, 2 exittext = \"Normal\", \"t\" "
			"next = endpic, \"PIC\" mapintermusic = \"MAP01\", \"D_X\" }\n"
			"gameinfo { border = 8, 8, \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\" intro { video = \"v\" } }\n"
			"intermission Inter_X { Image { Background = \"A\" } }\ndoomednums { 1 = \"A\" }\n";
	int errors = 0;
	for (size_t cut = 0; cut < text.size(); cut += 37)
	{
		for (int mode : { int(FMapInfoParser::FMT_Unknown), int(FMapInfoParser::FMT_New) })
		{
			ResetTables();
			const std::string error = ParseText(text.substr(0, cut) + (mode == 0 ? "" : " \x01\xff"), mode);
			if (!error.empty())
			{
				errors++;
				EXPECT_NE(error.find("Script error"), std::string::npos) << error;
			}
		}
	}
	EXPECT_GT(errors, 0);
}

TEST_F(MapInfoReader, SnapshotsAndDeferredScripts)
{
	level_info_t& map = LevelInfos[LevelInfos.Reserve(1)];
	map.MapName = "MAP01";
	map.Snapshot.mBuffer = new char[4];
	map.Snapshot.mSize = map.Snapshot.mCompressedSize = 4;
	map.DeferredScripts.Push(acsdefered_t());
	// A copy never shares the stored level: both would free it.
	level_info_t copy = map;
	EXPECT_EQ(copy.Snapshot.mBuffer, nullptr);
	level_info_t outside;
	outside.Snapshot.mBuffer = new char[2];
	FLevelLocals current;
	current.info = &outside;
	Level = &current;
	G_ClearSnapshots();
	Level = nullptr;
	EXPECT_EQ(map.Snapshot.mBuffer, nullptr);
	EXPECT_EQ(map.Snapshot.mSize, 0u);
	EXPECT_EQ(outside.Snapshot.mBuffer, nullptr);
	P_RemoveDefereds();
	EXPECT_EQ(map.DeferredScripts.Size(), 0u);
}
