// The options of map blocks: flag rows, compatibility bits and the valued
// options with their clamping and argument forms.

#include <cfloat>
#include <functional>

#include "mapinfo_support.h"
#include "support/print_capture.h"

using namespace mapinfotest;

namespace
{

class LevelOptions : public MapInfoTest
{
protected:
	// Reads one new-syntax map block holding the options into MAP01.
	level_info_t& Options(const std::string& options)
	{
		const std::string error = ParseText("map MAP01 \"A\" {\n" + options + "\n}\n");
		EXPECT_EQ(error, "") << options;
		return Map("MAP01");
	}
};

} // namespace

TEST_F(LevelOptions, TablesHoldEveryOption)
{
	EXPECT_EQ(MapFlagOptionCount(), 149);
	EXPECT_EQ(MapValuedOptionCount(), 77);
	EXPECT_NE(FindMapOption("PRECACHESOUNDS"), nullptr);
	EXPECT_FALSE(FindMapOption("fogdensity")->old);
	EXPECT_TRUE(FindMapOption("sky1")->old);
}

TEST_F(LevelOptions, FlagWords)
{
	struct Case
	{
		const char* options;
		uint32_t level_info_t::*word;
		uint32_t mask;
		uint32_t expected;
	};
	const Case cases[] = {
		{ "strifefallingdamage nofallingdamage", &level_info_t::flags, 0xc0000, 0 },
		{ "strifefallingdamage", &level_info_t::flags, 0xc0000, 0xc0000 },
		{ "oldfallingdamage fallingdamage", &level_info_t::flags, 0xc0000, 0x80000 },
		{ "nointermission intermission", &level_info_t::flags, 0x1, 0 },
		{ "nojump = 0", &level_info_t::flags, 0x8000, 0 },
		{ "nojump = 1", &level_info_t::flags, 0x8000, 0x8000 },
		{ "nojump", &level_info_t::flags, 0x8000, 0x8000 },
		{ "specialaction_lowerfloortohighest specialaction_opendoor", &level_info_t::flags, 0x300, 0x200 },
		{ "nofreelook allowfreelook", &level_info_t::flags, 0x30000, 0x20000 },
		// Wipes the rest of flags2 (lax activation included); later options apply.
		{ "laxmonsteractivation pausemusicinmenus checkswitchrange", &level_info_t::flags2, 0xffffffff, 0x1800 },
		{ "strictmonsteractivation", &level_info_t::flags2, 0xc, 0x8 },
		{ "noinfighting totalinfighting", &level_info_t::flags2, 0x6000, 0x2000 },
		{ "enableskyboxao disableskyboxao avoidmelee", &level_info_t::flags3, 0x20400, 0x20000 },
		{ "nosoundclipping cd_start_track = 5 resetitems", &level_info_t::flags3, 0x2, 0x2 },
	};
	for (const Case& c : cases)
	{
		ResetTables();
		level_info_t& map = Options(c.options);
		EXPECT_EQ(map.*c.word & c.mask, c.expected) << c.options;
	}
}

TEST_F(LevelOptions, CompatibilityBits)
{
	level_info_t& map = Options("compat_trace = 0 compat_explode1 compat_corpsegibs nopassover passover");
	EXPECT_EQ(map.compatflags, 0u);
	EXPECT_EQ(map.CompatMask, 0x2000u | 0x10);
	EXPECT_EQ(map.compatflags2, 0x100u);
	EXPECT_EQ(map.CompatMask2, 0x100u);

	ResetTables();
	ASSERT_EQ(ParseText("map MAP01 \"A\"\ncompat_trace 0\ncompat_light\n"), "");
	EXPECT_EQ(Map("MAP01").compatflags, 0x20000000u);
	EXPECT_EQ(Map("MAP01").CompatMask, 0x20002000u);
}

