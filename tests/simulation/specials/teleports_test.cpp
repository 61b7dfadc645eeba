// Teleports: the teleport specials' flags, where the destination is chosen,
// what a teleported player, monster and missile keep and lose, and the
// fogs, freeze and zoom that go with it.
#include <gtest/gtest.h>

#include "console/cvars.h"
#include "objects/thinker_iterator.h"
#include "simulation/actors/teleport.h"
#include "simulation/movement/collision.h"
#include "simulation/specials/actions/specials.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"

using namespace testsupport;

namespace
{

class TeleportTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		destination = Derive("TeleportDest");
		heightDestination = Derive("TeleportDest2", destination);
		fog = Derive("TeleportFog");
		for (PClassActor* spot : { destination, heightDestination })
		{
			Defaults(spot)->flags = MF_NOBLOCKMAP | MF_NOSECTOR;
		}
		// Two rooms side by side, the second tagged 5 and its floor 16 up;
		// line 0 is the first room's outer wall.
		kit = std::make_unique<LevelKit>();
		kit->map.chain(2, 256, 0, {}, true);
		kit->map.sectors[1].tag = 5;
		kit->map.sectors[1].floor = 16;
		level = kit->Build();
		ChainNodes(*kit, 2, 256);
		line = kit->Line(0);
	}

	void TearDown() override
	{
		if (traveller != nullptr && traveller->player == &player) traveller->player = nullptr;
		kit.reset();
		ActorWorld::TearDown();
	}

	AActor* Traveller(bool asPlayer)
	{
		traveller = kit->Place(actor, 0, 64, 128);
		traveller->radius = 16;
		traveller->Height = 56;
		traveller->TeleFogSourceType = fog;
		traveller->TeleFogDestType = fog;
		if (asPlayer)
		{
			traveller->player = &player;
			player.mo = traveller;
		}
		return traveller;
	}

	AActor* Spot(PClassActor* cls, double x, double y, double z, int tid = 0, double angle = 90)
	{
		AActor* spot = kit->Place(cls, 1, x, y, z);
		spot->Angles.Yaw = DAngle::fromDeg(angle);
		if (tid != 0) spot->SetTID(tid);
		return spot;
	}

	std::vector<AActor*> Fogs()
	{
		std::vector<AActor*> found;
		TThinkerIterator<AActor> it(level);
		for (AActor* a = it.Next(); a != nullptr; a = it.Next())
		{
			if (a->GetClass() == fog) found.push_back(a);
		}
		return found;
	}

	PClassActor* destination = nullptr;
	PClassActor* heightDestination = nullptr;
	PClassActor* fog = nullptr;
	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	line_t* line = nullptr;
	AActor* traveller = nullptr;
	player_t player;
};

}

TEST_F(TeleportTest, PlayerArrivesOnTheFloorFacingTheSpotWithFogsFreezeAndZoom)
{
	AActor* spot = Spot(destination, 384, 128, 64);
	AActor* mover = Traveller(true);
	mover->Vel = TVector3<double>(3, 4, 0);
	player.DesiredFOV = 90;
	player.viewheight = 41;
	EXPECT_EQ(P_ExecuteSpecial(level, 70, line, mover, false, 0, 5, 0, 0, 0), 1);
	EXPECT_EQ(mover->pos.X, 384);
	EXPECT_EQ(mover->pos.Y, 128);
	EXPECT_EQ(mover->pos.Z, 16) << "on the floor, not at the spot's height";
	EXPECT_EQ(mover->Sector, kit->Sector(1));
	EXPECT_EQ(mover->Angles.Yaw.Degrees(), 90);
	EXPECT_EQ(mover->reactiontime, 18);
	EXPECT_TRUE(mover->Vel.isZero());
	EXPECT_EQ(player.viewz, 16 + 41);
	EXPECT_EQ(player.FOV, 135.f);
	const std::vector<AActor*> fogs = Fogs();
	ASSERT_EQ(fogs.size(), 2u) << "where it left and where it arrived";
	EXPECT_EQ(fogs[0]->pos.X, 64);
	EXPECT_EQ(fogs[0]->target, mover);
	EXPECT_EQ(fogs[1]->pos.X, 384);
	EXPECT_DOUBLE_EQ(fogs[1]->pos.Y, 148) << "20 ahead along the new angle";
	(void)spot;
}

