// Pointer selectors with their loop checks, and the special-spot registry
// with its savegame form.

#include "scripting/frontend/actor_world.h"

#include <algorithm>
#include <string>
#include <vector>

#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "level/level_locals.h"
#include "world/player.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/actors/states/spot_state.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

using actortest::ActorWorld;

namespace
{

class SelectorsTest : public ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		room.AddSector(0, 128);
		room.Box(-512, -512, 512, 512, 0);
		room.Finish();
		monster = Derive("SelectorMonster");
		missile = Derive("SelectorMissile");
		Defaults(missile)->flags |= MF_MISSILE;
	}

	void TearDown() override
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			players[i] = player_t();
			playeringame[i] = false;
		}
		P_ClearTouchingSideTables();
		ActorWorld::TearDown();
	}

	// At the room's middle, linked, so that aims can find it.
	AActor* Spawn(PClassActor* cls)
	{
		auto* actor = static_cast<AActor*>(cls->CreateNew());
		actor->Level = &room.level;
		actor->radius = 16;
		actor->Height = 56;
		actor->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		actor->LinkToWorld(nullptr);
		return actor;
	}

	testsupport::LevelBuilder room;

	PClassActor* monster = nullptr;
	PClassActor* missile = nullptr;
};

TEST_F(SelectorsTest, SelectorsPickRelationsAndPlayers)
{
	AActor* self = Spawn(monster);
	AActor* target = Spawn(monster);
	AActor* master = Spawn(monster);
	AActor* tracer = Spawn(monster);
	AActor* player1 = Spawn(monster);
	AActor* player2 = Spawn(monster);
	self->target = target;
	self->master = master;
	self->tracer = tracer;
	players[0].mo = player1;
	players[1].mo = player2;
	playeringame[0] = true;
	playeringame[1] = true;

	struct Case
	{
		int selector;
		AActor* expected;
	};
	const Case cases[] = {
		{ AAPTR_DEFAULT, self },
		{ AAPTR_NULL, nullptr },
		{ AAPTR_TARGET, target },
		{ AAPTR_MASTER, master },
		{ AAPTR_TRACER, tracer },
		{ AAPTR_TARGET | AAPTR_MASTER, self },
		{ AAPTR_PLAYER_CONVERSATION, self },
		{ AAPTR_PLAYER_LINETARGET, self },
		{ AAPTR_PLAYER1, player1 },
		{ AAPTR_PLAYER2, player2 },
		{ AAPTR_PLAYER3, nullptr },
		{ AAPTR_PLAYER1 | AAPTR_PLAYER2, self },
		{ AAPTR_FRIENDPLAYER, nullptr },
		{ AAPTR_LINETARGET, nullptr },
		// Groups are tried in order: the relation wins over the player.
		{ AAPTR_TARGET | AAPTR_PLAYER2, target },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(COPY_AAPTR(self, c.selector), c.expected) << std::hex << c.selector;
	}
	self->FriendPlayer = 2;
	EXPECT_EQ(COPY_AAPTR(self, AAPTR_FRIENDPLAYER), player2);
	self->FriendPlayer = 3;
	EXPECT_EQ(COPY_AAPTR(self, AAPTR_FRIENDPLAYER), nullptr);

	EXPECT_EQ(COPY_AAPTREX(nullptr, nullptr, AAPTR_PLAYER1), player1);
	EXPECT_EQ(COPY_AAPTREX(nullptr, nullptr, AAPTR_TARGET), nullptr);
	for (int selector : { AAPTR_DEFAULT, AAPTR_PLAYER1, AAPTR_TARGET })
	{
		EXPECT_EQ(COPY_AAPTR(nullptr, selector), nullptr);
	}

	// A destroyed relation reads as null and is cleared.
	target->Destroy();
	EXPECT_EQ(COPY_AAPTR(self, AAPTR_TARGET), nullptr);
	EXPECT_EQ(self->target.ForceGet(), nullptr);

	// Players: the dialogue partner, and the aim through the autoaim.
	player_t& player = players[0];
	player1->player = &player;
	player.ConversationNPC = master;
	// The tracer stands shootable in front of everybody.
	tracer->UnlinkFromWorld(nullptr);
	tracer->pos.X = 200;
	tracer->flags |= MF_SHOOTABLE;
	tracer->LinkToWorld(nullptr);
	EXPECT_EQ(COPY_AAPTR(player1, AAPTR_PLAYER_CONVERSATION), master);
	EXPECT_EQ(COPY_AAPTR(player1, AAPTR_PLAYER_LINETARGET), tracer);
	EXPECT_EQ(COPY_AAPTR(self, AAPTR_LINETARGET), tracer) << "any origin may aim";
	master->Destroy();
	EXPECT_EQ(COPY_AAPTR(player1, AAPTR_PLAYER_CONVERSATION), nullptr);
	EXPECT_EQ(player.ConversationNPC.ForceGet(), nullptr);

	const NativeFunctionRecord* getPointer = actortest::FindNativeRecord("AActor", "GetPointer");
	ASSERT_NE(getPointer, nullptr);
	void* result = nullptr;
	VMReturn ret(&result);
	VMValue args[2] = { VMValue(static_cast<DObject*>(self)), VMValue(int(AAPTR_TRACER)) };
	EXPECT_EQ(getPointer->Entry(args, 2, &ret, 1), 1);
	EXPECT_EQ(result, tracer);
}

