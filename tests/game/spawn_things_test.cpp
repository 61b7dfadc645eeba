// Map things after spawning: user variables written into script fields of
// the actor's class, and teleport destinations of Doom-format maps numbered
// so that untagged teleport lines find them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "game/flow/level_setup.h"
#include "world/world_state.h"
#include "world/player.h"
#include "support/gl_node_support.h"
#include "support/map_load_support.h"
#include "scripting/frontend/actor_world.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "utility/printf.h"

using namespace testsupport;
using namespace maptest;

namespace
{

class SpawnedThings : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		savedLevel = ::Level;
		::Level = &level;
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		::Level = savedLevel;
		ActorWorld::TearDown();
	}

	AActor* Spawn(PClassActor* cls, double x, double y)
	{
		auto* thing = static_cast<AActor*>(cls->CreateNew());
		thing->Level = &level;
		thing->pos.X = x;
		thing->pos.Y = y;
		level.Thinkers.Link(thing, 100);
		return thing;
	}

	gltest::CacheHome home;
	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
};

}

TEST_F(SpawnedThings, UserVariablesAreWrittenOnlyIntoWritableScriptFields)
{
	PClassActor* cls = Derive("UserThing");
	AddVar(cls, "user_count", BuiltinInt32);
	AddVar(cls, "user_speed", BuiltinFloat64);
	AddVar(cls, "user_name", BuiltinString);
	AddVar(cls, "user_flag", BuiltinBool);
	PField* secret = cls->AddField(FName("user_secret"), BuiltinInt32, VARF_Private);
	ASSERT_NE(secret, nullptr);
	BuiltinInt32->SetDefaultValue(cls->DefaultsBlock, unsigned(secret->Offset), &cls->SpecialInitList);
	AActor* thing = Spawn(cls, 0, 0);

	MapLoader loader(&level);
	auto entry = [](const char* key, int i, double f, const char* s) {
		FUDMFKeyValue value;
		value.Key = FName(key);
		value.IntVal = i;
		value.FloatVal = f;
		value.StringVal = s;
		return value;
	};
	loader.MapThingsUserData.Push(entry("user_count", 7, 7.5, "7"));
	loader.MapThingsUserData.Push(entry("user_speed", 2, 2.25, "2"));
	loader.MapThingsUserData.Push(entry("user_name", 0, 0, "Bob"));
	loader.MapThingsUserData.Push(entry("user_flag", 1, 1, "1"));
	loader.MapThingsUserData.Push(entry("user_secret", 9, 9, "9"));
	loader.MapThingsUserData.Push(entry("user_missing", 9, 9, "9"));
	loader.MapThingsUserData.Push(entry("Health", 9, 9, "9"));
	loader.MapThingsUserData.Push(FUDMFKeyValue());
	// The next thing's run is not read.
	loader.MapThingsUserData.Push(entry("user_count", 99, 99, "99"));

	developer = 2;
	const int savedDeveloper = DeveloperLevel;
	DeveloperLevel = 2;
	PrintCapture capture;
	loader.SetMapThingUserData(thing, 0);
	loader.SetMapThingUserData(nullptr, 0);
	DeveloperLevel = savedDeveloper;

	auto at = [thing](PField* field) { return reinterpret_cast<uint8_t*>(thing) + field->Offset; };
	auto field = [cls](const char* name) { return dynamic_cast<PField*>(cls->FindSymbol(FName(name), true)); };
	EXPECT_EQ(*reinterpret_cast<int*>(at(field("user_count"))), 7);
	EXPECT_EQ(*reinterpret_cast<double*>(at(field("user_speed"))), 2.25);
	EXPECT_STREQ(reinterpret_cast<FString*>(at(field("user_name")))->GetChars(), "Bob");
	EXPECT_EQ(*reinterpret_cast<bool*>(at(field("user_flag"))), true);
	EXPECT_EQ(*reinterpret_cast<int*>(at(secret)), 0);
	EXPECT_EQ(capture.Text(), "user_secret is not a writable user variable in class UserThing\n"
							  "user_missing is not a writable user variable in class UserThing\n"
							  "Health is not a writable user variable in class UserThing\n");
}