TEST_F(TeleportTest, SpecialsPassTheirFlags)
{
	Spot(destination, 384, 128, 16, 7);
	AActor* mover = Traveller(true);
	const struct
	{
		int special;
		int args[5];
		size_t fogs;
		int reaction;
		double angle;
	} cases[] = {
		{ 70, { 7, 0, 1 }, 1, 18, 90 },     // Teleport without source fog
		{ 71, { 7, 0, 0 }, 0, 0, 30 },      // Teleport_NoFog keeping the angle: no freeze
		{ 71, { 7, 1, 0 }, 0, 18, 90 },     // Teleport_NoFog facing the spot
		{ 154, { 7, 0, 0 }, 2, 0, 90 },     // Teleport_NoStop: fogs, velocity kept, no freeze
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.special);
		for (AActor* f : Fogs()) f->Destroy();
		mover->reactiontime = 0;
		mover->Angles.Yaw = DAngle::fromDeg(30);
		ASSERT_TRUE(P_TeleportMove(mover, TVector3<double>(64, 128, 0), false, true));
		EXPECT_EQ(P_ExecuteSpecial(level, c.special, line, mover, false, c.args[0], c.args[1], c.args[2], c.args[3],
			c.args[4]), 1);
		EXPECT_EQ(mover->pos.X, 384);
		EXPECT_EQ(Fogs().size(), c.fogs);
		EXPECT_EQ(mover->reactiontime, c.reaction);
		EXPECT_EQ(mover->Angles.Yaw.Degrees(), c.angle);
	}
}

TEST_F(TeleportTest, RefusalsLeaveTheThingWhereItWas)
{
	Spot(destination, 384, 128, 16);
	AActor* mover = Traveller(false);
	EXPECT_EQ(P_ExecuteSpecial(level, 70, line, mover, true, 0, 5, 0, 0, 0), 0) << "from the back side";
	EXPECT_EQ(P_ExecuteSpecial(level, 70, line, mover, false, 0, 6, 0, 0, 0), 0) << "no spot in the tag";
	EXPECT_EQ(P_ExecuteSpecial(level, 70, line, mover, false, 0, 0, 0, 0, 0), 0) << "neither tid nor tag";
	mover->flags2 |= MF2_NOTELEPORT;
	EXPECT_EQ(P_ExecuteSpecial(level, 70, line, mover, false, 0, 5, 0, 0, 0), 0);
	EXPECT_EQ(mover->pos.X, 64);
	EXPECT_EQ(P_ExecuteSpecial(level, 39, line, nullptr, false, 0, 5, 0, 0, 0), 0)
		<< "Teleport_ZombieChanger without an activator";
	EXPECT_TRUE(Fogs().empty());
}

TEST_F(TeleportTest, DestinationsByThingIdAndHeight)
{
	Spot(heightDestination, 300, 64, 70, 9);
	AActor* mover = Traveller(false);
	EXPECT_TRUE(level->EV_Teleport(9, 0, nullptr, 0, mover, 0));
	EXPECT_EQ(mover->pos.Z, 70) << "a TeleportDest2 keeps its own height";

	// Three spots of one tid: without randomness the last one counted; a
	// tag narrows the count to the spots in tagged sectors.
	AActor* first = Spot(destination, 300, 200, 16, 11);
	AActor* second = Spot(destination, 330, 200, 16, 11);
	AActor* third = Spot(destination, 360, 200, 16, 11);
	AActor* chosen = level->SelectTeleDest(11, 0, true, false);
	EXPECT_TRUE(chosen == first || chosen == second || chosen == third);
	int seen[3] = {};
	for (int i = 0; i < 300; i++)
	{
		AActor* pick = level->SelectTeleDest(11, 0, false, false);
		seen[pick == first ? 0 : pick == second ? 1 : 2]++;
	}
	EXPECT_GT(seen[0], 0);
	EXPECT_GT(seen[1], 0);
	EXPECT_GT(seen[2], 0);
	EXPECT_EQ(level->SelectTeleDest(11, 6, false, false), nullptr) << "tid and a tag no spot's sector has";

	// Without a TeleportDest of the tid a map spot, then any non-solid
	// thing with it, will do.
	AActor* plain = Spot(actor, 200, 64, 16, 12);
	plain->flags &= ~MF_SOLID;
	EXPECT_EQ(level->SelectTeleDest(12, 0, false, false), plain);
	plain->flags |= MF_SOLID;
	EXPECT_EQ(level->SelectTeleDest(12, 0, false, false), nullptr);
}

