// A player's think around the pawn's script: pending turns, the subtitle
// timer, the safe position, frozen bots, the command snapshot, use, the
// music changer and a missing pawn; falling damage by mode, the total-freeze
// test, the skin and crouch sprite choice and the death scream.
#include <gtest/gtest.h>
#include "support/sound_table.h"

#include <string>
#include <vector>

#include "common/audio/music/music.h"
#include "support/music_requests.h"
#include "common/audio/sound/sound_engine.h"
#include "world/world_state.h"
#include "level/mapinfo/level_info.h"
#include "world/player.h"
#include "world/skins.h"
#include "utility/engine_errors.h"
#include "damage_world.h"
#include "filesystem/filesystem.h"
#include "world/sprites.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "simulation/actors/player_thinking.h"

namespace
{

struct HeardSound
{
	AActor* actor;
	int channel;
	std::string name;
};

std::vector<HeardSound> heardSounds;
std::vector<std::pair<int, FName>> fallDamage;
int thinkCalls = 0;

void HearSound(AActor* actor, const TVector3<double>*, int channel, FSoundID sound, float, float)
{
	heardSounds.push_back({ actor, channel, GlobalSoundEngine->GetSoundName(sound).GetChars() });
}

int RecordDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	fallDamage.push_back({ params[3].i, NativeName(params[4].i) });
	if (numret > 0)
	{
		ret[0].SetInt(0);
		return 1;
	}
	return 0;
}

int CountThink(VMValue*, int, VMReturn*, int)
{
	thinkCalls++;
	return 0;
}

class PlayerThinkingTest : public damagetest::DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		heardSounds.clear();
		fallDamage.clear();
		thinkCalls = 0;
		SoundStarted = HearSound;
		savedDmflags = *dmflags;
		level->flags2 = 0;
		AddVar(pawnBase, "prevBob", BuiltinFloat64);
		pawn = Player(0, "Thinker");
		hooks->Install(pawnClass, "DamageMobj", RecordDamage);
		// The pawn's own hooks are declared by the pawn class, after the
		// actor's, so that their slots follow the actor's.
		pawnHooks = std::make_unique<testsupport::HookRegistry>(pawnBase);
		pawnHooks->Install(pawnClass, "PlayerThink", CountThink);
	}

	void TearDown() override
	{
		SoundStarted = nullptr;
		dmflags = savedDmflags;
		testsupport::ResetSoundTable();
		players[0].Bot = nullptr;
		pawnHooks.reset();
		DamageWorld::TearDown();
	}

	AActor* pawn = nullptr;
	int savedDmflags = 0;
	std::unique_ptr<testsupport::HookRegistry> pawnHooks;
};

TEST_F(PlayerThinkingTest, FallingDamageFollowsTheMode)
{
	struct Case
	{
		const char* what;
		int dmflags;
		double vz;
		int health;
		uint32_t cheats;
		int expected; // -1: no damage at all
	};
	const Case cases[] = {
		{ "old style at 20", 0x8, -20, 100, 0, 2 },
		{ "standard at 20", 0x10, -20, 100, 0, -1 },
		{ "Strife style at 20", 0x18, -20, 100, 0, -1 },
		{ "Strife style at 30", 0x18, -30, 100, 0, 78 },
		{ "standard at 35 leaves one point", 0x10, -35, 20, 0, 19 },
		{ "standard at 50 is not capped", 0x10, -50, 20, 0, 96 },
		{ "standard at 63 kills", 0x10, -63, 100, 0, 1000000 },
		{ "old style at 90 kills", 0x8, -90, 100, 0, 1000000 },
		{ "old style at 90 in god mode", 0x8, -90, 100, CF_GODMODE, 999999 },
		{ "old style at 90 as buddha", 0x8, -90, 100, CF_BUDDHA, 999999 },
		{ "no falling damage", 0, -90, 100, 0, -1 },
	};
	for (const Case& test : cases)
	{
		fallDamage.clear();
		dmflags = test.dmflags;
		pawn->Vel.Z = test.vz;
		pawn->health = test.health;
		players[0].cheats = test.cheats;
		P_FallingDamage(pawn);
		if (test.expected < 0)
		{
			EXPECT_TRUE(fallDamage.empty()) << test.what;
			continue;
		}
		ASSERT_EQ(fallDamage.size(), 1u) << test.what;
		EXPECT_EQ(fallDamage[0].first, test.expected) << test.what;
		EXPECT_EQ(fallDamage[0].second, NAME_Falling) << test.what;
	}

	// The map's own setting counts as well, and a sector may forbid it.
	dmflags = 0;
	level->flags2 = 1u << 18;
	pawn->Vel.Z = -20;
	fallDamage.clear();
	P_FallingDamage(pawn);
	EXPECT_EQ(fallDamage.size(), 1u);
	pawn->Sector->Flags |= 0x2;
	fallDamage.clear();
	P_FallingDamage(pawn);
	EXPECT_TRUE(fallDamage.empty());
	pawn->Sector->Flags &= ~0x2u;
}

