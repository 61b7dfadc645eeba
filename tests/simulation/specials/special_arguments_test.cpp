// Every action special with the edges of an int. A script, a text map or a
// peer's net command may hand a special any five ints: on a small map with
// what the specials act on (tagged sectors, a line with an id, a polyobject,
// things and a player with thing ids, a class with a spawn number), every
// special of the table runs with each row of edges, from a line and from
// nowhere, with every kind of activator, and what it started runs a few
// tics. The sanitized build stops on any undefined arithmetic; a crash or a
// hang stops the run.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/thing_numbers.h"
#include "objects/object_pointer.h"
#include "simulation/specials/actions/specials.h"
#include "support/line_action_setup_support.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/states.h"
#include "world/world_state.h"

using namespace testsupport;

namespace
{

constexpr int RoomSize = 256;
constexpr int Rooms = 3;
// The line between the first two rooms, the second one behind it.
constexpr int JoinLine = 5;

class SpecialArgumentsTest : public setuptest::LoadedMap
{
protected:
	void SetUp() override
	{
		LoadedMap::SetUp();
		for (int kind = SMT_PolyAnchor; kind <= SMT_PolySpawnHurt; kind++)
		{
			entries[kind - SMT_PolyAnchor].Special = int16_t(kind);
		}
		monster = Derive("EdgeMonster");
		AActor* defaults = Defaults(monster);
		defaults->flags |= MF_SOLID | MF_SHOOTABLE;
		defaults->flags3 |= MF3_ISMONSTER;
		defaults->health = 50;
		defaults->radius = 16;
		defaults->Height = 56;
		destination = Derive("TeleportDest");
		patrolPoint = Derive("PatrolPoint");
		for (PClassActor* spot : { destination, patrolPoint }) Defaults(spot)->flags = MF_NOBLOCKMAP | MF_NOSECTOR;
		// The spawners and the projectile specials make one of these.
		SpawnNumberMap[1] = monster;
		standing.Tics = -1;
		standing.NextState = &standing;
		savedConsolePlayer = consoleplayer;
		consoleplayer = 0;
	}

	void TearDown() override
	{
		SpawnNumberMap.Remove(1);
		playeringame[0] = false;
		players[0].mo = nullptr;
		players[0].camera = nullptr;
		consoleplayer = savedConsolePlayer;
		if (load != nullptr) load->level->Thinkers.DestroyAllThinkers(false);
		LoadedMap::TearDown();
	}

	// Three rooms in a row, the middle one tagged 1, the last INT_MAX and the
	// first INT_MIN; the join line has id 1; a polyobject 1 stands in the
	// last room; a thing of each edge id stands about, and a player.
	void Build()
	{
		MapBuilder map(MapBuilder::Hexen);
		map.chain(Rooms, RoomSize, 0, {}, true);
		map.polyobject(1, 2 * RoomSize + 16, 16, 32, 2, 0, 0);
		LoadMap(map);
		FLevelLocals& l = level();
		l.tagManager.AddSectorTag(1, 1);
		l.tagManager.AddSectorTag(2, INT_MAX);
		l.tagManager.AddSectorTag(0, INT_MIN);
		l.tagManager.AddLineID(JoinLine, 1);
		l.tagManager.HashTags();
		loader().MapThingsConverted.Clear();
		loader().MapThingsConverted.Push(Spot(SMT_PolyAnchor, 2 * RoomSize + 32, 32));
		loader().MapThingsConverted.Push(Spot(SMT_PolySpawn, 2 * RoomSize + 128, 128));
		loader().PO_Init();
		ASSERT_NE(PO_GetPolyobj(&l, 1), nullptr);

		// The thing of id 1 is no obstacle, so that spawners can use it as
		// their spot, and it is hurt, so that a negative damage heals it (as
		// no monster: a monster's spawn health follows the skill, and there
		// is none).
		AActor* first = Place(monster, 1, RoomSize + 128, 64);
		first->flags &= ~MF_SOLID;
		first->flags3 &= ~MF3_ISMONSTER;
		first->health = 20;
		first->SetTID(1);
		thing = first;
		Place(monster, 0, 64, 200)->SetTID(INT_MIN);
		Place(destination, 2, 2 * RoomSize + 200, 200)->SetTID(1);
		Place(destination, 1, RoomSize + 64, 200)->SetTID(INT_MAX);
		Place(patrolPoint, 2, 2 * RoomSize + 200, 64)->SetTID(1);
		AActor* body = Place(actor, 0, 128, 128);
		body->flags |= MF_SOLID | MF_SHOOTABLE;
		body->health = 100;
		body->player = &players[0];
		players[0].mo = body;
		players[0].camera = body;
		pawn = body;
		players[0].health = 100;
		playeringame[0] = true;
	}