TEST_F(LevelOptions, ValuedOptions)
{
	struct Case
	{
		const char* options;
		std::function<bool(const level_info_t&)> check;
	};
	const Case cases[] = {
		{ "vertwallshade = -300 horizwallshade = 255", [](auto& m) { return m.VertWallShade == -128 && m.HorizWallShade == 127; } },
		{ "vertwallshade = 15", [](auto& m) { return m.VertWallShade == 7; } },
		{ "fogdensity = 1000 outsidefogdensity = -5", [](auto& m) { return m.fogdensity == 256 && m.outsidefogdensity == 0; } },
		{ "skyrotate = 0, 0, 2", [](auto& m) { return m.SkyRotateVector[0] == 0 && m.SkyRotateVector[1] == 0 && m.SkyRotateVector[2] == 1; } },
		{ "skyrotate2 = 0, 0, 0", [](auto& m) { return m.SkyRotateVector2[2] == 0; } },
		{ "lightmode = 16", [](auto& m) { return m.LightMode == -1; } },
		{ "lightmode = 2", [](auto& m) { return m.LightMode == 2; } },
		{ "lightblendmode = \"Unclamped\", \"Reinhard\"", [](auto& m) { return m.LightBlendMode == 2 && m.ToneMap == 3; } },
		{ "notexturefill lightadditivesurfaces = 0", [](auto& m) { return m.NoTextureFill == 1 && m.LightAdditiveSurfaces == 0; } },
		{ "nogravity", [](auto& m) { return m.gravity == DBL_MAX; } },
		{ "sky1 = \"SKY2\", 2", [](auto& m) { return m.SkyPic1.Compare("SKY2") == 0 && m.SkyPic2.Compare("SKY2") == 0 && m.skyspeed1 == float(2 * 0.035); } },
		{ "music = \"D_RUNNIN:2\" intermusic = \"D_INTER\", 4", [](auto& m) { return m.Music.Compare("D_RUNNIN") == 0 && m.musicorder == 2 && m.InterMusicOrder == 4; } },
		{ "titlepatch = \"CWILV00\", 1", [](auto& m) { return m.TitlePatch.Compare("CWILV00") == 0 && (m.flags3 & 0x100); } },
		{ "cdid = \"ff\"", [](auto& m) { return m.CdId == 0xff; } },
		{ "defaultenvironment = 3, 4", [](auto& m) { return m.DefaultEnvironment == 0x304; } },
		{ "redirect = \"BlueCard\", \"MAP05\"", [](auto& m) { return m.RedirectType == FName("BlueCard") && m.RedirectMapName.Compare("MAP05") == 0; } },
		{ "EventHandlers = \"A\", \"B\"", [](auto& m) { return m.EventHandlers.Size() == 2 && m.EventHandlers[1].Compare("B") == 0; } },
		{ "textpic = \"Normal\", \"BOSSBACK\"", [](auto& m) { const FExitTextEntry* e = m.ExitTexts.CheckKey(FName("Normal")); return e != nullptr && e->mDefined == (FExitTextEntry::DEF_BACKDROP | FExitTextEntry::DEF_MUSIC | FExitTextEntry::DEF_PIC); } },
		{ "exittext = \"MAP02\", lookup, \"KEY\" textflat = \"MAP02\", \"F\"", [](auto& m) { const FExitTextEntry* e = m.ExitTexts.CheckKey(FName("MAP02")); return e != nullptr && e->mDefined == (FExitTextEntry::DEF_TEXT | FExitTextEntry::DEF_LOOKUP | FExitTextEntry::DEF_BACKDROP) && e->mText.Compare("KEY") == 0; } },
	};
	for (const Case& c : cases)
	{
		ResetTables();
		EXPECT_TRUE(c.check(Options(c.options))) << c.options;
	}
}

TEST_F(LevelOptions, EndSequenceDestinations)
{
	level_info_t& map = Options("next = endgame3 secretnext = \"EndPic\", \"PFUB1\"");
	FString expected;
	expected.Format("enDSeQ%04x", FName("Inter_Bunny").GetIndex());
	EXPECT_STREQ(map.NextMap.GetChars(), expected.GetChars());
	expected.Format("enDSeQ%04x", FName("@EndPic_PFUB1").GetIndex());
	EXPECT_STREQ(map.NextSecretMap.GetChars(), expected.GetChars());
}

TEST_F(LevelOptions, WarningsLeaveTheField)
{
	PrintCapture capture;
	level_info_t& map = Options("lightmode = 3 lightmode = 5 lightblendmode = \"Odd\" defaultenvironment = \"NoSuchPlace\"");
	EXPECT_EQ(map.LightMode, 3);
	EXPECT_EQ(map.DefaultEnvironment, 0);
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("Invalid light mode 5"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Invalid light blend mode Odd"), std::string::npos);
	EXPECT_NE(printed.find("Unknown sound environment 'NoSuchPlace'"), std::string::npos);
}

TEST_F(LevelOptions, SpecialActions)
{
	level_info_t& map = Options("specialaction = \"Cyberdemon\", \"Floor_LowerToLowest\", 666, 8");
	ASSERT_EQ(map.SpecialActions.Size(), 1u);
	const FSpecialActionEntry& action = map.SpecialActions[0];
	EXPECT_EQ(action.Type, FName("Cyberdemon"));
	EXPECT_EQ(action.Action, 21);
	const int expected[5] = { 666, 8, 0, 0, 0 };
	for (int i = 0; i < 5; i++) EXPECT_EQ(action.Args[i], expected[i]) << i;

	ResetTables();
	ASSERT_EQ(ParseText("map MAP01 \"A\"\nspecialaction \"BaronOfHell\" \"Door_Open\", 666, 8\nsky1 SKY3\n"), "");
	ASSERT_EQ(Map("MAP01").SpecialActions.Size(), 1u);
	EXPECT_EQ(Map("MAP01").SpecialActions[0].Action, 11);
	EXPECT_STREQ(Map("MAP01").SkyPic1.GetChars(), "SKY3");

	ResetTables();
	const std::string error = ParseText("map MAP01 \"A\" { specialaction = \"Imp\", \"NoSuchSpecial\", 1 }\n");
	EXPECT_NE(error.find("Unknown specialaction 'NoSuchSpecial'"), std::string::npos) << error;
}
