// Player skins read from S_SKIN lumps in fixture WADs: the keys, the checks
// that remove a skin, duplicate names, the sounds a skin sets, the player
// classes' own entries and the "skins" command.

#include "support/actor_fixtures.h"
#include "support/sound_table.h"

#include <string>
#include <vector>

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "world/user_info.h"
#include "level/gamedefs/game_info.h"
#include "render/scene/sprite_definitions.h"
#include "models/voxels.h"
#include "world/states.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/textures.h"

namespace
{

// A 1 x 1 picture in the Doom patch format.
std::vector<uint8_t> TinyPatch()
{
	return { 1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 1, 0, 5, 0, 0xFF };
}

class SkinLoadingTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		savedGameType = gameinfo.gametype;
		gameinfo.gametype = GAME_Doom;
		pawn = Derive("PlayerPawn");
		AddVar(pawn, "ColorRangeStart", BuiltinInt32);
		AddVar(pawn, "ColorRangeEnd", BuiltinInt32);
		AddVar(pawn, "Face", BuiltinName);
		doomPlayer = Derive("DoomPlayer", pawn);
		SetInt(doomPlayer, "ColorRangeStart", 112);
		SetInt(doomPlayer, "ColorRangeEnd", 127);
		Defaults(doomPlayer)->Scale = { 1.5, 1.5 };
		ResetSpriteTable();
		SpriteFrameRecords.Clear();
		spawnState.sprite = GetSpriteIndex("PLAY");
		Defaults(doomPlayer)->SpawnState = &spawnState;
		PlayerClasses.Clear();
		PlayerClasses.Push(FPlayerClass());
		PlayerClasses[0].Type = doomPlayer;
		TexMan.Init();
		testsupport::ResetSoundTable();
		for (const char* name : { "*grunt", "*land", "*pain100", "*pain75", "*pain50", "*pain25" })
		{
			testsupport::DefineSound(name);
		}
	}

	void TearDown() override
	{
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		S_ClearPlayerSounds();
		S_ForgetSkinPlayerSounds();
		testsupport::ResetSoundTable();
		VOX_ClearVoxels();
		TexMan.Init();
		SpriteFrameRecords.Clear();
		ResetSpriteTable();
		PlayerClasses.Clear();
		gameinfo.gametype = savedGameType;
		ActorFixture::TearDown();
	}

	void SetInt(PClassActor* cls, const char* name, int value)
	{
		auto* field = dynamic_cast<PField*>(cls->FindSymbol(FName(name), true));
		ASSERT_NE(field, nullptr) << name;
		field->Type->SetValue(reinterpret_cast<uint8_t*>(Defaults(cls)) + field->Offset, value);
	}

	// The base WAD with the other game's palette, then the skins, then a
	// WAD whose lumps are the last 23 of the lump directory.
	void Mount(const testsupport::WadBuilder& skins, const testsupport::WadBuilder& tail)
	{
		testsupport::WadBuilder base;
		base.lump("SPALHTIC", std::vector<uint8_t>(768, 7));
		base.lump("SPALDOOM", std::vector<uint8_t>(768, 9));
		std::vector<std::string> names = { dir.write("base.wad", base.build()).string(),
			dir.write("skins.wad", skins.build()).string(), dir.write("tail.wad", tail.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	// A WAD of 23 filler lumps: the last lumps of the directory, where the
	// skin reader looks for no skin.
	static testsupport::WadBuilder Tail(const char* skin = nullptr)
	{
		testsupport::WadBuilder tail;
		if (skin != nullptr)
		{
			tail.lump("S_SKIN", skin);
		}
		for (int i = skin != nullptr ? 1 : 0; i < 23; i++)
		{
			tail.lump("FILL" + std::to_string(i), std::string("x"));
		}
		return tail;
	}

	static testsupport::WadBuilder& Frames(testsupport::WadBuilder& wad, const char* sprite, const char* letters)
	{
		for (const char* letter = letters; *letter != 0; letter++)
		{
			wad.lump(std::string(sprite) + *letter + "0", TinyPatch());
		}
		return wad;
	}

	testsupport::TempDir dir;
	PClassActor* pawn = nullptr;
	PClassActor* doomPlayer = nullptr;
	FState spawnState;
	int savedGameType = 0;
};

}

TEST_F(SkinLoadingTest, SkinsAreReadCheckedAndNumbered)
{
	testsupport::WadBuilder skins;
	skins.lump("S_SKIN", "name = Marine2\nsprite = MARN\nface = STXY\nscale = 1000\ngender = female\ndsoof = SKNOOF\n");
	Frames(skins, "MARN", "AB");
	skins.lump("SKNOOF", std::string("sound"));
	skins.lump("S_SKIN", "name = marine2\nsprite = MARO\n");
	Frames(skins, "MARO", "AB");
	skins.lump("S_SKIN", "name = Lonely\nsprite = LONE\n");
	Frames(skins, "LONE", "A");
	skins.lump("S_SKIN", "name = Striker\ngame = strife\nsprite = STRK\n");
	Frames(skins, "STRK", "AB");
	skins.lump("S_SKIN", "name = Next\ncrouchsprite = NEXC\nface = ST\n");
	Frames(skins, "NEXT", "ABC");
	Frames(skins, "NEXC", "AB");
	skins.lump("S_SKIN", "name = Broken\nsprite : BRKN\n");
	Frames(skins, "BRKN", "AB");
	const testsupport::WadBuilder tail = Tail("name = TooLate\n");
	Mount(skins, tail);

	PrintCapture printed;
	R_InitSprites();
	const std::string text = printed.Take();

	EXPECT_NE(text.find("Skin Marine2 duplicated as skin2\n"), std::string::npos) << text;
	EXPECT_NE(text.find("Skin Lonely (#3) has no frames. Removing.\n"), std::string::npos) << text;
	EXPECT_NE(text.find("Bad format for skin 4: sprite\n"), std::string::npos) << text;

	// Classes, then Marine2, skin2, Next, Broken. The entries reserved for
	// the removed skins and for the S_SKIN lump among the last 23, which is
	// never read, are gone: no nameless skin is left.
	ASSERT_EQ(PlayerSkins.Size(), 5u);
	struct Expected
	{
		const char* name;
		const char* face;
		double scale;
		const char* sprite;
		int frames;
	};
	const Expected expected[] = {
		{ "Base", "STF", 1.5, "PLAY", 0 },
		{ "Marine2", "STX", 256, "MARN", 2 },
		{ "skin2", "", 1.5, "MARO", 2 },
		{ "Next", "", 1.5, "NEXT", 3 },
		// A skin without a sprite key takes its pictures, and every skin its
		// definition's name, from the lump after its S_SKIN lump.
		{ "Broken", "", 1.5, "BRKN", 2 },
	};
	for (unsigned i = 0; i < 5; i++)
	{
		const FPlayerSkin& skin = PlayerSkins[i];
		EXPECT_EQ(skin.SkinName, expected[i].name) << i;
		EXPECT_EQ(skin.Face, expected[i].face) << i;
		EXPECT_EQ(skin.Scale.X, expected[i].scale) << i;
		EXPECT_EQ(skin.Scale.Y, expected[i].scale) << i;
		EXPECT_EQ(skin.range0start, 112) << i;
		EXPECT_EQ(skin.range0end, 127) << i;
		ASSERT_GE(skin.sprite, 0) << i;
		EXPECT_STREQ(SpriteDefinitions[unsigned(skin.sprite)].name, expected[i].sprite) << i;
		EXPECT_EQ(SpriteDefinitions[unsigned(skin.sprite)].numframes, expected[i].frames) << i;
		EXPECT_EQ(PlayerClasses[0].CheckSkin(int(i)), true) << i;
	}
	EXPECT_EQ(PlayerSkins[1].gender, GENDER_FEMALE);
	EXPECT_EQ(PlayerSkins[1].othergame, 0);
	EXPECT_EQ(PlayerSkins[1].crouchsprite, -1);
	EXPECT_EQ(StandardSpriteCount, 4u) << "the skins' definitions follow the standard ones";

	const FPlayerSkin& next = PlayerSkins[3];
	ASSERT_GT(next.crouchsprite, 0);
	EXPECT_STREQ(SpriteDefinitions[unsigned(next.crouchsprite)].name, "NEXT");
	EXPECT_EQ(SpriteDefinitions[unsigned(next.crouchsprite)].numframes, 2);

	// The removed skins' numbers went to the skins after them, once each.
	EXPECT_EQ(PlayerClasses[0].Skins.Size(), 5u);

	const int oof = fileSystem.CheckNumForName("SKNOOF", PlayerSkins[1].namespc);
	ASSERT_GE(oof, 0);
	const FSoundID grunt = S_LookupPlayerSound("Marine2", GENDER_FEMALE, FSoundID(GlobalSoundEngine->FindSound("*grunt")));
	const FSoundID land = S_LookupPlayerSound("Marine2", GENDER_FEMALE, FSoundID(GlobalSoundEngine->FindSound("*land")));
	ASSERT_NE(GlobalSoundEngine->GetSfx(grunt), nullptr);
	EXPECT_EQ(GlobalSoundEngine->GetSfx(grunt)->LumpNum, oof);
	EXPECT_EQ(land, grunt) << "rows with the same lump share one sound";
	EXPECT_EQ(GlobalSoundEngine->FindSound("Marine2\"1\"*grunt").index(), grunt.index());

	testsupport::RunCommand("skins");
	EXPECT_EQ(printed.Take(), "  0 Base\n  1 Marine2\n  2 skin2\n  3 Next\n  4 Broken\n");
}

TEST_F(SkinLoadingTest, APainSoundStandsForAllFourPainLevels)
{
	testsupport::WadBuilder skins;
	skins.lump("S_SKIN", "name = Hurt\n*pain = SKPAIN\n*nosuch = SKPAIN\n");
	Frames(skins, "HURT", "AB");
	skins.lump("SKPAIN", std::string("sound"));
	const testsupport::WadBuilder tail = Tail();
	Mount(skins, tail);
	const int soundsBefore = GlobalSoundEngine->NumSounds();
	R_InitSprites();

	ASSERT_EQ(PlayerSkins.Size(), 2u);
	const FSoundID pain = S_LookupPlayerSound("Hurt", 0, FSoundID(GlobalSoundEngine->FindSound("*pain100")));
	ASSERT_NE(GlobalSoundEngine->GetSfx(pain), nullptr);
	EXPECT_EQ(GlobalSoundEngine->GetSfx(pain)->LumpNum, fileSystem.CheckNumForName("SKPAIN", PlayerSkins[1].namespc));
	for (const char* level : { "*pain75", "*pain50", "*pain25" })
	{
		EXPECT_EQ(S_LookupPlayerSound("Hurt", 0, FSoundID(GlobalSoundEngine->FindSound(level))), pain) << level;
	}
	EXPECT_EQ(GlobalSoundEngine->NumSounds(), soundsBefore + 1) << "a key naming no player sound adds nothing";
}

TEST_F(SkinLoadingTest, TheGameKeyDecidesWhetherASkinStaysAndWhichPaletteItUses)
{
	PClassActor* hereticPlayer = Derive("HereticPlayer", pawn);
	SetInt(hereticPlayer, "ColorRangeStart", 225);
	SetInt(hereticPlayer, "ColorRangeEnd", 240);
	FState hereticSpawn;
	hereticSpawn.sprite = GetSpriteIndex("PLAY");
	Defaults(hereticPlayer)->SpawnState = &hereticSpawn;

	struct Case
	{
		int gameType;
		const char* gameLine; // empty: no game key
		bool kept;
		int othergame;
		int rangeStart;
	};
	const Case cases[] = {
		{ GAME_Doom, "game = doom\n", true, 0, 112 },
		{ GAME_Chex, "", true, 0, 112 },
		{ GAME_Doom, "game = heretic\n", true, 1, 225 },
		{ GAME_Doom, "game = strife\n", false, 0, 0 },
		{ GAME_Heretic, "game = heretic\n", true, 0, 225 },
		{ GAME_Heretic, "game = doom\n", true, 1, 112 },
		{ GAME_Heretic, "", true, 1, 112 },
		{ GAME_Heretic, "game = strife\n", false, 0, 0 },
		{ GAME_Hexen, "", false, 0, 0 },
	};
	for (const Case& test : cases)
	{
		gameinfo.gametype = test.gameType;
		PlayerClasses[0].Type = test.gameType == GAME_Heretic ? hereticPlayer : doomPlayer;
		PlayerClasses[0].Skins.Clear();
		testsupport::WadBuilder skins;
		skins.lump("S_SKIN", std::string("name = Visitor\n") + test.gameLine);
		Frames(skins, "VISI", "AB");
		const testsupport::WadBuilder tail = Tail();
		Mount(skins, tail);
		R_InitSprites();

		const std::string label = std::to_string(test.gameType) + " " + test.gameLine;
		ASSERT_EQ(PlayerSkins.Size(), test.kept ? 2u : 1u) << label;
		EXPECT_EQ(ForeignSkinPalette[0], test.gameType & (GAME_Doom | GAME_Chex) ? 0x070707u : 0x090909u) << label;
		if (!test.kept)
		{
			EXPECT_EQ(PlayerClasses[0].Skins.Size(), 1u) << label;
			continue;
		}
		EXPECT_EQ(PlayerSkins[1].othergame, test.othergame) << label;
		EXPECT_EQ(PlayerSkins[1].range0start, test.rangeStart) << label;
		EXPECT_TRUE(PlayerClasses[0].CheckSkin(1)) << label;
	}
}

// A skin named for a player class goes to every class derived from it that
// shows the same sprite and recolours the same range.
TEST_F(SkinLoadingTest, TheClassKeyPicksTheClassesThatTakeTheSkin)
{
	PClassActor* scout = Derive("TestScout", pawn);
	PClassActor* red = Derive("TestRedMarine", doomPlayer);
	PClassActor* blue = Derive("TestBlueMarine", doomPlayer);
	SetInt(blue, "ColorRangeStart", 16);
	SetInt(blue, "ColorRangeEnd", 31);
	FState scoutSpawn;
	scoutSpawn.sprite = GetSpriteIndex("SCOU");
	Defaults(scout)->SpawnState = &scoutSpawn;
	SetPlayerClassDisplayName(doomPlayer, "Marine");
	SetPlayerClassDisplayName(scout, "Scout");
	for (PClassActor* cls : { scout, red, blue })
	{
		PlayerClasses.Push(FPlayerClass());
		PlayerClasses.Last().Type = cls;
	}

	testsupport::WadBuilder skins;
	skins.lump("S_SKIN", "name = ScoutSkin\nclass = scout\n");
	Frames(skins, "SKSC", "AB");
	skins.lump("S_SKIN", "name = MarineSkin\nclass = Marine\n");
	Frames(skins, "SKMA", "AB");
	skins.lump("S_SKIN", "name = Nobody\nclass = Ghost\n");
	Frames(skins, "SKGH", "AB");
	const testsupport::WadBuilder tail = Tail();
	Mount(skins, tail);
	R_InitSprites();

	ASSERT_EQ(PlayerSkins.Size(), 6u);
	EXPECT_EQ(PlayerSkins[4].SkinName, "ScoutSkin");
	EXPECT_EQ(PlayerSkins[5].SkinName, "MarineSkin");
	EXPECT_STREQ(SpriteDefinitions[unsigned(PlayerSkins[1].sprite)].name, "SCOU");
	EXPECT_EQ(PlayerSkins[3].range0start, 16);
	struct Expected
	{
		unsigned playerClass;
		std::vector<int> skins;
	};
	const Expected expected[] = {
		{ 0, { 5, 0 } },
		{ 1, { 4, 1 } },
		{ 2, { 5, 2 } },
		{ 3, { 3 } },
	};
	for (const Expected& test : expected)
	{
		const TArray<int>& list = PlayerClasses[test.playerClass].Skins;
		EXPECT_EQ(std::vector<int>(list.begin(), list.end()), test.skins) << test.playerClass;
	}
	SetPlayerClassDisplayName(doomPlayer, "");
	SetPlayerClassDisplayName(scout, "");
}

// A removed skin gives its number to the next S_SKIN lump, so the duplicate
// of the name is numbered from there; a key without "=" ends the reading of
// its lump, but the skin stays with what was read.
TEST_F(SkinLoadingTest, RemovedSkinsGiveTheirNumberOnAndBadFormatsKeepTheSkin)
{
	const testsupport::WadBuilder tail = Tail();
	{
		testsupport::WadBuilder skins;
		skins.lump("S_SKIN", "name = Ghost\n");
		Frames(skins, "GHST", "A");
		skins.lump("S_SKIN", "name = Marine\n");
		Frames(skins, "MARA", "AB");
		skins.lump("S_SKIN", "name = Marine\n");
		Frames(skins, "MARB", "AB");
		Mount(skins, tail);
		PrintCapture printed;
		R_InitSprites();
		const std::string text = printed.Take();
		EXPECT_NE(text.find("Skin Ghost (#1) has no frames. Removing.\n"), std::string::npos) << text;
		EXPECT_NE(text.find("Skin Marine duplicated as skin2\n"), std::string::npos) << text;
		ASSERT_EQ(PlayerSkins.Size(), 3u);
		EXPECT_EQ(PlayerSkins[1].SkinName, "Marine");
		EXPECT_STREQ(SpriteDefinitions[unsigned(PlayerSkins[1].sprite)].name, "MARA");
		EXPECT_EQ(PlayerSkins[2].SkinName, "skin2");
	}
	PlayerClasses[0].Skins.Clear();
	{
		testsupport::WadBuilder skins;
		skins.lump("S_SKIN", "name Marine\nscale = 2\n");
		Frames(skins, "MARC", "AB");
		Mount(skins, tail);
		PrintCapture printed;
		R_InitSprites();
		EXPECT_EQ(printed.Take().find("Bad format for skin 1: name\n") != std::string::npos, true);
		ASSERT_EQ(PlayerSkins.Size(), 2u) << "the skin is still processed";
		EXPECT_EQ(PlayerSkins[1].SkinName, "skin1");
		EXPECT_EQ(PlayerSkins[1].Scale.X, 1.5) << "nothing after the bad key is read";
		EXPECT_STREQ(SpriteDefinitions[unsigned(PlayerSkins[1].sprite)].name, "MARC");
		EXPECT_TRUE(PlayerClasses[0].CheckSkin(1));
	}
}
