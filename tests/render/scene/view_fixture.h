#pragma once
// A console player standing in a small level, a clock the test moves by
// hand, and the view globals put back between cases: what the view set-up
// and the screen blends read.

#include "support/actor_fixtures.h"

#include <cmath>

#include "console/cvars.h"
#include "level/interpolation_path.h"
#include "utility/clock.h"
#include "render/scene/view_setup.h"
#include "support/level_builder.h"
#include "world/viewpoint.h"
#include "world/world_state.h"
#include "draw2d/video.h"

namespace viewtest
{

// Nanoseconds of the fake clock.
inline int64_t ClockNow = 0;

inline int64_t FakeNow()
{
	return ClockNow;
}

inline void FakeSleep(uint64_t milliseconds)
{
	ClockNow += int64_t(milliseconds) * 1000000;
}

constexpr int64_t ClockStart = 1000000000;

constexpr ClockSource FakeClock = { &FakeNow, &FakeSleep };

class ViewFixture : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		// The clock reads 0 as "no frame yet": the first frame starts a
		// second after the time base.
		ClockNow = 0;
		I_ResetClock();
		I_SetClockSource(&FakeClock);
		I_InitTime();
		ClockNow = ClockStart;
		I_SetFrameTime();
		R_FreePastViewers();
		MainViewpoint = FRenderViewpoint();
		SkipViewInterpolation = false;
		InterpolationSuspended = false;
		cl_capfps = false;
		consoleplayer = 0;

		room = builder.AddSector(0, 128);
		builder.Box(-512, -512, 512, 512, room);
		builder.Finish();

		MakePawn(nullptr);
	}

	// The console player's pawn, of the class (Actor for null), at the
	// room's centre on the floor.
	void MakePawn(PClassActor* cls)
	{
		pawn = Spawn(cls);
		pawn->Level = &builder.level;
		pawn->pos = TVector3<double>(0, 0, 0);
		pawn->Height = 56;
		pawn->Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0));
		pawn->ViewAngles = pawn->Angles;
		player = &players[0];
		playeringame[0] = true;
		player->mo = pawn;
		player->camera = pawn;
		player->viewz = 41;
		player->fixedcolormap = -1;
		player->fixedlightlevel = -1;
		player->MinPitch = -90;
		player->MaxPitch = 90;
		pawn->player = player;
	}

	void TearDown() override
	{
		R_FreePastViewers();
		MainViewpoint = FRenderViewpoint();
		SkipViewInterpolation = false;
		cl_capfps = false;
		I_SetClockSource(nullptr);
		I_ResetClock();
		ActorFixture::TearDown();
	}

	// Moves the clock to the given tic and fraction of it and takes that as
	// the frame start.
	void SetFrameTime(int tic, double fraction)
	{
		ClockNow = ClockStart + int64_t((tic + fraction) * 1e9 / GameTicRate + 0.5);
		I_SetFrameTime();
	}

	void Setup(AActor* actor = nullptr)
	{
		R_SetupFrame(MainViewpoint, MainViewWindow, actor != nullptr ? actor : pawn);
	}

	InterpolationViewer& Viewer(AActor* camera)
	{
		for (InterpolationViewer& viewer : PastViewers)
		{
			if (viewer.Camera == camera)
			{
				return viewer;
			}
		}
		ADD_FAILURE() << "no interpolation record for the camera";
		static InterpolationViewer none;
		return none;
	}

	testsupport::LevelBuilder builder;
	int room = 0;
	AActor* pawn = nullptr;
	player_t* player = nullptr;
};

}