TEST_F(SelectorsTest, AssignmentsAndLoopChecks)
{
	// Two missiles targeting each other.
	AActor* first = Spawn(missile);
	AActor* second = Spawn(missile);
	second->target = first;
	ASSIGN_AAPTR(first, AAPTR_TARGET, second, 0);
	EXPECT_EQ(first->target.Get(), nullptr);
	EXPECT_EQ(second->target.Get(), first);
	ASSIGN_AAPTR(first, AAPTR_TARGET, second, PTROP_UNSAFETARGET);
	EXPECT_EQ(first->target.Get(), second) << "unchecked on request";

	// The class's default decides for an actor that lost its own flag.
	first->flags &= ~MF_MISSILE;
	VerifyTargetChain(first, false);
	EXPECT_EQ(first->target.Get(), second);
	VerifyTargetChain(first, true);
	EXPECT_EQ(first->target.Get(), nullptr);

	// Non-missiles keep their target cycles.
	AActor* a = Spawn(monster);
	AActor* b = Spawn(monster);
	a->target = b;
	b->target = a;
	VerifyTargetChain(a);
	EXPECT_EQ(a->target.Get(), b);

	// A master cycle is cut on the first actor only; a longer one too.
	a->master = b;
	b->master = a;
	VerifyMasterChain(a);
	EXPECT_EQ(a->master.Get(), nullptr);
	EXPECT_EQ(b->master.Get(), a);
	AActor* c = Spawn(monster);
	b->master = c;
	c->master = a;
	ASSIGN_AAPTR(a, AAPTR_MASTER, b, 0);
	EXPECT_EQ(a->master.Get(), nullptr);
	ASSIGN_AAPTR(a, AAPTR_MASTER, b, PTROP_UNSAFEMASTER);
	EXPECT_EQ(a->master.Get(), b);
	// A chain without a cycle stays.
	c->master = nullptr;
	ASSIGN_AAPTR(a, AAPTR_MASTER, b, 0);
	EXPECT_EQ(a->master.Get(), b);

	ASSIGN_AAPTR(a, AAPTR_TRACER, c, 0);
	EXPECT_EQ(a->tracer.Get(), c);
	ASSIGN_AAPTR(a, AAPTR_PLAYER1, nullptr, 0);
	EXPECT_EQ(a->tracer.Get(), c);
}

class SpotsTest : public SelectorsTest
{
protected:
	void TearDown() override
	{
		ReleaseSpotState(&level);
		SelectorsTest::TearDown();
	}

	AActor* Spot(double x, double y)
	{
		AActor* spot = Spawn(monster);
		spot->pos.X = x;
		spot->pos.Y = y;
		spot->pos.Z = 0;
		return spot;
	}

	FLevelLocals level;
};

TEST_F(SpotsTest, RegistrationAndRoundRobin)
{
	EXPECT_EQ(GetSpotState(&level, false), nullptr);
	DSpotState* spots = GetSpotState(&level, true);
	ASSERT_NE(spots, nullptr);
	EXPECT_EQ(GetSpotState(&level, false), spots);
	EXPECT_EQ(spots->FindSpotList(nullptr), nullptr);

	AActor* s0 = Spot(0, 0);
	AActor* s1 = Spot(10, 0);
	AActor* s2 = Spot(20, 0);
	EXPECT_TRUE(spots->AddSpot(s0));
	EXPECT_FALSE(spots->AddSpot(s0));
	EXPECT_TRUE(spots->AddSpot(s1));
	EXPECT_TRUE(spots->AddSpot(s2));
	FSpotList* list = spots->FindSpotList(monster);
	EXPECT_EQ(list->Spots.Size(), 3u);

	// Index on the third; removing the first keeps the third next.
	list->Index = 2;
	EXPECT_TRUE(spots->RemoveSpot(s0));
	EXPECT_FALSE(spots->RemoveSpot(s0));
	EXPECT_EQ(list->Index, 1u);
	EXPECT_EQ(spots->GetNextInList(monster, 0), s2);
	// Index on the first; removing the second leaves it.
	spots->AddSpot(s0);
	EXPECT_EQ(list->Index, 0u);
	EXPECT_TRUE(spots->RemoveSpot(s2));
	EXPECT_EQ(list->Index, 0u);

	// Removing the last spot while it was next: the pick starts over.
	list->Index = 1;
	EXPECT_TRUE(spots->RemoveSpot(s0));
	EXPECT_EQ(list->Index, 1u);
	EXPECT_EQ(spots->GetNextInList(monster, 0), s1);

	// Skip count 2: null, null, a spot.
	spots->AddSpot(s0);
	list->SkipCount = 0;
	std::vector<AActor*> picks;
	for (int i = 0; i < 6; i++)
	{
		picks.push_back(spots->GetNextInList(monster, 2));
	}
	EXPECT_EQ(picks[0], nullptr);
	EXPECT_EQ(picks[1], nullptr);
	EXPECT_NE(picks[2], nullptr);
	EXPECT_EQ(picks[3], nullptr);
	EXPECT_EQ(picks[4], nullptr);
	EXPECT_NE(picks[5], nullptr);
	EXPECT_NE(picks[2], picks[5]);
	EXPECT_EQ(spots->GetNextInList(missile, 0), nullptr) << "an empty list";
}