TEST_F(PlayerThinkingTest, TheThinkAroundTheScript)
{
	player_t& player = players[0];
	player.angleOffsetTargets = DRotator(DAngle::fromDeg(0.00001), DAngle::fromDeg(0.0001), DAngle::fromDeg(-3.));
	pawn->Angles = DRotator(DAngle::fromDeg(10.), DAngle::fromDeg(20.), DAngle::fromDeg(30.));
	pawn->PrevRotation = pawn->Angles;
	player.SubtitleCounter = 2;
	player.cheats = 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | CF_GODMODE;
	player.cmd.ucmd.buttons = 0x5;
	player.original_cmd.buttons = 0x1;
	player.bob = 2.5;
	pawn->pos.Z = pawn->floorz;

	P_PlayerThink(&player);
	EXPECT_EQ(pawn->Angles.Pitch.Degrees(), 10.) << "a hundred-thousandth of a degree is dropped";
	EXPECT_DOUBLE_EQ(pawn->Angles.Yaw.Degrees(), 20.0001);
	EXPECT_DOUBLE_EQ(pawn->PrevRotation.Yaw.Degrees(), 20.0001) << "the turn is not interpolated";
	EXPECT_EQ(pawn->Angles.Roll.Degrees(), 27.);
	EXPECT_EQ(player.angleOffsetTargets, DRotator(DAngle::fromDeg(0.), DAngle::fromDeg(0.), DAngle::fromDeg(0.)));
	EXPECT_EQ(player.SubtitleCounter, 1);
	EXPECT_EQ(player.cheats, uint32_t(CF_GODMODE));
	EXPECT_EQ(player.original_oldbuttons, 0x1u);
	EXPECT_EQ(player.original_cmd.buttons, 0x5u);
	EXPECT_EQ(*static_cast<double*>(pawn->ScriptVar(FName("prevBob"), nullptr)), 2.5);
	EXPECT_EQ(player.LastSafePos.X, pawn->pos.X);
	EXPECT_EQ(thinkCalls, 1);

	// Bots do not think in a frozen level, though their timers run.
	DObject* brain = Spawn();
	player.Bot = reinterpret_cast<DBot*>(brain);
	level->frozenstate = 1;
	P_PlayerThink(&player);
	EXPECT_EQ(thinkCalls, 1);
	EXPECT_EQ(player.SubtitleCounter, 0);
	brain->Destroy();
	P_PlayerThink(&player);
	EXPECT_EQ(player.Bot, nullptr) << "a dying brain is let go";
	EXPECT_EQ(thinkCalls, 2);
	level->frozenstate = 0;

	players[2].mo = nullptr;
	playeringame[2] = true;
	try
	{
		P_PlayerThink(&players[2]);
		ADD_FAILURE() << "a player in the game needs a pawn";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.what(), "No player 3 start\n");
	}
}

TEST_F(PlayerThinkingTest, UseFiresOncePerPress)
{
	testsupport::DefineSound("*usefail");
	player_t& player = players[0];
	// Facing the box's east wall within reach: a use meets the wall.
	pawn->pos = TVector3<double>(2048 - 32, 0, 0);
	pawn->Angles.Yaw = DAngle::fromDeg(0);
	const std::vector<uint32_t> buttons = { 0x2, 0x2, 0x0, 0x2 };
	std::vector<size_t> uses;
	for (uint32_t pressed : buttons)
	{
		player.cmd.ucmd.buttons = pressed;
		P_CheckUse(&player);
		uses.push_back(heardSounds.size());
	}
	EXPECT_EQ(uses, (std::vector<size_t> { 1, 1, 1, 2 }));
	EXPECT_FALSE(heardSounds.empty());
	EXPECT_EQ(heardSounds[0].name, "*usefail");
	EXPECT_EQ(heardSounds[0].channel, CHAN_VOICE);
}

