// A bot's decisions in rooms built for the case: dodging, fighting,
// fetching items, aiming, firing and walking, as the tic command shows them.

#include <gtest/gtest.h>

#include <cmath>

#include "level/level_locals.h"
#include "movement_actors.h"
#include "scripting/vm/types.h"
#include "simulation/movement/bots/bot_weapons.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/position_check.h"
#include "world/player.h"
#include "world/tic_command.h"
#include "utility/render_style.h"
#include "world/world_state.h"
#include "console/cvar_definitions.h"

namespace
{

using movementtest::LevelBuilder;

class BotThinking : public movementtest::MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		// Fields first: classes derived later take them over.
		inventoryClass = Derive("Inventory");
		AddVar(inventoryClass, "Amount", BuiltinInt32);
		AddVar(inventoryClass, "MaxAmount", BuiltinInt32);
		weaponClass = Derive("Weapon", inventoryClass);
		for (const char* field : { "Ammo1", "Ammo2" }) AddVar(weaponClass, field, NewPointer(actor));
		shotgunClass = Derive("Shotgun2", weaponClass);
		ammoClass = Derive("Ammo", inventoryClass);
		shellClass = Derive("Shell", ammoClass);
		shellBoxClass = Derive("ShellBox", shellClass);
		healthClass = Derive("Health", inventoryClass);
		medikitClass = Derive("Medikit", healthClass);
		BotWeaponInfo.Insert(FName("Shotgun2"), FBotWeaponInfo { 384, 0, nullptr });
		ticdup = 1;
		gametic = 0;
	}

	void TearDown() override
	{
		BotWeaponInfo.Clear();
		bglobal.Body1 = bglobal.Body2 = bglobal.RoamCursor = nullptr;
		for (bool& inGame : playeringame) inGame = false;
		deathmatch = 0;
		dmflags = 0;
		MoverTest::TearDown();
	}

	// Placed, linked and plainly drawn: an undrawn actor is seen only by
	// chance.
	AActor* Spot(LevelBuilder& map, double x, double y, double radius = 16)
	{
		AActor* actor = Put(map, x, y, radius);
		actor->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		actor->Alpha = 1;
		return actor;
	}

	// One room, floor 0, ceiling 256, 4096 square.
	void Room(LevelBuilder& map)
	{
		map.AddSector(0, 256);
		map.Box(-2048, -2048, 2048, 2048, 0);
		map.Finish();
	}

	DBot* MakeBot(LevelBuilder& map, double x, double y, double yaw = 0)
	{
		AActor* pawn = Spot(map, x, y);
		pawn->flags |= MF_SOLID | MF_SHOOTABLE | MF_DROPOFF | MF_PICKUP;
		pawn->health = 100;
		pawn->Angles.Yaw = DAngle::fromDeg(yaw);
		pawn->player = &players[0];
		players[0].mo = pawn;
		players[0].health = 100;
		playeringame[0] = true;
		DBot* bot = Create<DBot>();
		bot->Clear();
		bot->Level = &map.level;
		bot->player = &players[0];
		players[0].Bot = bot;
		bot->old[0] = x - 10;
		bot->old[1] = y;
		return bot;
	}

	AActor* Monster(LevelBuilder& map, double x, double y)
	{
		AActor* monster = Spot(map, x, y);
		monster->flags |= MF_SOLID | MF_SHOOTABLE;
		monster->flags3 |= MF3_ISMONSTER;
		monster->health = 60;
		return monster;
	}

	AActor* Item(LevelBuilder& map, PClassActor* cls, double x, double y, int amount = 0, int maxAmount = 0)
	{
		auto* item = static_cast<AActor*>(cls->CreateNew());
		item->Level = &map.level;
		item->pos = TVector3<double>(x, y, 0);
		item->radius = 16;
		item->Height = 16;
		item->renderradius = -1;
		item->flags = MF_SPECIAL;
		item->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		item->Alpha = 1;
		item->LinkToWorld(nullptr);
		*static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) = amount;
		*static_cast<int*>(item->ScriptVar(FName("MaxAmount"), nullptr)) = maxAmount;
		return item;
	}

	AActor* GiveShotgun(LevelBuilder& map)
	{
		AActor* gun = Item(map, shotgunClass, 0, 0);
		gun->flags = 0;
		gun->UnlinkFromWorld(nullptr);
		players[0].ReadyWeapon = gun;
		players[0].mo->Inv = gun;
		return gun;
	}

	PClassActor* inventoryClass = nullptr;
	PClassActor* weaponClass = nullptr;
	PClassActor* shotgunClass = nullptr;
	PClassActor* ammoClass = nullptr;
	PClassActor* shellClass = nullptr;
	PClassActor* shellBoxClass = nullptr;
	PClassActor* healthClass = nullptr;
	PClassActor* medikitClass = nullptr;
};

