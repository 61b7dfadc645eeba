// Player starts and rebirth: the record kept across a new pawn, the start
// choices in cooperative and deathmatch games, the single-player reload or
// restart after a death, and the body queue.

#include "support/actor_fixtures.h"

#include <memory>
#include <vector>

#include "console/game_state.h"
#include "simulation/actors/player_starts.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "world/actor_flag_bits.h"
#include "support/level_builder.h"
#include "support/player_settings.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

namespace
{

int InventoryGifts = 0;
AActor* GiftedWeapon = nullptr;

int GiveDefaultInventoryDouble(VMValue* param, int, VMReturn*, int)
{
	auto* pawn = static_cast<AActor*>(param[0].a);
	InventoryGifts++;
	if (pawn->player != nullptr) pawn->player->PendingWeapon = GiftedWeapon;
	return 0;
}

class PlayerStartsTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		InventoryGifts = 0;
		GiftedWeapon = nullptr;
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		playerPawn = Derive("PlayerPawn");
		Defaults(playerPawn)->radius = 16;
		Defaults(playerPawn)->Height = 56;
		Defaults(playerPawn)->health = 100;
		Defaults(playerPawn)->flags |= MF_SOLID | MF_SHOOTABLE;
		monster = Derive("StartBlocker");
		Defaults(monster)->radius = 20;
		Defaults(monster)->Height = 56;
		Defaults(monster)->health = 60;
		Defaults(monster)->flags |= MF_SOLID | MF_SHOOTABLE;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		pawnHooks = std::make_unique<testsupport::HookRegistry>(playerPawn);
		pawnHooks->Install(playerPawn, "GiveDefaultInventory", GiveDefaultInventoryDouble);
		// The fixtures define no player classes: every player keeps the
		// pawn class, which the pick leaves alone.
		for (player_t& player : players)
		{
			player.cls = playerPawn;
		}
		gamestate = GS_LEVEL;
		multiplayer = false;
		deathmatch = 0;
		dmflags = 0;
		cl_restartondeath = false;
		LastSavegameName = "";
		savename = "";
		gameaction = ga_nothing;
	}

	void TearDown() override
	{
		pawnHooks.reset();
		::Level = &PrimaryLevel;
		multiplayer = false;
		deathmatch = 0;
		dmflags = 0;
		cl_restartondeath = false;
		LastSavegameName = "";
		savename = "";
		gameaction = ga_nothing;
		gamestate = GS_STARTUP;
		ActorFixture::TearDown();
	}

	void AddStart(int player, double x, double y)
	{
		FPlayerStart start;
		start.pos.X = x;
		start.pos.Y = y;
		start.type = int16_t(player + 1);
		start.pnum = player;
		level->AllPlayerStarts.Push(start);
		if (player < MAXPLAYERS) level->playerstarts[player] = start;
	}

	void AddDeathmatchStart(double x, double y)
	{
		FPlayerStart start;
		start.pos.X = x;
		start.pos.Y = y;
		start.type = 11;
		level->deathmatchstarts.Push(start);
	}

	AActor* PawnFor(int playernum, double x, double y)
	{
		AActor* pawn = AActor::StaticSpawn(level, playerPawn, TVector3<double>(x, y, 0), NO_REPLACE);
		pawn->player = &players[playernum];
		players[playernum].mo = pawn;
		playeringame[playernum] = true;
		return pawn;
	}

	// Whether the player's pawn is a new one standing on the start.
	static bool NewPawnOn(int playernum, const AActor* before, const FPlayerStart& start)
	{
		const AActor* pawn = players[playernum].mo;
		return pawn != nullptr && pawn != before && pawn->player == &players[playernum] && pawn->pos.X == start.pos.X
			&& pawn->pos.Y == start.pos.Y;
	}

	AActor* Blocker(double x, double y)
	{
		return AActor::StaticSpawn(level, monster, TVector3<double>(x, y, 0), NO_REPLACE);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	std::unique_ptr<testsupport::HookRegistry> pawnHooks;
	FLevelLocals* level = nullptr;
	PClassActor* playerPawn = nullptr;
	PClassActor* monster = nullptr;
};