	FMapThing Spot(int kind, double x, double y)
	{
		FMapThing spot;
		spot.info = &entries[kind - SMT_PolyAnchor];
		spot.EdNum = int16_t(9300 + kind - SMT_PolyAnchor);
		spot.angle = 1;
		spot.pos = { x, y, 0 };
		spot.Health = 1;
		return spot;
	}

	// A thing of the class on the floor of the room, in a state it stays in.
	AActor* Place(PClassActor* cls, int room, double x, double y)
	{
		sector_t* sector = &level().sectors[unsigned(room)];
		AActor* placed = AActor::StaticSpawn(&level(), cls, TVector3<double>(x, y, 0), NO_REPLACE);
		placed->UnlinkFromWorld(nullptr);
		placed->pos = TVector3<double>(x, y, 0);
		placed->LinkToWorld(nullptr, false, sector);
		placed->floorz = sector->floorplane.ZatPoint(x, y);
		placed->ceilingz = sector->ceilingplane.ZatPoint(x, y);
		placed->floorsector = placed->ceilingsector = sector;
		placed->curstate = &standing;
		placed->tics = -1;
		return placed;
	}

	void RunTics(int n)
	{
		for (int i = 0; i < n; i++)
		{
			level().Tick();
			level().Thinkers.RunThinkers(&level());
			level().time++;
			level().maptime++;
		}
	}

	// Everything but the things ends, so that the next run finds its planes,
	// lights and polyobject free.
	void EndEffects()
	{
		TThinkerIterator<DThinker> it(&level());
		while (DThinker* thinker = it.Next())
		{
			if (!thinker->IsKindOf(RUNTIME_CLASS(AActor))) thinker->Destroy();
		}
	}

	EditorNumberEntry entries[4];
	PClassActor* monster = nullptr;
	PClassActor* destination = nullptr;
	PClassActor* patrolPoint = nullptr;
	FState standing;
	// Read through the barrier: a special may destroy either.
	TObjPtr<AActor> thing;
	TObjPtr<AActor> pawn;
	int savedConsolePlayer = 0;
};

}

TEST_F(SpecialArgumentsTest, EverySpecialTakesAnyIntArguments)
{
	// The first argument is mostly a tag, id or polyobject number: 1 and 0
	// (the activator, or the line's back sector) find something; 1 in the
	// second is also the spawnable class.
	const int edges[][5] = {
		{ INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN },
		{ INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX },
		{ 0, INT_MIN, INT_MAX, INT_MIN, INT_MAX },
		{ 0, 1, INT_MIN, INT_MAX, INT_MIN },
		{ 0, 1, INT_MAX, INT_MIN, INT_MAX },
		{ 1, INT_MIN, INT_MIN, 1, INT_MIN },
		{ 1, INT_MAX, INT_MAX, 1, 1 },
		{ 1, 1, INT_MIN, INT_MIN, 1 },
		{ 1, 1, INT_MAX, INT_MAX, INT_MIN },
		{ 1, 1, 1, INT_MIN, INT_MAX },
		{ 1, 1, 1, INT_MAX, INT_MIN },
		{ 1, 1, INT_MAX, 1, INT_MAX },
		{ 1, 1, INT_MIN, 1, INT_MIN },
		// A staircase of one-tic steps that waits INT_MIN tics after each.
		{ 1, 8, 1, INT_MIN, INT_MIN },
		// 0 picks the plain form of many (no line, no crush, no flags).
		{ 1, INT_MAX, INT_MIN, 0, 0 },
		{ 1, INT_MIN, INT_MAX, 0, 0 },
	};
	PrintCapture quiet;
	// The specials that did something with some row: the map gives most of
	// them what they act on.
	int acted = 0;
	for (int number = 0; number < SpecialHandlerCount; number++)
	{
		bool didSomething = false;
		// A map of its own for every special, so that what one destroys or
		// moves away is still there for the next.
		Build();
		if (HasFatalFailure()) return;
		for (const auto& args : edges)
		{
			for (line_t* line : { static_cast<line_t*>(nullptr), &level().lines[JoinLine] })
			{
				for (AActor* activator : { static_cast<AActor*>(nullptr), thing.Get(), pawn.Get() })
				{
					SCOPED_TRACE("special " + std::to_string(number));
					// Twice: the second run meets what the first started (a
					// busy plane, a door to send back, a lift at rest, a
					// polyobject to override).
					for (int run = 0; run < 2; run++)
					{
						try
						{
							didSomething |= P_ExecuteSpecial(&level(), number, line, activator, false, args[0],
								args[1], args[2], args[3], args[4]) != 0;
							RunTics(3);
						}
						catch (const CRecoverableError&)
						{
							// A clear refusal is an answer too.
						}
					}
					EndEffects();
				}
			}
		}
		if (didSomething) acted++;
	}
	// Some 70 numbers are gaps, loader-only specials or need what the map
	// lacks (scripts, conversations, animated doors).
	EXPECT_GE(acted, 200);
}