TEST_F(BotThinking, DodgesAMissileSideways)
{
	LevelBuilder map;
	Room(map);
	DBot* bot = MakeBot(map, 0, 0);
	AActor* rocket = Spot(map, 300, 10, 8);
	rocket->flags |= MF_MISSILE;
	rocket->Vel = TVector3<double>(-10, -0.5, 0);
	bot->missile = rocket;
	bot->sleft = true;
	bot->strafe = 3;
	ticcmd_t cmd;
	bot->ThinkForMove(&cmd);
	EXPECT_EQ(cmd.ucmd.sidemove, -10240);
	EXPECT_EQ(cmd.ucmd.forwardmove, -12800);
	EXPECT_TRUE(bot->sleft);

	// Standing still with the strafe timer run out: the other way, once.
	bot->strafe = 0;
	bot->old[0] = 0;
	bot->old[1] = 0;
	cmd = ticcmd_t();
	bot->ThinkForMove(&cmd);
	EXPECT_FALSE(bot->sleft);
	EXPECT_EQ(bot->strafe, 5);
	EXPECT_EQ(cmd.ucmd.sidemove, -10240);

	// A missile flying straight along an axis is let go.
	rocket->Vel = TVector3<double>(-10, 0, 0);
	cmd = ticcmd_t();
	bot->ThinkForMove(&cmd);
	EXPECT_EQ(bot->missile.Get(), nullptr);
	EXPECT_TRUE(bot->sleft);
	EXPECT_EQ(cmd.ucmd.forwardmove, 0);
}

TEST_F(BotThinking, DeadBotPressesUseOnceRespawnRunsOut)
{
	LevelBuilder map;
	Room(map);
	DBot* bot = MakeBot(map, 0, 0);
	players[0].mo->health = 0;
	bot->respawn = 2;
	std::vector<uint32_t> buttons;
	for (int tic = 0; tic < 4; tic++)
	{
		gametic = tic;
		bot->Think();
		const ticcmd_t& cmd = netcmds[0][(tic + 1) % BACKUPTICS];
		buttons.push_back(cmd.ucmd.buttons);
		EXPECT_EQ(cmd.ucmd.forwardmove, 0);
		EXPECT_EQ(cmd.ucmd.sidemove, 0);
		EXPECT_EQ(cmd.ucmd.yaw, 0);
	}
	EXPECT_EQ(buttons, (std::vector<uint32_t> { 0, 0, 2, 2 }));
}

// With a weapon to keep 384 units from its enemy, the bot backs off when
// nearer and closes in when further.
TEST_F(BotThinking, FightKeepsTheWeaponsDistance)
{
	for (double distance : { 300.0, 500.0 })
	{
		SCOPED_TRACE(distance);
		LevelBuilder map;
		Room(map);
		DBot* bot = MakeBot(map, 0, 0);
		GiveShotgun(map);
		AActor* monster = Monster(map, distance, 0);
		bot->enemy = monster;
		bot->strafe = 3;
		bot->sleft = false;
		ticcmd_t cmd;
		bot->ThinkForMove(&cmd);
		EXPECT_EQ(cmd.ucmd.forwardmove, distance < 384 ? -6400 : 6400);
		EXPECT_EQ(cmd.ucmd.sidemove, 6144);
		EXPECT_EQ(bot->angle, 0);
		EXPECT_EQ(bot->fight, 0);
		// The first shot waits for the reaction time.
		EXPECT_FALSE(bot->firstshot);
		EXPECT_EQ(cmd.ucmd.buttons & BotButtonAttack, 0u);
		TearDown();
		SetUp();
	}
}

