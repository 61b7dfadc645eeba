// UMAPINFO: the queued entries, their commit onto the level records, and
// the syntax errors.

#include "level/mapinfo/umapinfo.h"
#include "mapinfo_support.h"

using namespace mapinfotest;

namespace
{

class UMapInfo : public MapInfoTest
{
protected:
	// Reads the text as an UMAPINFO lump and commits it; the script error's
	// text or empty.
	std::string Commit(const std::string& text)
	{
		Mount(Lumps{ { "UMAPINFO", text } });
		std::string error;
		try
		{
			ParseUMapInfo(fileSystem.CheckNumForName("UMAPINFO"));
		}
		catch (const CRecoverableError& e)
		{
			error = e.what();
		}
		CommitUMapinfo(&gamedefaults);
		return error;
	}
};

} // namespace

TEST_F(UMapInfo, EntriesApplyToRecords)
{
	gamedefaults.NextMap = "DEFNEXT";
	ASSERT_EQ(Commit("map MAP01 { levelname = \"One\" levelpic = \"CWILV00\" next = \"MAP02\" music = \"D_RUNNIN\" "
					 "skytexture = \"SKY2\" partime = 30 nointermission = true label = clear }\n"
					 "map MAP02 { endcast = true }\nmap MAP03 { endgame = true }\n"
					 "map MAP04 { bossaction = Cyberdemon, 23, 0 bossaction = BaronOfHell, 11, 0 }\n"
					 "map MAP05 { intertext = \"Line1\", \"Line2\" intertextsecret = clear author = \"Me\" }\n"
					 "map MAP06 { levelname = \"First\" }\nmap MAP06 { levelname = \"Second\" unknownkey = 1, \"x\" }\n"),
		"");
	level_info_t& one = Map("MAP01");
	EXPECT_STREQ(one.LevelName.GetChars(), "One");
	EXPECT_STREQ(one.TitlePatch.GetChars(), "CWILV00");
	EXPECT_STREQ(one.NextMap.GetChars(), "MAP02");
	EXPECT_STREQ(one.SkyPic1.GetChars(), "SKY2");
	EXPECT_TRUE(one.SkyPic2.IsEmpty());
	EXPECT_EQ(one.partime, 30);
	EXPECT_EQ(one.flags & 1u, 1u);
	EXPECT_STREQ(one.MapLabel.GetChars(), "*");
	EXPECT_EQ(one.flags2 & LEVEL2_NOCLUSTERTEXT, LEVEL2_NOCLUSTERTEXT);

	FString cast;
	cast.Format("enDSeQ%04x", FName("INTER_CAST").GetIndex());
	EXPECT_STREQ(Map("MAP02").NextMap.GetChars(), cast.GetChars());
	EXPECT_STREQ(Map("MAP03").NextMap.GetChars(), "DEFNEXT");

	const level_info_t& four = Map("MAP04");
	ASSERT_EQ(four.SpecialActions.Size(), 1u);
	EXPECT_EQ(four.SpecialActions[0].Type, FName("BaronOfHell"));
	EXPECT_EQ(four.SpecialActions[0].Action, 0x4000000B);

	const FExitTextEntry* normal = Map("MAP05").ExitTexts.CheckKey(FName("Normal"));
	ASSERT_NE(normal, nullptr);
	EXPECT_EQ(normal->mDefined, 0x7);
	EXPECT_STREQ(normal->mText.GetChars(), "Line1\nLine2");
	EXPECT_STREQ(normal->mBackdrop.GetChars(), "FLOOR4_8");
	const FExitTextEntry* secret = Map("MAP05").ExitTexts.CheckKey(FName("Secret"));
	ASSERT_NE(secret, nullptr);
	EXPECT_EQ(secret->mDefined, 0);
	EXPECT_STREQ(Map("MAP06").LevelName.GetChars(), "Second");
}

TEST_F(UMapInfo, BossActionsReplaceTheBossSpecials)
{
	level_info_t& map = LevelInfos[LevelInfos.Reserve(1)];
	map.MapName = "MAP07";
	map.flags = 0x10 | 0x300 | 0x1;
	map.flags3 = 0x800 | 0x1;
	map.flags2 = LEVEL2_NEEDCLUSTERTEXT;
	ASSERT_EQ(Commit("map MAP07 { bossaction = clear }\n"), "");
	EXPECT_EQ(Map("MAP07").flags, 0x1u);
	EXPECT_EQ(Map("MAP07").flags3, 0x1u);
	EXPECT_EQ(Map("MAP07").flags2 & LEVEL2_NOCLUSTERTEXT, 0u);
}

TEST_F(UMapInfo, EpisodesApplyWhileReading)
{
	EpisodeList.Push(FEpisodeEntry{ "Old", "E1M1", "", 0, false, {} });
	ASSERT_EQ(Commit("map E2M1 { episode = \"M_EPI2\", \"The\\tShores\", \"S\" }\nmap E1M1 { episode = clear }\n"
					 "map E3M1 { episode = \"M_EPI3\" }\n"),
		"");
	ASSERT_EQ(EpisodeList.Size(), 1u);
	EXPECT_STREQ(EpisodeList[0].EpisodeMap.GetChars(), "E3M1");
	EXPECT_STREQ(EpisodeList[0].PicName.GetChars(), "M_EPI3");
}

TEST_F(UMapInfo, SyntaxErrors)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{ "map MAP01 { next = \"ABCDEFGHI\" }\n", "String too long. Maximum size is 8 characters." },
		{ "map MAP01 { label = other }\n", "Either 'clear' or string constant expected" },
		{ "map MAP01 { intertext = other }\n", "Either 'clear' or string constant expected" },
		{ "map MAP01 { whatever = { }\n", "Identifier or value expected" },
		{ "map MAP01 { endgame = 1 }\n", "Expected true or false" },
		{ "episode MAP01 { }\n", "Expected" },
	};
	for (const Case& c : cases)
	{
		ResetTables();
		const std::string error = Commit(c.text);
		EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n" << error;
		EXPECT_NE(error.find("UMAPINFO\" line 1"), std::string::npos) << error;
	}
	ResetTables();
	ASSERT_EQ(Commit("map MAP01 { next = \"ABCDEFGH\" }\n"), "");
	EXPECT_STREQ(Map("MAP01").NextMap.GetChars(), "ABCDEFGH");
}

TEST_F(UMapInfo, FilePathNamesAreRefused)
{
	ASSERT_EQ(Commit("map MAP01 { next = \"file:x\" }\n"), "");
	EXPECT_TRUE(Map("MAP01").NextMap.IsEmpty());
}
