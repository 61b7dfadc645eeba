// The engine archive's marine under tic commands: it walks, turns and runs
// its walking frames, its eyes sit at the view height and bob with its
// speed, it looks up and down within its limits where free look is
// allowed, and a dead marine's view sinks until a press asks for a new life.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "support/script_room.h"
#include "support/print_capture.h"
#include "support/script_set_fixture.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "world/states.h"
#include "world/world_state.h"

namespace
{

const char* const SpawnScript = R"(version "4.14"
class MarineMaker play
{
	static Actor Marine()
	{
		return Actor.Spawn("DoomPlayer", (0, 0, 0));
	}
}
)";

class PlayerMovementTest : public testsupport::EngineScriptSetTest
{
protected:
	void SetUp() override
	{
		EngineScriptSetTest::SetUp();
		CompileEngineSet({{"fennic.txt", SpawnScript}});
		if (HasFatalFailure())
		{
			return;
		}
		room.emplace(-1024, 1024);
		inGame.emplace();
		VMReturn ret(reinterpret_cast<void**>(&pawn));
		auto* make = dynamic_cast<PFunction*>(PClass::FindClass("MarineMaker")->FindSymbol(FName("Marine"), true));
		ASSERT_NE(make, nullptr);
		VMCall(make->Variants[0].Implementation, nullptr, 0, &ret, 1);
		ASSERT_NE(pawn, nullptr);
		pawn->player = &player();
		player().mo = pawn;
		player().playerstate = PST_LIVE;
		player().viewheight = 41;
	}

	void TearDown() override
	{
		inGame.reset();
		room.reset();
		EngineScriptSetTest::TearDown();
	}

	static player_t& player() { return players[0]; }

	// Game tics as the ticker runs them: the player's think, then every
	// thinker with the pawn's movement.
	void Tics(int count)
	{
		for (int i = 0; i < count; i++)
		{
			P_PlayerThink(&player());
			room->level().Thinkers.RunThinkers(&room->level());
			room->level().maptime++;
			room->level().time++;
		}
	}

	std::optional<testsupport::ScriptRoom> room;
	std::optional<testsupport::PlayerInGame> inGame;
	AActor* pawn = nullptr;
};

} // namespace

TEST_F(PlayerMovementTest, TheMarineWalksTurnsAndLooksFromItsEyes)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	try
	{
		// Standing still the eyes are at the view height, without bob.
		Tics(2);
		EXPECT_EQ(player().viewz, 41.0);
		EXPECT_EQ(player().bob, 0.0);
		EXPECT_EQ(pawn->curstate, FindState(pawn->GetClass(), FName("Spawn")));

		// A second of running forward: the marine moves east, near the
		// running speed of the original game, and shows its walking frames.
		player().cmd.ucmd.forwardmove = 12800;
		Tics(35);
		EXPECT_GT(pawn->pos.X, 300.0);
		EXPECT_LT(pawn->pos.X, 600.0);
		EXPECT_NEAR(pawn->pos.Y, 0.0, 1e-6);
		// Each tic adds 1.5625 and friction keeps 0.90625 of the speed.
		const double settled = 1.5625 * 0.90625 / (1 - 0.90625);
		EXPECT_NEAR(pawn->Vel.X, settled * (1 - std::pow(0.90625, 35)), 1e-6);
		EXPECT_EQ(player().bob, 16.0) << "the bob stops at 16 units";
		// The four walking frames follow one another in the state table.
		const FState* see = FindState(pawn->GetClass(), FName("See"));
		EXPECT_TRUE(pawn->curstate >= see && pawn->curstate < see + 4);
		EXPECT_LE(std::abs(player().viewz - 41.0), 8.0) << "the eyes bob by half the bob";

		// Turning a quarter to the left in one tic, then strafing right
		// moves the marine east again.
		player().cmd.ucmd.forwardmove = 0;
		player().cmd.ucmd.yaw = 16384;
		Tics(1);
		EXPECT_NEAR(pawn->Angles.Yaw.Degrees(), 90.0, 1e-9);
		player().cmd.ucmd.yaw = 0;
		Tics(60);
		const double stoppedX = pawn->pos.X;
		EXPECT_NEAR(pawn->Vel.X, 0.0, 1e-9) << "friction stops a marine that stopped pushing";
		player().cmd.ucmd.sidemove = 10240;
		Tics(10);
		EXPECT_GT(pawn->pos.X, stoppedX + 50);
		EXPECT_NEAR(pawn->Vel.Y, 0.0, 1e-9) << "a strafe to the right of a marine facing north goes east only";
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
}