TEST_F(PlayerStartsTest, RebornRecordKeepsTheListedFieldsAndStartsTheRestAnew)
{
	AActor* pawn = PawnFor(2, 100, 200);
	pawn->health = 77;
	GiftedWeapon = Spawn();
	player_t& player = players[2];
	player.frags[5] = 3;
	player.fragcount = 4;
	player.killcount = 5;
	player.itemcount = 6;
	player.secretcount = 7;
	player.CurrentPlayerClass = 1;
	player.cls = playerPawn;
	testsupport::SetPlayerName(player, "Kept");
	player.LogText = "$TXT_LOG";
	player.cheats = CF_CHASECAM | CF_GODMODE;
	player.settings_controller = true;
	player.damagecount = 40;
	player.viewz = 99;
	player.extralight = 2;
	player.playerstate = PST_REBORN;

	level->PlayerReborn(2);

	EXPECT_EQ(player.frags[5], 3);
	EXPECT_EQ(player.fragcount, 4);
	EXPECT_EQ(player.killcount, 5);
	EXPECT_EQ(player.itemcount, 6);
	EXPECT_EQ(player.secretcount, 7);
	EXPECT_EQ(player.CurrentPlayerClass, 1);
	EXPECT_EQ(player.cls, playerPawn);
	EXPECT_STREQ(player.userinfo.GetName(), "Kept");
	EXPECT_STREQ(player.LogText.GetChars(), "$TXT_LOG");
	EXPECT_EQ(player.cheats, uint32_t(CF_CHASECAM)) << "only the chase camera survives";
	EXPECT_TRUE(player.settings_controller);
	EXPECT_EQ(player.mo, pawn);
	EXPECT_EQ(player.damagecount, 0);
	EXPECT_EQ(player.viewz, 0);
	EXPECT_EQ(player.extralight, 0);

	EXPECT_EQ(player.health, 77);
	EXPECT_EQ(player.LastSafePos.X, 100);
	EXPECT_EQ(player.LastSafePos.Y, 200);
	EXPECT_EQ(player.oldbuttons, ~0u);
	EXPECT_EQ(player.original_oldbuttons, ~0u);
	EXPECT_TRUE(player.attackdown);
	EXPECT_TRUE(player.usedown);
	EXPECT_EQ(player.playerstate, PST_LIVE);
	EXPECT_EQ(InventoryGifts, 1);
	EXPECT_EQ(player.ReadyWeapon, GiftedWeapon) << "the weapon the inventory made pending is raised";

	// Behind the title nobody plays: the pawn gets no inventory.
	gamestate = GS_TITLELEVEL;
	level->PlayerReborn(2);
	EXPECT_EQ(InventoryGifts, 1);
	EXPECT_EQ(player.ReadyWeapon, nullptr);
}

TEST_F(PlayerStartsTest, SinglePlayerDeathReloadsTheLastSaveOrRestartsTheMap)
{
	testsupport::TempDir dir;
	const std::string save = dir.write("last.zds", std::vector<uint8_t> { 1, 2, 3 }).string();
	level->MapName = "NOSUCHMAP";
	AActor* dead = PawnFor(0, 0, 0);
	players[0].playerstate = PST_REBORN;

	LastSavegameName = save.c_str();
	level->DoReborn(0, false);
	EXPECT_EQ(gameaction, ga_autoloadgame);
	EXPECT_STREQ(savename.GetChars(), save.c_str());
	EXPECT_EQ(players[0].mo, dead) << "the reload spawns no pawn";
	EXPECT_EQ(dead->player, &players[0]);
	EXPECT_EQ(players[0].playerstate, PST_REBORN);

	// Restarting the map goes through the new-game start, which here finds
	// no map of that name: its error shows which map it was asked for.
	gameaction = ga_nothing;
	savename = "";
	cl_restartondeath = true;
	try
	{
		level->DoReborn(0, false);
		FAIL() << "the restart did not start a new game";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Could not find map NOSUCHMAP\n");
	}
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_STREQ(LastSavegameName.GetChars(), "") << "the last save is forgotten";

	// A last save that is gone restarts as well.
	cl_restartondeath = false;
	LastSavegameName = (dir.path() / "gone.zds").string().c_str();
	EXPECT_THROW(level->DoReborn(0, false), CRecoverableError);
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_STREQ(LastSavegameName.GetChars(), "");
}