TEST_F(PlayerThinkingTest, MusicChangersSwitchWhenTheirCountRunsOut)
{
	level_info_t info;
	info.MusicMap.Insert(3, FName("D_RUNNIN"));
	level->info = &info;
	player_t& player = players[0];
	AActor* changer = Spawn();
	changer->args[0] = 0;
	changer->args[1] = 0;
	player.MUSINFOactor = changer;
	player.MUSINFOtics = 1;
	testsupport::MusicRequests music;
	using Requests = std::vector<std::pair<std::string, int>>;

	P_CheckMusicChange(&player);
	EXPECT_EQ(player.MUSINFOtics, 0);
	EXPECT_TRUE(music.list.empty()) << "the count runs first";
	P_CheckMusicChange(&player);
	EXPECT_EQ(player.MUSINFOtics, -1);
	EXPECT_EQ(music.list, Requests({ { "*", 0 } })) << "number 0 is the level's own music";
	P_CheckMusicChange(&player);
	EXPECT_EQ(player.MUSINFOtics, -1) << "idle below 0";
	EXPECT_EQ(music.list.size(), 1u);

	changer->args[0] = 3;
	changer->args[1] = 2;
	player.MUSINFOtics = 0;
	P_CheckMusicChange(&player);
	EXPECT_EQ(music.list.back(), std::make_pair(std::string("D_RUNNIN"), 2));

	changer->args[0] = 9;
	player.MUSINFOtics = 0;
	P_CheckMusicChange(&player);
	EXPECT_EQ(music.list.size(), 2u) << "an unknown number changes nothing";

	changer->Destroy();
	player.MUSINFOtics = 0;
	P_CheckMusicChange(&player);
	EXPECT_EQ(player.MUSINFOactor, nullptr);
	EXPECT_EQ(player.MUSINFOtics, 0);
	level->info = nullptr;
	S_StopMusic(true);
}

TEST_F(PlayerThinkingTest, TotalFreeze)
{
	player_t& player = players[0];
	EXPECT_FALSE(P_IsPlayerTotallyFrozen(&player));
	player.cheats = CF_TOTALLYFROZEN;
	EXPECT_TRUE(P_IsPlayerTotallyFrozen(&player));
	player.cheats = 0;
	pawn->freezetics = 3;
	EXPECT_TRUE(P_IsPlayerTotallyFrozen(&player));
	pawn->freezetics = 0;
	level->frozenstate = 1;
	EXPECT_TRUE(P_IsPlayerTotallyFrozen(&player)) << "bit 0 of a frozen level holds players";
	player.timefreezer = 5;
	EXPECT_FALSE(P_IsPlayerTotallyFrozen(&player)) << "the time freezer moves in it";
	level->frozenstate = 2;
	player.timefreezer = 0;
	EXPECT_FALSE(P_IsPlayerTotallyFrozen(&player));
	DObject* brain = Spawn();
	player.Bot = reinterpret_cast<DBot*>(brain);
	EXPECT_TRUE(P_IsPlayerTotallyFrozen(&player)) << "bots stand in any frozen level";
	pawn->flags5 |= MF5_NOTIMEFREEZE;
	EXPECT_FALSE(P_IsPlayerTotallyFrozen(&player));
	pawn->flags5 &= ~MF5_NOTIMEFREEZE;
	level->frozenstate = 0;
}

TEST_F(PlayerThinkingTest, SkinsAndCrouchingChooseTheSprite)
{
	PlayerSkins.Resize(2);
	PlayerSkins[0].sprite = 40;
	PlayerSkins[1].sprite = 41;
	PlayerSkins[1].crouchsprite = 42;
	PlayerSkins[1].Scale.X = 2;
	PlayerSkins[1].Scale.Y = 0.5;
	Defaults(pawnClass)->Scale = TVector2<double>(1, 1);
	player_t& player = players[0];
	struct Case
	{
		const char* what;
		int skin;
		double crouchfactor;
		int sprite;
		int expectedSprite;
		double expectedX, expectedY;
	};
	const Case cases[] = {
		{ "skin scale", 1, 1, 41, 41, 2, 0.5 },
		{ "a skin past the list reads as skin 0", 5, 1, 41, 41, 1, 1 },
		{ "a negative skin reads as skin 0", -3, 1, 41, 41, 1, 1 },
		{ "the skin's crouch sprite", 1, 0.5, 41, 42, 2, 0.5 },
		{ "no crouch sprite squashes", 0, 0.5, 40, 40, 1, 0.5 },
	};
	for (const Case& test : cases)
	{
		testsupport::SetPlayerSkin(player, test.skin);
		player.crouchfactor = test.crouchfactor;
		int sprite = test.sprite;
		TVector2<double> scale(1, 1);
		P_CheckPlayerSprite(pawn, sprite, scale);
		EXPECT_EQ(sprite, test.expectedSprite) << test.what;
		EXPECT_EQ(scale.X, test.expectedX) << test.what;
		EXPECT_EQ(scale.Y, test.expectedY) << test.what;
	}
	player.crouchfactor = 1;
}