// A new marine slides along the wall it runs into at an angle; a teleport's
// freeze holds it in place until it has counted down, and then it walks on.
TEST_F(PlayerMovementTest, TheMarineSlidesAlongWallsAndATeleportFreezeEnds)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	EXPECT_EQ(pawn->reactiontime, 0);
	// Running north-east into the room's north wall (y = 1024).
	pawn->SetOrigin(0, 990, 0, false);
	pawn->Angles.Yaw = DAngle::fromDeg(60);
	player().cmd.ucmd.forwardmove = 12800;
	Tics(35);
	EXPECT_GT(pawn->pos.X, 150.0) << "the marine slides east along the wall";
	EXPECT_GT(pawn->pos.Y, 1000.0);
	EXPECT_LE(pawn->pos.Y, 1024.0 - 16);

	player().cmd.ucmd.forwardmove = 0;
	Tics(60);
	const TVector3<double> held = pawn->pos;
	pawn->reactiontime = 18;
	pawn->Angles.Yaw = DAngle::fromDeg(-90);
	player().cmd.ucmd.forwardmove = 12800;
	Tics(18);
	EXPECT_TRUE(pawn->pos.X == held.X && pawn->pos.Y == held.Y) << "frozen for the 18 tics of a teleport";
	EXPECT_EQ(pawn->reactiontime, 0);
	Tics(10);
	EXPECT_LT(pawn->pos.Y, held.Y - 50) << "walking again once the freeze is over";
	player().cmd.ucmd.forwardmove = 0;
	EXPECT_EQ(capture.Take(), "");
}

// A command's pitch counts 65536 to the full turn, positive looking up; the
// pawn's pitch is negative looking up.
TEST_F(PlayerMovementTest, TheMarineLooksUpAndDownWithinItsLimitsAndCentres)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	const int savedDmflags = *dmflags;
	player().MinPitch = -32;
	player().MaxPitch = 56;
	auto look = [&](int16_t pitch, int tics) {
		player().cmd.ucmd.pitch = pitch;
		Tics(tics);
		player().cmd.ucmd.pitch = 0;
		return pawn->Angles.Pitch.Degrees();
	};
	EXPECT_DOUBLE_EQ(look(0x1000, 1), -22.5) << "a sixteenth of a turn up";
	EXPECT_DOUBLE_EQ(look(0x1000, 1), -32.0) << "stopped at the upper limit";
	EXPECT_DOUBLE_EQ(look(-0x2000, 1), 13.0);
	EXPECT_DOUBLE_EQ(look(-0x4000, 1), 56.0) << "stopped at the lower limit";

	// centerview levels the view off over a few tics, looking or not.
	player().centering = true;
	EXPECT_DOUBLE_EQ(look(0x1000, 1), 56.0 * 2 / 3);
	Tics(10);
	EXPECT_EQ(pawn->Angles.Pitch.Degrees(), 0.0);
	EXPECT_FALSE(player().centering);

	// A map that forbids free look levels the view and keeps it level,
	// unless the server's setting allows free look everywhere.
	look(-0x1000, 1);
	room->level().flags |= LEVEL_FREELOOK_NO;
	Tics(10);
	EXPECT_EQ(pawn->Angles.Pitch.Degrees(), 0.0);
	EXPECT_EQ(look(-0x1000, 5), 0.0);
	dmflags = savedDmflags | 0x80000;
	EXPECT_DOUBLE_EQ(look(-0x1000, 1), 22.5) << "sv_allowfreelook";
	dmflags = (savedDmflags & ~0x80000) | 0x40000;
	Tics(10);
	EXPECT_EQ(look(0x1000, 5), 0.0) << "sv_nofreelook forbids it even where the map allows it";
	room->level().flags &= ~LEVEL_FREELOOK_NO;
	dmflags = savedDmflags;
	player().MinPitch = player().MaxPitch = 0;
	capture.Take();
}

TEST_F(PlayerMovementTest, ADeadMarinesViewSinksAndAPressAsksForANewLife)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	player().playerstate = PST_DEAD;
	player().respawn_time = room->level().time + 10;
	Tics(50);
	EXPECT_EQ(player().viewheight, 6.0);
	EXPECT_EQ(player().viewz, 6.0);
	// Too early: the press does nothing.
	room->level().time = player().respawn_time - 5;
	player().cmd.ucmd.buttons = 2;
	Tics(1);
	EXPECT_EQ(player().playerstate, PST_DEAD);
	// A held button is not a new press.
	room->level().time = player().respawn_time;
	Tics(1);
	EXPECT_EQ(player().playerstate, PST_DEAD);
	player().cmd.ucmd.buttons = 0;
	Tics(1);
	player().cmd.ucmd.buttons = 2;
	Tics(1);
	EXPECT_EQ(player().playerstate, PST_REBORN);
	capture.Take();
}