TEST_F(PlayerStartsTest, CooperativeRespawnAvoidsAnOccupiedOwnStartAndQueuesTheBody)
{
	multiplayer = true;
	AddStart(0, -512, 0);
	AddStart(1, 0, 0);
	AddStart(2, 512, 0);
	AActor* old = PawnFor(0, 300, 300);
	old->health = 0;
	Blocker(-512, 0);
	players[0].playerstate = PST_REBORN;

	testsupport::DrawRecorder draws({ "PlayerSpawn" });
	level->DoReborn(0, false);

	// The fitting starts in map order are players 2's and 3's: one draw
	// picks among the two.
	const std::vector<uint32_t> values = draws.Draws("PlayerSpawn");
	ASSERT_EQ(values.size(), 1u);
	EXPECT_TRUE(NewPawnOn(0, old, level->playerstarts[values[0] % 2 == 0 ? 1 : 2]))
		<< "the occupied own start is passed over";
	EXPECT_EQ(level->bodyque[0], old);
	EXPECT_EQ(old->player, nullptr) << "the corpse no longer belongs to the player";
	EXPECT_NE(players[0].mo, old);
	EXPECT_EQ(players[0].playerstate, PST_LIVE);

	// The own start, once free, is used.
	AActor* second = players[0].mo;
	second->health = 0;
	players[0].playerstate = PST_REBORN;
	level->DoReborn(0, true);
	ASSERT_NE(players[0].mo, nullptr);
	EXPECT_NE(players[0].mo, second) << "a forced rebirth spawns a new pawn";
	EXPECT_EQ(level->bodyqueslot, 2);
	EXPECT_NE(players[0].mo->pos.X, -512) << "the blocker still stands there";
}

TEST_F(PlayerStartsTest, PickPlayerStartChoices)
{
	EXPECT_EQ(level->PickPlayerStart(0, 0), nullptr) << "a map without starts";
	AddStart(0, -512, 0);
	AddStart(1, 0, 0);
	AddStart(4, 512, 0);
	EXPECT_EQ(level->PickPlayerStart(0, 0), &level->playerstarts[0]);
	EXPECT_EQ(level->PickPlayerStart(0, PPS_NOBLOCKINGCHECK), &level->playerstarts[0]);

	// Player 3 has no start of its own: any start, drawn by "PlayerSpawn".
	testsupport::DrawRecorder draws({ "PlayerSpawn" });
	FPlayerStart* picked = level->PickPlayerStart(3, 0);
	std::vector<uint32_t> values = draws.Draws("PlayerSpawn");
	ASSERT_EQ(values.size(), 1u);
	EXPECT_EQ(picked, &level->AllPlayerStarts[values[0] % 3]);

	// Random starts on the map ignore the own start; a blocked start is only
	// taken when nothing is checked.
	level->flags2 |= 0x1;
	PawnFor(0, 900, 900);
	Blocker(0, 0);
	Blocker(512, 0);
	draws.Start();
	EXPECT_EQ(level->PickPlayerStart(0, 0), &level->AllPlayerStarts[0]);
	draws.Start();
	picked = level->PickPlayerStart(0, PPS_NOBLOCKINGCHECK);
	values = draws.Draws("PlayerSpawn");
	ASSERT_EQ(values.size(), 1u);
	EXPECT_EQ(picked, &level->AllPlayerStarts[values[0] % 3]);
}

TEST_F(PlayerStartsTest, CheckSpotWithAndWithoutAPawn)
{
	AddStart(0, 0, 0);
	FPlayerStart none;
	EXPECT_FALSE(level->CheckSpot(0, &none)) << "type 0 never fits";

	// Without a pawn only a lower-numbered player's pawn on the very spot
	// blocks it.
	PawnFor(0, 0, 0);
	AActor* own = players[0].mo;
	players[0].mo = nullptr;
	players[3].mo = own;
	EXPECT_TRUE(level->CheckSpot(1, &level->playerstarts[0]));
	EXPECT_FALSE(level->CheckSpot(5, &level->playerstarts[0]));
	players[3].mo = nullptr;
	own->Destroy();

	// With a pawn: its fit decides, and its height and SOLID are put back
	// (SOLID cleared whatever it was).
	AActor* pawn = PawnFor(1, 600, 600);
	pawn->pos.Z = 40;
	EXPECT_TRUE(level->CheckSpot(1, &level->playerstarts[0]));
	EXPECT_EQ(pawn->pos.Z, 40);
	EXPECT_FALSE(pawn->flags & MF_SOLID);
	Blocker(10, 0);
	EXPECT_FALSE(level->CheckSpot(1, &level->playerstarts[0]));
}