TEST_F(PlayerThinkingTest, TheDeathScreamPicksTheFirstSoundThatExists)
{
	for (const char* name : { "*death", "*xdeath", "*wimpydeath", "*gibbed", "*death-Fire" })
	{
		testsupport::DefineSound(name);
	}
	struct Case
	{
		const char* what;
		int health;
		int special1;
		FName damageType;
		const char* expected;
		int channel;
	};
	const Case cases[] = {
		{ "plain death", -10, 20, NAME_None, "*death", CHAN_VOICE },
		{ "by damage type", -10, 20, FName("Fire"), "*death-Fire", CHAN_VOICE },
		{ "a wimpy death", -10, 5, NAME_None, "*wimpydeath", CHAN_VOICE },
		{ "no crazy death: the extreme one", -60, 20, NAME_None, "*xdeath", CHAN_VOICE },
	};
	for (const Case& test : cases)
	{
		heardSounds.clear();
		pawn->health = test.health;
		pawn->special1 = test.special1;
		players[0].LastDamageType = test.damageType;
		A_PlayerScream(pawn);
		ASSERT_EQ(heardSounds.size(), 1u) << test.what;
		EXPECT_EQ(heardSounds[0].name, test.expected) << test.what;
		EXPECT_EQ(heardSounds[0].channel, test.channel) << test.what;
	}
}

TEST_F(PlayerThinkingTest, CrouchSpritesMustComeWithTheirBody)
{
	// A sprite's frames: in the base game both bodies, in a modification
	// only the standing one (and a crouching body of its own for DUCK).
	testsupport::TempDir folder;
	// Shorter lumps between sprite markers are not taken as sprites.
	const std::vector<uint8_t> frame(16, 1);
	testsupport::WadBuilder base(true);
	base.marker("S_START").lump("PLAYA1", frame).lump("PLYCA0", frame).lump("DUCKA1", frame).marker("S_END");
	testsupport::WadBuilder mod;
	mod.marker("S_START").lump("PLAYA1", frame).lump("MODCA1", frame).marker("S_END");
	std::vector<std::string> files = { folder.write("base.wad", base.build()).string(),
		folder.write("mod.wad", mod.build()).string() };
	fileSystem.InitMultipleFiles(files);
	const int32_t savedLastBase = fileSystem.lastIwadFile;

	FState standing {};
	standing.sprite = GetSpriteIndex("PLAY");
	pawn->SpawnState = &standing;
	const int crouch = GetSpriteIndex("PLYC");
	struct Case
	{
		const char* what;
		int lastBaseFile;
		int crouchSprite;
		bool expected;
	};
	const Case cases[] = {
		{ "no crouch sprite", 0, 0, true },
		{ "the modification's body, the base game's crouch", 0, crouch, false },
		{ "both from the modification", 0, GetSpriteIndex("MODC"), true },
		{ "both from the base game", 1, crouch, true },
		{ "a crouch sprite without frames", 0, GetSpriteIndex("NONE"), false },
	};
	for (const Case& test : cases)
	{
		fileSystem.lastIwadFile = test.lastBaseFile;
		EXPECT_EQ(SetupCrouchSprite(pawn, test.crouchSprite), test.expected) << test.what;
	}
	fileSystem.lastIwadFile = savedLastBase;
	pawn->SpawnState = nullptr;
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
}

TEST_F(PlayerThinkingTest, AirControlAndTheFallingScream)
{
	const bool callbacksWereOn = FBaseCVar::m_UseCallback;
	FBaseCVar::m_UseCallback = true;
	sv_aircontrol = 0.5f;
	EXPECT_EQ(level->aircontrol, 0.5);
	EXPECT_DOUBLE_EQ(level->airfriction, 0.5 * -0.0941 + 1.0004);
	sv_aircontrol = 0.00390625f;
	EXPECT_EQ(level->airfriction, 1.0);
	FBaseCVar::m_UseCallback = callbacksWereOn;

	AddVar(pawnBase, "FallingScreamMinSpeed", BuiltinFloat64);
	AddVar(pawnBase, "FallingScreamMaxSpeed", BuiltinFloat64);
	PClassActor* screamer = Derive("ScreamingPawn", pawnBase);
	AActor* body = Spawn(screamer);
	body->player = &players[0];
	players[0].mo = body;
	*static_cast<double*>(body->ScriptVar(NAME_FallingScreamMinSpeed, nullptr)) = 35;
	*static_cast<double*>(body->ScriptVar(NAME_FallingScreamMaxSpeed, nullptr)) = 40;
	testsupport::DefineSound("*falling");
	for (const auto& [vz, screams] : std::vector<std::pair<double, bool>> { { -34, false }, { -35, true }, { -40, true },
			 { -41, false } })
	{
		heardSounds.clear();
		body->Vel.Z = vz;
		P_CheckEnvironment(&players[0]);
		EXPECT_EQ(heardSounds.size(), screams ? 1u : 0u) << vz;
	}
	body->waterlevel = 1;
	heardSounds.clear();
	body->Vel.Z = -36;
	P_CheckEnvironment(&players[0]);
	EXPECT_TRUE(heardSounds.empty()) << "no scream under water";
	players[0].mo = pawn;
}

}