TEST_F(SpotsTest, RandomAndDistanceBand)
{
	DSpotState* spots = GetSpotState(&level);
	AActor* near = Spot(3, 4);     // 5 from the origin
	AActor* far = Spot(30, 40);    // 50
	spots->AddSpot(near);
	spots->AddSpot(far);

	AActor* random = spots->GetRandomSpot(monster, false);
	EXPECT_TRUE(random == near || random == far);
	EXPECT_EQ(spots->GetRandomSpot(monster, true), nullptr);
	EXPECT_EQ(spots->GetRandomSpot(monster, false), nullptr);
	EXPECT_EQ(spots->GetRandomSpot(missile, false), nullptr);

	for (int i = 0; i < 8; i++)
	{
		EXPECT_EQ(spots->GetSpotWithMinMaxDistance(monster, 0, 0, 10, 0), far) << "maximum 0: no upper bound";
		EXPECT_EQ(spots->GetSpotWithMinMaxDistance(monster, 0, 0, 0, 10), near);
		EXPECT_EQ(spots->GetSpotWithMinMaxDistance(monster, 0, 0, 5, 5), near) << "the band is closed";
		EXPECT_EQ(spots->GetSpotWithMinMaxDistance(monster, 0, 0, 6, 49), nullptr);
	}
	EXPECT_EQ(spots->GetSpotWithMinMaxDistance(missile, 0, 0, 0, 0), nullptr);

	// One random byte picks the spot, so only the first 256 of a longer
	// list are ever chosen at random or tried first.
	DSpotState* many = Create<DSpotState>();
	FSpotList* list = many->FindSpotList(monster);
	for (int i = 0; i < 300; i++)
	{
		list->Spots.Push(Spot(i, 0));
	}
	int highest = 0;
	for (int i = 0; i < 2000; i++)
	{
		list->NumCalls = 0;
		AActor* picked = many->GetRandomSpot(monster, false);
		highest = std::max(highest, int(picked->pos.X));
		highest = std::max(highest, int(many->GetSpotWithMinMaxDistance(monster, 0, 0, 0, 0)->pos.X));
	}
	EXPECT_EQ(highest, 255);
}

TEST_F(SpotsTest, SaveAndLoad)
{
	DSpotState* spots = GetSpotState(&level);
	AActor* s0 = Spot(1, 2);
	AActor* s1 = Spot(3, 4);
	spots->AddSpot(s0);
	spots->AddSpot(s1);
	spots->FindSpotList(missile);   // an empty list: written without "spots"
	FSpotList* list = spots->FindSpotList(monster);
	list->Index = 1;
	list->SkipCount = 3;
	list->NumCalls = 7;

	FSerializer arc;
	arc.OpenWriter();
	DObject* saved = spots;
	Serialize(arc, "spotstate", saved, nullptr);
	const std::string json = arc.GetOutput();
	EXPECT_NE(json.find("\"type\":\"SelectorMonster\",\"spots\":["), std::string::npos) << json;
	EXPECT_NE(json.find("\"index\":1,\"skipcount\":3,\"numcalls\":7"), std::string::npos) << json;
	EXPECT_NE(json.find("{\"type\":\"SelectorMissile\",\"index\":0,"), std::string::npos) << json;

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* loaded = nullptr;
	Serialize(reader, "spotstate", loaded, nullptr);
	reader.Close();
	auto* copy = dynamic_cast<DSpotState*>(loaded);
	ASSERT_NE(copy, nullptr);
	ASSERT_EQ(copy->SpotLists.Size(), 2u);
	const FSpotList& read = copy->SpotLists[0];
	EXPECT_EQ(read.Type, monster);
	ASSERT_EQ(read.Spots.Size(), 2u);
	// The actors come back as new objects of their class, one per reference.
	ASSERT_NE(read.Spots[0], nullptr);
	EXPECT_NE(read.Spots[0], s0);
	EXPECT_NE(read.Spots[0], read.Spots[1]);
	EXPECT_EQ(read.Spots[1]->GetClass(), monster);
	EXPECT_EQ(read.Index, 1u);
	EXPECT_EQ(read.SkipCount, 3);
	EXPECT_EQ(read.NumCalls, 7);
	EXPECT_EQ(copy->SpotLists[1].Type, missile);
	EXPECT_EQ(copy->SpotLists[1].Spots.Size(), 0u);

	// Spots stay alive through a collection while only the registry holds them.
	GC::FullGC();
	EXPECT_EQ(GetSpotState(&level, false), spots);
	// Freed spots would be a use after free here.
	EXPECT_EQ(s0->pos.X, 1);
	EXPECT_EQ(spots->SpotLists[0].Spots[1], s1);
}

}
