// A teleport as the class's hooks and the player's settings shape it: a
// "PreTeleport" that refuses cancels the move before anything changes, and
// the zoom of an arriving player stops at its limit.

#include "missile_world.h"
#include "tick_world.h"

#include <gtest/gtest.h>

#include "simulation/actors/teleport.h"

namespace
{

int RefuseTeleport(VMValue*, int, VMReturn* ret, int returnCount)
{
	if (returnCount > 0)
	{
		ret[0].SetInt(0);
	}
	return returnCount > 0 ? 1 : 0;
}

int PostTeleports = 0;
int CountPostTeleport(VMValue*, int, VMReturn* ret, int returnCount)
{
	PostTeleports++;
	if (returnCount > 0)
	{
		ret[0].SetInt(1);
	}
	return returnCount > 0 ? 1 : 0;
}

class TeleportHooksTest : public missiletest::MissileWorld
{
protected:
	void SetUp() override
	{
		MissileWorld::SetUp();
		PostTeleports = 0;
	}
};

} // namespace

TEST_F(TeleportHooksTest, APreTeleportThatRefusesCancelsTheMove)
{
	PClassActor* hesitant = Monster("Hesitant");
	hooks->Install(hesitant, "PreTeleport", RefuseTeleport);
	hooks->Install(hesitant, "PostTeleport", CountPostTeleport);
	AActor* thing = SpawnAt(hesitant, 100);
	thing->Angles.Yaw = DAngle::fromDeg(30.);
	thing->Vel = TVector3<double>(2, 0, 0);
	EXPECT_FALSE(P_Teleport(thing, TVector3<double>(300, 50, 0), 90, TPF_DESTFOG | TPF_SOURCEFOG));
	EXPECT_EQ(thing->pos, TVector3<double>(100, 0, 0));
	EXPECT_EQ(thing->Angles.Yaw.Degrees(), 30);
	EXPECT_EQ(thing->Vel, TVector3<double>(2, 0, 0));
	EXPECT_EQ(PostTeleports, 0);

	// A class without the hook goes, and hears of it afterwards.
	PClassActor* willing = Monster("Willing");
	hooks->Install(willing, "PostTeleport", CountPostTeleport);
	AActor* other = SpawnAt(willing, 100);
	EXPECT_TRUE(P_Teleport(other, TVector3<double>(300, 50, 0), 90, 0));
	EXPECT_EQ(other->pos.X, 300);
	EXPECT_EQ(other->Angles.Yaw.Degrees(), 90);
	EXPECT_EQ(PostTeleports, 1);
}

TEST_F(TeleportHooksTest, AnArrivingPlayersZoomStopsAt175)
{
	AActor* pawn = Player(0, "Traveller");
	const bool savedZoom = *telezoom;
	telezoom = true;
	const struct
	{
		float desired;
		float expected;
	} cases[] = { { 90, 135 }, { 130, 175 }, { 160, 175 } };
	for (const auto& c : cases)
	{
		players[0].DesiredFOV = c.desired;
		players[0].FOV = c.desired;
		ASSERT_TRUE(P_Teleport(pawn, TVector3<double>(pawn->pos.X == 300 ? 400 : 300, 50, 0), 0, TPF_DESTFOG));
		EXPECT_EQ(players[0].FOV, c.expected) << c.desired;
	}
	telezoom = false;
	players[0].FOV = 90;
	ASSERT_TRUE(P_Teleport(pawn, TVector3<double>(500, 50, 0), 0, TPF_DESTFOG));
	EXPECT_EQ(players[0].FOV, 90) << "without telezoom";
	telezoom = savedZoom;
}

namespace
{

class SilentLineTeleportTest : public ticktest::TickWorld
{
};

} // namespace

TEST_F(SilentLineTeleportTest, ACollinearReversedExitKeepsTheActorOnItsSide)
{
	// Two rooms split at x = 0 by line 0 running down (west in front);
	// line 7 lies on it running up, the exit with id 3.
	auto& m = TwoRooms();
	m.AddLine(0, -1024, 0, 1024, 1, 0);
	m.Finish();
	Use();
	level->tagManager.AddLineID(7, 3);
	level->tagManager.HashTags();
	AActor* mover = SpawnAt(-100, 50);
	mover->Angles.Yaw = DAngle::fromDeg(30.);
	ASSERT_TRUE(level->EV_SilentLineTeleport(map->Line(0), 0, mover, 3, 0));
	EXPECT_NEAR(mover->pos.X, -100, 1e-3) << "still west of the lines";
	EXPECT_NEAR(mover->pos.Y, 50, 1e-9);
	EXPECT_EQ(mover->Sector, map->Sector(0));
	EXPECT_NEAR(mover->Angles.Yaw.Normalized360().Degrees(), 30, 1e-6) << "a full turn leaves the angle";
	// From the back side nothing happens.
	EXPECT_FALSE(level->EV_SilentLineTeleport(map->Line(0), 1, mover, 3, 0));
}