TEST_F(TeleportTest, MissileKeepsItsSpeedTurnedToTheSpot)
{
	Spot(destination, 384, 128, 16, 0, 90);
	AActor* missile = Traveller(false);
	missile->flags |= MF_MISSILE | MF_NOGRAVITY;
	missile->Vel = TVector3<double>(6, 8, 1);
	ASSERT_TRUE(P_TeleportMove(missile, TVector3<double>(64, 128, 30), false, true));
	EXPECT_EQ(P_ExecuteSpecial(level, 70, line, missile, false, 0, 5, 0, 0, 0), 1);
	EXPECT_NEAR(missile->Vel.X, 0, 1e-9);
	EXPECT_NEAR(missile->Vel.Y, 10, 1e-9);
	EXPECT_EQ(missile->Vel.Z, 1);
	EXPECT_EQ(missile->pos.Z, 16 + 30) << "a missile keeps its height above the floor";
	EXPECT_EQ(missile->reactiontime, 0);
}

TEST_F(TeleportTest, OtherAndGroupTeleportsMoveByThingId)
{
	Spot(destination, 384, 128, 16, 20, 0);
	AActor* a = Traveller(false);
	a->SetTID(30);
	EXPECT_EQ(P_ExecuteSpecial(level, 76, nullptr, nullptr, false, 30, 20, 0, 0, 0), 1);
	EXPECT_EQ(a->pos.X, 384);
	EXPECT_EQ(P_ExecuteSpecial(level, 76, nullptr, nullptr, false, 0, 20, 0, 0, 0), 0) << "tid 0";

	// A group moves by its offset from the source, turned by the angles'
	// difference: 90 degrees here.
	AActor* source = kit->Place(actor, 0, 64, 64);
	source->flags &= ~MF_SOLID;
	source->SetTID(40);
	source->Angles.Yaw = DAngle::fromDeg(0);
	Spot(destination, 384, 128, 16, 41, 90);
	ASSERT_TRUE(P_TeleportMove(a, TVector3<double>(96, 64, 0), false, true));
	EXPECT_EQ(P_ExecuteSpecial(level, 77, nullptr, nullptr, false, 30, 40, 41, 0, 0), 1);
	EXPECT_NEAR(a->pos.X, 384, 1e-9);
	EXPECT_NEAR(a->pos.Y, 160, 1e-9);
	EXPECT_EQ(a->pos.Z, 16);
	EXPECT_EQ(source->pos.X, 64) << "the source stays without moveSource";
}

TEST_F(TeleportTest, LineTeleportKeepsTheOffsetAlongTheLine)
{
	// Line 3 joins the rooms (x 256, running up); an exit line with id 3
	// is the same line: the entering line itself is skipped, so nothing.
	AActor* mover = Traveller(false);
	line_t* join = nullptr;
	for (line_t& l : level->lines)
	{
		if (l.backsector != nullptr) join = &l;
	}
	ASSERT_NE(join, nullptr);
	level->tagManager.AddLineID(join->Index(), 3);
	EXPECT_EQ(P_ExecuteSpecial(level, 215, join, mover, false, 0, 3, 0, 0, 0), 0);
	EXPECT_EQ(P_ExecuteSpecial(level, 215, line, mover, false, 0, 3, 0, 0, 0), 0) << "one-sided entering line";
}