// Hurt below its threshold, a bot goes for a health item in reach rather
// than fight, while the item is near enough.
TEST_F(BotThinking, HealthItemBeatsTheFightWhenNear)
{
	for (double distance : { 400.0, 600.0 })
	{
		SCOPED_TRACE(distance);
		deathmatch = 1;
		LevelBuilder map;
		Room(map);
		DBot* bot = MakeBot(map, 0, 0);
		GiveShotgun(map);
		players[0].mo->health = 40;
		bot->skill.isp = 50;
		bot->enemy = Monster(map, 300, 0);
		AActor* medikit = Item(map, medikitClass, 0, distance);
		bot->dest = medikit;
		bot->roam = 100;
		bot->strafe = 3;
		ticcmd_t cmd;
		bot->ThinkForMove(&cmd);
		if (distance < 534)
		{
			EXPECT_EQ(bot->dest.Get(), medikit);
			EXPECT_NEAR(bot->angle, 90, 1e-9);
			EXPECT_EQ(cmd.ucmd.sidemove, 0);
		}
		else
		{
			EXPECT_EQ(bot->dest.Get(), nullptr);
			EXPECT_EQ(cmd.ucmd.sidemove, 6144);
		}
		TearDown();
		SetUp();
	}
}

TEST_F(BotThinking, ItemsWorthFetching)
{
	LevelBuilder map;
	Room(map);
	DBot* bot = MakeBot(map, 0, 0);
	AActor* gun = GiveShotgun(map);
	AActor* shells = Item(map, shellClass, 0, 0, 50, 50);
	shells->flags = 0;
	shells->UnlinkFromWorld(nullptr);
	gun->Inv = shells;
	*static_cast<AActor**>(gun->ScriptVar(FName("Ammo1"), nullptr)) = shells;

	struct Case
	{
		const char* what;
		PClassActor* cls;
		int match;   // deathmatch
		int shellCount;
		bool wanted;
	} cases[] = {
		{ "held weapon, full ammo", shotgunClass, 1, 50, false },
		{ "held weapon, ammo missing", shotgunClass, 1, 10, true },
		{ "held weapon in cooperative play", shotgunClass, 0, 10, false },
		{ "ammo of a full kind", shellBoxClass, 0, 50, false },
		{ "ammo of a kind with room", shellBoxClass, 0, 10, true },
		{ "health when hurt", medikitClass, 0, 50, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		deathmatch = c.match;
		*static_cast<int*>(shells->ScriptVar(FName("Amount"), nullptr)) = c.shellCount;
		players[0].mo->health = c.cls == medikitClass ? 50 : 100;
		bot->dest = nullptr;
		bot->prev = nullptr;
		bot->roam = 0;
		AActor* item = Item(map, c.cls, 200, 0, 0, 100);
		bot->WhatToGet(item);
		EXPECT_EQ(bot->dest.Get() == item, c.wanted);
		EXPECT_EQ(bot->roam, c.wanted ? 140 : 0);
		// Once an item is the target, no other item replaces it.
		if (c.wanted)
		{
			AActor* other = Item(map, c.cls, 300, 0, 0, 100);
			bot->WhatToGet(other);
			EXPECT_EQ(bot->dest.Get(), item);
		}
	}
}

// A bot turns toward its enemy by one step a tic (a third of the way, at
// most 15 degrees), and the turn arrives as a player's does: through the
// command, which the pawn's think applies the next tic.
TEST_F(BotThinking, TurnsOneStepATicThroughTheCommand)
{
	LevelBuilder map;
	Room(map);
	DBot* bot = MakeBot(map, 0, 0, 0);
	bot->enemy = Monster(map, 0, 300);
	AActor* pawn = players[0].mo;
	const double steps[] = { 15, 30, 45 };
	for (int tic = 0; tic < 3; tic++)
	{
		gametic = tic;
		const double before = pawn->Angles.Yaw.Degrees();
		bot->Think();
		EXPECT_EQ(pawn->Angles.Yaw.Degrees(), before) << "the bot itself does not turn it";
		const ticcmd_t& cmd = netcmds[0][(tic + 1) % BACKUPTICS];
		pawn->Angles.Yaw = DAngle::fromDeg(pawn->Angles.Yaw.Degrees() + cmd.ucmd.yaw * (360.0 / 65536));
		EXPECT_NEAR(pawn->Angles.Yaw.Degrees(), steps[tic], 0.02) << tic;
	}
}

TEST_F(BotThinking, LineOfSightCone)
{
	LevelBuilder map;
	Room(map);
	DBot* bot = MakeBot(map, 0, 0, 0);
	AActor* ahead = Spot(map, 300, 100);
	AActor* behind = Spot(map, -300, 0);
	EXPECT_TRUE(bot->Check_LOS(behind, 360));
	EXPECT_FALSE(bot->Check_LOS(ahead, 0));
	EXPECT_TRUE(bot->Check_LOS(ahead, 60));
	EXPECT_FALSE(bot->Check_LOS(ahead, 30));
	EXPECT_FALSE(bot->Check_LOS(behind, 359));
}

// Too close to its enemy for a rocket, the bot does not fire one.
TEST_F(BotThinking, RocketTooCloseIsNotFired)
{
	LevelBuilder map;
	Room(map);
	PClassActor* rocketClass = Derive("Rocket");
	Defaults(rocketClass)->Speed = 20;
	PClassActor* launcher = Derive("Launcher2", weaponClass);
	BotWeaponInfo.Insert(FName("Launcher2"), FBotWeaponInfo { 512, BOT_EXPLOSIVE, rocketClass });
	Derive("CajunBodyNode");
	DBot* bot = MakeBot(map, 0, 0);
	AActor* gun = Item(map, launcher, 0, 0);
	gun->flags = 0;
	players[0].ReadyWeapon = gun;
	AActor* monster = Monster(map, 100, 0);
	ticcmd_t cmd;
	EXPECT_EQ(bot->FireRox(monster, &cmd), 0);
	ASSERT_NE(bglobal.Body2, nullptr);
	EXPECT_EQ(bglobal.Body2->pos.X, 0);
	EXPECT_EQ(bglobal.Body2->pos.Z, 28);
}

// Without the marker or test-shot classes, or with a speed of 0, nothing is
// judged safe and nothing loops.
TEST_F(BotThinking, MissingAimHelpersAreNotSafe)
{
	LevelBuilder map;
	Room(map);
	DBot* bot = MakeBot(map, 0, 0);
	AActor* monster = Monster(map, 600, 150);
	ticcmd_t cmd;
	EXPECT_EQ(bot->FireRox(monster, &cmd), 0);
	EXPECT_EQ(bglobal.FakeFire(players[0].mo, monster, &cmd), 0);

	PClassActor* trace = Derive("CajunTrace");
	Defaults(trace)->Speed = 0;
	EXPECT_EQ(bglobal.FakeFire(players[0].mo, monster, &cmd), 0);
	Defaults(trace)->Speed = 12;
	Defaults(trace)->flags |= MF_MISSILE | MF_NOBLOCKMAP | MF_NOGRAVITY;
	Defaults(trace)->radius = 6;
	Defaults(trace)->Height = 8;
	EXPECT_GE(bglobal.FakeFire(players[0].mo, monster, &cmd), 140);

	Derive("CajunBodyNode");
	PClassActor* rocketClass = Derive("Rocket");
	Defaults(rocketClass)->Speed = 0;
	EXPECT_EQ(bot->FireRox(monster, &cmd), 0);
	Defaults(rocketClass)->Speed = 20;
	EXPECT_NEAR(bot->FireRox(monster, &cmd), 14.036, 0.01);

	// A projectile weapon of speed 0 aims straight at the enemy.
	PClassActor* still = Derive("StillBall");
	PClassActor* thrower = Derive("Thrower", weaponClass);
	BotWeaponInfo.Insert(FName("Thrower"), FBotWeaponInfo { 128, 0, still });
	AActor* gun = Item(map, thrower, 0, 0);
	gun->flags = 0;
	players[0].ReadyWeapon = gun;
	monster->pos.Y = 0;
	monster->Vel = TVector3<double>(0, 30, 0);
	bot->enemy = monster;
	bot->firstshot = false;
	bot->angle = 45;
	bot->Dofire(&cmd);
	EXPECT_EQ(bot->angle, 0);
	EXPECT_NE(cmd.ucmd.buttons & BotButtonAttack, 0u);
}

TEST_F(BotThinking, HitscanAimSweeps)
{
	struct Case
	{
		int aiming;
		double sweep;
	} cases[] = { { 100, 1 }, { 99, 0.3 }, { 10, 27 } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.aiming);
		LevelBuilder map;
		Room(map);
		DBot* bot = MakeBot(map, 0, 0);
		PClassActor* pistol = Derive("Pistol3", weaponClass);
		BotWeaponInfo.Insert(FName("Pistol3"), FBotWeaponInfo { 384, 0, nullptr });
		AActor* gun = Item(map, pistol, 0, 0);
		gun->flags = 0;
		players[0].ReadyWeapon = gun;
		map.Sector(0)->lightlevel = 160;
		bot->enemy = Monster(map, 300, 0);
		bot->skill.aiming = c.aiming;
		bot->firstshot = false;
		bot->increase = true;
		ticcmd_t cmd;
		bot->Dofire(&cmd);
		EXPECT_NEAR(bot->angle, c.sweep, 1e-9);
		EXPECT_NE(cmd.ucmd.buttons & BotButtonAttack, 0u);
		TearDown();
		SetUp();
	}
}

