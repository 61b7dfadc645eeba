// GAMEINFO blocks, the finale pages and the game-family check.

#include "mapinfo_support.h"

using namespace mapinfotest;

namespace
{

class GameInfoBlock : public MapInfoTest
{
protected:
	std::string Block(const std::string& body) { return ParseText("gameinfo {\n" + body + "\n}\n"); }
};

} // namespace

TEST_F(GameInfoBlock, ValueForms)
{
	gameinfo.DefaultWeaponSlots[3].Push(FName("Old"));
	ASSERT_EQ(Block("titleMusic = \"D_RUNNIN:2\"\nfinaleMusic = \"D_VICTOR\"\nweaponslot = 3, \"Shotgun\", SuperShotgun\n"
					"border = 8, 8, \"N1\", \"N2\", \"N3\", \"N4\", \"N5\", \"N6\", \"N7\", \"N8\"\n"
					"armoricons = \"ARM1A0\", 0.5, \"ARM2A0\"\nmaparrow = \"a.txt\"\nintermissioncounter = true\n"
					"normforwardmove = 25, 50.5\nstatscreen_authorfont = \"SmallFont\", \"Gold\"\n"
					"dimcolor = \"ff d7 00\"\nquitmessages = \"a\", \"b\"\nnosuchkey = \"x\", \"y\"\n"
					"playerclasses = \"DoomPlayer\"\nintro { video = \"i.ivf\" }\nfinalepage = \"CREDIT\", \"VICTORY2\""),
		"");
	EXPECT_STREQ(gameinfo.titleMusic.GetChars(), "D_RUNNIN");
	EXPECT_EQ(gameinfo.titleOrder, 2);
	EXPECT_EQ(gameinfo.finaleOrder, 0);
	ASSERT_EQ(gameinfo.DefaultWeaponSlots[3].Size(), 2u);
	EXPECT_EQ(gameinfo.DefaultWeaponSlots[3][1], FName("SuperShotgun"));
	const BorderDef& border = gameinfo.Border;
	EXPECT_EQ(border.offset, 8);
	EXPECT_STREQ(border.tr.GetChars(), "N1");
	EXPECT_STREQ(border.t.GetChars(), "N2");
	EXPECT_STREQ(border.tl.GetChars(), "N3");
	EXPECT_STREQ(border.r.GetChars(), "N4");
	EXPECT_STREQ(border.l.GetChars(), "N5");
	EXPECT_STREQ(border.br.GetChars(), "N6");
	EXPECT_STREQ(border.b.GetChars(), "N7");
	EXPECT_STREQ(border.bl.GetChars(), "N8");
	EXPECT_DOUBLE_EQ(gameinfo.Armor2Percent, 0.5);
	EXPECT_STREQ(gameinfo.ArmorIcon2.GetChars(), "ARM2A0");
	EXPECT_TRUE(gameinfo.cheatmaparrow.IsEmpty());
	EXPECT_TRUE(gameinfo.intermissioncounter);
	EXPECT_DOUBLE_EQ(gameinfo.normforwardmove[1], 50.5);
	EXPECT_EQ(gameinfo.mStatscreenAuthorFont.color, FName("Gold"));
	EXPECT_EQ(gameinfo.dimcolor, 0xffd700u);
	EXPECT_EQ(gameinfo.quitmessages.Size(), 2u);
	EXPECT_STREQ(gameinfo.IntroScene.video.GetChars(), "i.ivf");
	EXPECT_STREQ(gameinfo.GetFinalePage(0), "CREDIT");
	EXPECT_STREQ(gameinfo.GetFinalePage(2), "VICTORY2");
	EXPECT_STREQ(gameinfo.GetFinalePage(3), "CREDIT");

	// A second block: replacing and appending lists.
	ASSERT_EQ(Block("addquitmessages = \"c\"\nborder = HereticBorder"), "");
	EXPECT_EQ(gameinfo.quitmessages.Size(), 3u);
	EXPECT_EQ(gameinfo.Border.size, 16);
	EXPECT_STREQ(gameinfo.Border.tl.GetChars(), "bordtl");
	ASSERT_EQ(Block("quitmessages = \"d\""), "");
	EXPECT_EQ(gameinfo.quitmessages.Size(), 1u);
}

TEST_F(GameInfoBlock, Errors)
{
	struct Case
	{
		const char* body;
		const char* message;
	};
	const Case cases[] = {
		{ "weaponslot = 10, \"Fist\"", "Weapon slot index must be in range [0..9].\n" },
		{ "weaponslot = -1, \"Fist\"", "Weapon slot index must be in range [0..9].\n" },
		{ "finalePage = \"NINECHARS\"", "Value for 'finalePages' can not be longer than 8 characters." },
		{ "armoricons = \"ARM1A0\", 50, \"ARM2A0\"", "Expected" },
		{ "drawreadthis = 1", "Expected" },
		{ "border = NoBorder", "NoBorder" },
		{ "titlepage \"X\"", "Expected" },
	};
	for (const Case& c : cases)
	{
		ResetTables();
		const std::string error = Block(c.body);
		EXPECT_NE(error.find(c.message), std::string::npos) << c.body << "\n" << error;
		EXPECT_NE(error.find("MAPINFO\" line 2"), std::string::npos) << error;
	}
	ResetTables();
	EXPECT_EQ(Block("finalePage = \"EIGHTCHR\""), "");
}

TEST_F(GameInfoBlock, FinalePagesAndGameNames)
{
	EXPECT_STREQ(gameinfo.GetFinalePage(0), "-NOFLAT-");
	EXPECT_STREQ(gameinfo.GetFinalePage(1), "-NOFLAT-");

	gameinfo.gametype = GAME_Chex;
	EXPECT_TRUE(CheckGame("doom", true));
	EXPECT_FALSE(CheckGame("Doom", false));
	EXPECT_TRUE(CheckGame("CHEX", false));
	gameinfo.gametype = GAME_Hexen;
	EXPECT_TRUE(CheckGame("Hexen", true));
	EXPECT_FALSE(CheckGame("Doom", true));
}