TEST_F(PlayerStartsTest, DeathmatchSpotsFarthestRandomAndNone)
{
	multiplayer = true;
	deathmatch = 1;
	playeringame[0] = true;
	try
	{
		level->DeathMatchSpawnPlayer(0);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "No deathmatch starts");
	}

	AddDeathmatchStart(-800, 0);
	AddDeathmatchStart(0, 0);
	AddDeathmatchStart(800, 0);
	AActor* opponent = PawnFor(1, -700, 0);
	dmflags = 0x80;
	testsupport::DrawRecorder draws({ "DMSpawn" });
	level->DeathMatchSpawnPlayer(0);
	EXPECT_TRUE(NewPawnOn(0, nullptr, level->deathmatchstarts[2])) << "farthest from the living opponent";
	EXPECT_TRUE(draws.Draws("DMSpawn").empty());

	// With every player dead the random choice draws from "DMSpawn".
	opponent->health = 0;
	AActor* first = players[0].mo;
	first->health = 0;
	draws.Start();
	level->DeathMatchSpawnPlayer(0);
	const std::vector<uint32_t> values = draws.Draws("DMSpawn");
	ASSERT_FALSE(values.empty());
	EXPECT_TRUE(NewPawnOn(0, first, level->deathmatchstarts[(values.back() & 255) % 3]));

	// Deathmatch rebirth goes to the deathmatch starts.
	AActor* second = players[0].mo;
	players[0].playerstate = PST_REBORN;
	level->DoReborn(0, true);
	bool onDeathmatchStart = false;
	for (const FPlayerStart& start : level->deathmatchstarts)
	{
		onDeathmatchStart = onDeathmatchStart || NewPawnOn(0, second, start);
	}
	EXPECT_TRUE(onDeathmatchStart);
	EXPECT_EQ(players[0].playerstate, PST_LIVE);
}

TEST_F(PlayerStartsTest, BodyQueueKeepsThirtyTwoAndDestroysOnlyTheLastSlotsOldBody)
{
	std::vector<AActor*> bodies;
	for (int i = 0; i < 64; i++)
	{
		bodies.push_back(Spawn(playerPawn));
	}
	for (int i = 0; i < 33; i++)
	{
		level->QueueBody(bodies[unsigned(i)]);
	}
	EXPECT_EQ(level->bodyque[0], bodies[32]);
	EXPECT_EQ(level->bodyqueslot, 1);
	EXPECT_FALSE(bodies[0]->Flags & FlagDestroyed) << "the first corpse stays in the level";
	for (int i = 33; i < 63; i++)
	{
		level->QueueBody(bodies[unsigned(i)]);
	}
	EXPECT_FALSE(bodies[31]->Flags & FlagDestroyed);
	level->QueueBody(bodies[63]);
	EXPECT_TRUE(bodies[31]->Flags & FlagDestroyed) << "slot 31's old body goes when the slot is reused";
	EXPECT_EQ(level->bodyque[31], bodies[63]);
}

TEST_F(PlayerStartsTest, BodyQueueScalesSkinnedCorpsesOnly)
{
	PlayerSkins.Resize(2);
	PlayerSkins[1].Scale.X = 2;
	PlayerSkins[1].Scale.Y = 0.5;
	Defaults(playerPawn)->Scale = { 1, 1 };
	struct Case
	{
		int skin;
		bool noskin;
		double scaleX, scaleY;
	};
	const Case cases[] = {
		{ 1, false, 2, 0.5 },
		{ 0, false, 1, 1 },
		{ 1, true, 1, 1 },
		// A skin number from a peer past the loaded skins.
		{ 9, false, 1, 1 },
	};
	for (const Case& entry : cases)
	{
		AActor* body = PawnFor(0, 0, 0);
		body->Scale = { 1, 1 };
		testsupport::SetPlayerSkin(players[0], entry.skin);
		if (entry.noskin) body->flags4 |= MF4_NOSKIN;
		level->QueueBody(body);
		EXPECT_EQ(body->Scale.X, entry.scaleX) << entry.skin << " " << entry.noskin;
		EXPECT_EQ(body->Scale.Y, entry.scaleY) << entry.skin << " " << entry.noskin;
	}
}

}