// Two rooms: east of x = 0 at floor 0, west of it at floor westFloor,
// joined by line 0.
struct Ledge
{
	LevelBuilder map;
	explicit Ledge(double westFloor, double westCeiling = 256)
	{
		map.AddSector(0, 256);
		map.AddSector(westFloor, westCeiling);
		map.AddLine(0, -512, 0, 512, 0, 1);
		map.AddLine(512, 512, 512, -512, 0);
		map.AddLine(512, -512, 0, -512, 0);
		map.AddLine(0, 512, 512, 512, 0);
		map.AddLine(-512, -512, -512, 512, 1);
		map.AddLine(0, -512, -512, -512, 1);
		map.AddLine(-512, 512, 0, 512, 1);
		map.SplitAtX(0, 1, 0);
		map.Finish();
	}
};

TEST_F(BotThinking, LedgesAndSteps)
{
	{
		Ledge ledge(40);
		MakeBot(ledge.map, 20, 0);
		ticcmd_t cmd;
		EXPECT_FALSE(bglobal.CleanAhead(players[0].mo, -20, 0, &cmd));
		EXPECT_EQ(cmd.ucmd.buttons, 0u);
		EXPECT_TRUE(bglobal.CleanAhead(players[0].mo, 100, 0, &cmd));
	}
	TearDown();
	SetUp();
	{
		Ledge ledge(30);
		MakeBot(ledge.map, 20, 0);
		ticcmd_t cmd;
		EXPECT_FALSE(bglobal.CleanAhead(players[0].mo, -20, 0, &cmd));
		EXPECT_EQ(cmd.ucmd.buttons, BotButtonJump);
	}
	TearDown();
	SetUp();
	{
		// A drop deeper than the pawn may fall is refused unless it may
		// drop off.
		Ledge ledge(-40);
		MakeBot(ledge.map, 20, 0);
		ticcmd_t cmd;
		players[0].mo->flags &= ~MF_DROPOFF;
		EXPECT_FALSE(bglobal.CleanAhead(players[0].mo, -10, 0, &cmd));
		players[0].mo->flags |= MF_DROPOFF;
		EXPECT_TRUE(bglobal.CleanAhead(players[0].mo, -10, 0, &cmd));
	}
}

