#pragma once
// A one-room level with monsters and players for the damage and death tests:
// classes built with labelled states (Death.Fire and the like), player pawns
// in player slots, strings put into the string table for a case, and the
// game settings the damage code reads put back after each case.

#include "support/actor_fixtures.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "world/actor_info.h"
#include "world/deh_info.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/damage.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "world/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "support/print_capture.h"
#include "utility/string_table.h"
#include "utility/system_hooks.h"
#include "support/player_settings.h"
#include "sight_rooms.h"
#include "console/cvar_definitions.h"

namespace damagetest
{

class DamageWorld : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-2048, -2048, 2048, 2048, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		saved = { *deathmatch, *dmflags2, *fraglimit, *show_obituaries, *sv_cheats, *sv_damagefactormobj,
			*sv_damagefactorfriendly, *sv_damagefactorplayer, deh.NoAutofreeze };
		consoleplayer = 0;
		gameaction = ga_nothing;
		// The factors the game's Actor class gives every actor.
		Defaults(actor)->DamageFactor = 1;
		Defaults(actor)->DamageMultiply = 1;
		Defaults(actor)->SelfDamageFactor = 1;
		pawnBase = Derive("PlayerPawn");
	}

	void TearDown() override
	{
		deathmatch = saved.deathmatch;
		dmflags2 = saved.dmflags2;
		fraglimit = saved.fraglimit;
		show_obituaries = saved.showObituaries;
		sv_cheats = saved.cheats;
		sv_damagefactormobj = saved.factorMobj;
		sv_damagefactorfriendly = saved.factorFriendly;
		sv_damagefactorplayer = saved.factorPlayer;
		deh.NoAutofreeze = saved.noAutofreeze;
		for (const std::string& label : insertedStrings)
		{
			LocalStrings.DeleteString(default_table, label.c_str());
		}
		LocalStrings.UpdateLanguage(nullptr);
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ReleaseStateLabelLists();
		ActorFixture::TearDown();
	}

	// A class with one four-tic state under each label ("Spawn", "Death.Fire"
	// ...); "Spawn" loops.
	PClassActor* WithStates(const char* name, std::initializer_list<const char*> labels, PClassActor* parent = nullptr)
	{
		PClassActor* cls = Derive(name, parent);
		FStateDefinitions defs;
		defs.MakeStateDefines(nullptr);
		for (const char* label : labels)
		{
			defs.AddStateLabel(label);
			FState model {};
			model.UseFlags = SUF_ACTOR;
			model.Tics = 8;
			EXPECT_GT(defs.AddStates(&model, "A", FScriptPosition()), 0) << label;
			if (std::string(label) == "Spawn")
			{
				defs.SetLoop();
			}
			else
			{
				defs.SetStop();
			}
		}
		defs.FinishStates(cls);
		defs.InstallStates(cls, Defaults(cls));
		return cls;
	}

	// A shootable monster of 100 health that never flinches by chance.
	PClassActor* Monster(const char* name, std::initializer_list<const char*> labels = { "Spawn", "See", "Death" })
	{
		PClassActor* cls = WithStates(name, labels);
		AActor* defaults = Defaults(cls);
		defaults->health = 100;
		defaults->flags |= MF_SHOOTABLE | MF_SOLID | MF_COUNTKILL;
		defaults->flags3 |= MF3_ISMONSTER;
		defaults->PainChance = 0;
		return cls;
	}

	AActor* SpawnAt(PClassActor* cls, double x = 0, double z = 0)
	{
		AActor* actor = AActor::StaticSpawn(level, cls, TVector3<double>(x, 0, z), NO_REPLACE);
		EXPECT_NE(actor, nullptr);
		return actor;
	}

	// A player's pawn in slot with 100 health; the pawn class gets labels.
	AActor* Player(int slot, const char* name, std::initializer_list<const char*> labels = { "Spawn", "Death" })
	{
		if (pawnClass == nullptr)
		{
			pawnClass = WithStates("TestPlayer", labels, pawnBase);
			Defaults(pawnClass)->health = 100;
			Defaults(pawnClass)->flags |= MF_SHOOTABLE | MF_SOLID;
		}
		AActor* pawn = SpawnAt(pawnClass, 64.0 * slot);
		player_t& player = players[slot];
		player.mo = pawn;
		player.camera = pawn;
		player.health = pawn->health = 100;
		testsupport::SetPlayerName(player, name);
		pawn->player = &player;
		playeringame[slot] = true;
		return pawn;
	}

	// A text of the string table for the case.
	void SetString(const char* label, const char* text)
	{
		LocalStrings.InsertString(0, default_table, label, text);
		LocalStrings.UpdateLanguage(nullptr);
		insertedStrings.push_back(label);
	}

	// A class whose script variables the damage code reads by name.
	PClassActor* Power(const char* name, std::initializer_list<std::pair<const char*, PType*>> fields)
	{
		PClassActor* cls = Derive(name);
		for (const auto& field : fields)
		{
			AddVar(cls, field.first, field.second);
		}
		return cls;
	}

	// Puts item at the head of owner's inventory chain.
	static void Carry(AActor* owner, AActor* item)
	{
		item->Inv = owner->Inv;
		owner->Inv = item;
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* pawnBase = nullptr;
	PClassActor* pawnClass = nullptr;
	std::vector<std::string> insertedStrings;

	struct Saved
	{
		int deathmatch, dmflags2, fraglimit;
		bool showObituaries, cheats;
		float factorMobj, factorFriendly, factorPlayer;
		int32_t noAutofreeze;
	} saved {};
};

}
