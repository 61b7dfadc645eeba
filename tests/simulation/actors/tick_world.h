#pragma once
// Actors ticking in a LevelBuilder level: a "Walker" class with a looping
// state, spawned on the floor, the level as the current one, and the damage
// the actors take recorded by their "DamageMobj".

#include "support/actor_fixtures.h"

#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "level/terrain.h"
#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/interactions.h"
#include "support/movement_arena.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

namespace ticktest
{

struct DamageRecord
{
	AActor* target;
	AActor* source;
	int damage;
	FName type;
};
inline std::vector<DamageRecord> DamageLog;

// The actors' "DamageMobj": the hit is logged and dealt in full, health
// untouched.
inline int LogDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	DamageLog.push_back({ hit.target, hit.source, hit.damage, hit.type });
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

class TickWorld : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		SkillList.Push(FSkillInfo());
		skill = 0;
		hooks->Install(actor, "DamageMobj", LogDamage);
		walker = Derive("Walker");
		AActor* defaults = Defaults(walker);
		testsupport::SetWalkerDefaults(defaults, loop);
		DamageLog.clear();
		Terrains.Clear();
		::Splashes.Clear();
		FlatTerrainTable.Clear();
		DefaultTerrain = 0;
	}

	void TearDown() override
	{
		Terrains.Clear();
		::Splashes.Clear();
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	// The map is made by the case; Use makes it current. Earlier maps of
	// the case stay alive with their actors until the case ends.
	testsupport::LevelBuilder& NewMap()
	{
		maps.push_back(std::make_unique<testsupport::LevelBuilder>());
		map = maps.back().get();
		return *map;
	}

	// Sector 0 west of x = 0 (ceiling 256) and sector 1 east of it (ceiling
	// eastCeiling), 2048 units square, joined by the two-sided line 0 whose
	// back is sector 1. Lines may be added before the map is finished.
	testsupport::LevelBuilder& TwoRooms(double eastCeiling = 256)
	{
		auto& m = NewMap();
		m.AddSector(0, 256);
		m.AddSector(0, eastCeiling);
		m.AddLine(0, 1024, 0, -1024, 0, 1);
		m.AddLine(-1024, 1024, 0, 1024, 0);
		m.AddLine(0, -1024, -1024, -1024, 0);
		m.AddLine(-1024, -1024, -1024, 1024, 0);
		m.AddLine(0, 1024, 1024, 1024, 1);
		m.AddLine(1024, 1024, 1024, -1024, 1);
		m.AddLine(1024, -1024, 0, -1024, 1);
		m.SplitAtX(0, 0, 1);
		return m;
	}

	void Use()
	{
		level = &map->level;
		::Level = level;
	}

	AActor* SpawnAt(double x, double y, double z = Z_ON_FLOOR, PClassActor* cls = nullptr)
	{
		return AActor::StaticSpawn(level, cls != nullptr ? cls : walker, TVector3<double>(x, y, z), NO_REPLACE);
	}

	int Count(PClassActor* cls)
	{
		int count = 0;
		TThinkerIterator<AActor> it(level);
		while (AActor* mo = it.Next())
		{
			if (mo->GetClass() == cls) count++;
		}
		return count;
	}

	std::vector<std::unique_ptr<testsupport::LevelBuilder>> maps;
	testsupport::LevelBuilder* map = nullptr;
	FLevelLocals* level = nullptr;
	PClassActor* walker = nullptr;
	FState loop;
};

} // namespace ticktest