TEST_F(BotThinking, LockedDoorIsNotOpened)
{
	Ledge door(0, 0);
	door.map.Line(0)->special = 13; // a locked door raise
	door.map.Line(0)->args[3] = 1;
	door.map.Line(0)->activation = SPAC_Use;
	MakeBot(door.map, 20, 0);
	AActor* pawn = players[0].mo;
	pawn->movedir = 4; // west
	ticcmd_t cmd;
	for (int i = 0; i < 20; i++)
	{
		EXPECT_FALSE(players[0].Bot->Move(&cmd));
		EXPECT_EQ(pawn->movedir, BotDirNone);
		pawn->movedir = 4;
	}
	EXPECT_EQ(cmd.ucmd.buttons, 0u);
	EXPECT_EQ(cmd.ucmd.forwardmove, 0);

	// Without a lock the bot presses use now and then.
	door.map.Line(0)->args[3] = 0;
	int presses = 0;
	for (int i = 0; i < 50; i++)
	{
		cmd = ticcmd_t();
		pawn->movedir = 4;
		presses += players[0].Bot->Move(&cmd);
	}
	EXPECT_GT(presses, 0);
	EXPECT_EQ(cmd.ucmd.buttons & ~BotButtonUse, 0u);
}

TEST_F(BotThinking, ChasesItsDestinationAroundWalls)
{
	LevelBuilder map;
	Room(map);
	DBot* bot = MakeBot(map, 0, 0);
	AActor* target = Spot(map, 600, 400);
	bot->dest = target;
	ticcmd_t cmd;
	bot->NewChaseDir(&cmd);
	EXPECT_EQ(players[0].mo->movedir, 1); // north-east
	EXPECT_EQ(cmd.ucmd.forwardmove, 12800);
	EXPECT_EQ(players[0].mo->movecount & ~60, 0);
	EXPECT_TRUE(bot->Reachable(target));

	// A wall of the room between the bot and a spot beyond it.
	target->pos = TVector3<double>(3000, 0, 0);
	EXPECT_FALSE(bot->Reachable(target));
	EXPECT_FALSE(bot->Reachable(players[0].mo));
}

} // namespace