TEST_F(SpawnedThings, TeleportDestinationsInUntaggedSectorsGetThingIdOne)
{
	PClassActor* destination = Derive("TeleportDest");
	for (int16_t tag : { 0, 5 })
	{
		SCOPED_TRACE(tag);
		TempDir dir;
		MapBuilder map;
		MapSectorDef sector;
		sector.tag = tag;
		map.room(0, 0, 256, 256, sector);
		MountWad(dir, map.wad("MAP01"));
		level.MapName = "MAP01";
		P_SetupLevel(&level, 0, true);
		ASSERT_EQ(level.lines.Size(), 4u);
		const int specials[4][3] = { { 70, 0, 0 }, { 39, 0, 0 }, { 71, 3, 0 }, { 70, 0, 4 } };
		for (int i = 0; i < 4; i++)
		{
			level.lines[unsigned(i)].special = specials[i][0];
			level.lines[unsigned(i)].args[0] = specials[i][1];
			level.lines[unsigned(i)].args[1] = specials[i][2];
		}
		AActor* thing = Spawn(destination, 128, 128);
		MapLoader loader(&level);
		loader.TranslateTeleportThings();
		if (tag == 0)
		{
			EXPECT_EQ(thing->tid, 1);
			EXPECT_EQ(level.lines[0].args[0], 1);
			EXPECT_EQ(level.lines[1].args[0], 1);
			EXPECT_EQ(level.lines[2].args[0], 1);
			EXPECT_EQ(level.lines[3].args[0], 0) << "argument 1 names a destination tag";
		}
		else
		{
			EXPECT_EQ(thing->tid, 0);
			EXPECT_EQ(level.lines[0].args[0], 0);
			EXPECT_EQ(level.lines[1].args[0], 0);
			EXPECT_EQ(level.lines[2].args[0], 3);
		}
	}
}

namespace
{
PClassActor* MonsterClass = nullptr;
AActor* Monsters[2] = {};
}

TEST_F(SpawnedThings, EndSectorMonstersLeaveTheTotalsWhenTheOptionAsks)
{
	MonsterClass = Derive("EndMonster");
	TempDir dir;
	MapBuilder map;
	map.chain(2);
	MountWad(dir, map.wad("MAP01"));
	level.MapName = "MAP01";
	P_SetupLevel(&level, 0, true);
	// Monsters standing in the loaded map: one in a damaging exit sector, one
	// in an ordinary sector.
	level.sectors[0].damageamount = 20;
	level.sectors[0].Flags |= 0x100 | 0x200;
	for (int i = 0; i < 2; i++)
	{
		Monsters[i] = Spawn(MonsterClass, 64 + 128 * i, 64);
		Monsters[i]->flags |= MF_COUNTKILL;
		Monsters[i]->health = 100;
		level.total_monsters++;
	}
	P_UncountEndSectorMonsters(&level);
	EXPECT_EQ(level.total_monsters, 1);
	EXPECT_FALSE(Monsters[0]->flags & MF_COUNTKILL);
	EXPECT_TRUE(Monsters[1]->flags & MF_COUNTKILL);
}

TEST_F(SpawnedThings, DeathmatchStartsRespawnEveryUnfriendlyPawn)
{
	MonsterClass = Derive("PlayerPawnStandIn");
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 256, 256);
	MountWad(dir, map.wad("MAP01"));
	level.MapName = "MAP01";
	P_SetupLevel(&level, 0, false);
	FPlayerStart spot;
	spot.pos.X = 128;
	spot.pos.Y = 160;
	spot.angle = 45;
	spot.type = 11;
	level.deathmatchstarts.Push(spot);
	for (int i = 0; i < 2; i++)
	{
		AActor* pawn = Spawn(MonsterClass, 64, 64);
		if (i == 1) pawn->flags |= MF_FRIENDLY;
		players[i].mo = pawn;
		pawn->player = &players[i];
		players[i].cls = MonsterClass;
		Monsters[i] = pawn;
	}
	playeringame[0] = playeringame[1] = true;
	P_RespawnAtDeathmatchStarts(&level);
	const AActor* respawned = players[0].mo;
	ASSERT_NE(respawned, nullptr);
	EXPECT_NE(respawned, Monsters[0]) << "the unfriendly player has a new pawn";
	EXPECT_EQ(respawned->player, &players[0]);
	EXPECT_EQ(respawned->pos.X, 128);
	EXPECT_EQ(respawned->pos.Y, 160);
	EXPECT_EQ(respawned->Angles.Yaw.Degrees(), 45);
	EXPECT_EQ(players[1].mo, Monsters[1]) << "the friendly one keeps its pawn";
	EXPECT_TRUE(Monsters[0]->Flags & FlagDestroyed);
	EXPECT_FALSE(Monsters[1]->Flags & FlagDestroyed);
	playeringame[0] = playeringame[1] = false;
	for (int i = 0; i < 2; i++)
	{
		players[i].mo = nullptr;
		players[i].cls = nullptr;
	}
}
