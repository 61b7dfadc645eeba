// The stair and donut specials: their arguments turned into staircases and
// donuts.

#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/movers/floors.h"

namespace
{

// The stair builder's special-use bits: 1 follow sector specials 26 and 27,
// 2 synchronise the steps, 4 the first step crushes.
constexpr int FollowSpecials = 1;
constexpr int Synchronised = 2;
constexpr int FirstStepCrushes = 4;

int Stairs(FLevelLocals* level, line_t* line, int tag, DFloor::EStair direction, int height, int speed, int delay,
	int reset, int mode)
{
	return EV_BuildStairs(level, tag, direction, line, height, SpecialSpeed(speed), delay, reset, 0, mode);
}

}

int LS_Stairs_BuildDown(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int delay,
	int reset)
{
	return Stairs(level, line, tag, DFloor::buildDown, height, speed, delay, reset, FollowSpecials);
}

int LS_Stairs_BuildUp(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int delay,
	int reset)
{
	return Stairs(level, line, tag, DFloor::buildUp, height, speed, delay, reset, FollowSpecials);
}

int LS_Stairs_BuildDownSync(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int reset, int)
{
	return Stairs(level, line, tag, DFloor::buildDown, height, speed, 0, reset, FollowSpecials | Synchronised);
}

int LS_Stairs_BuildUpSync(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int reset,
	int)
{
	return Stairs(level, line, tag, DFloor::buildUp, height, speed, 0, reset, FollowSpecials | Synchronised);
}

int LS_Stairs_BuildUpDoom(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int delay,
	int reset)
{
	return Stairs(level, line, tag, DFloor::buildUp, height, speed, delay, reset, 0);
}

int LS_Stairs_BuildDownDoom(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int delay, int reset)
{
	return Stairs(level, line, tag, DFloor::buildDown, height, speed, delay, reset, 0);
}

int LS_Stairs_BuildUpDoomSync(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int reset, int)
{
	return Stairs(level, line, tag, DFloor::buildUp, height, speed, 0, reset, Synchronised);
}

int LS_Stairs_BuildDownDoomSync(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int reset, int)
{
	return Stairs(level, line, tag, DFloor::buildDown, height, speed, 0, reset, Synchronised);
}

int LS_Stairs_BuildUpDoomCrush(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int delay, int reset)
{
	return Stairs(level, line, tag, DFloor::buildUp, height, speed, delay, reset, FirstStepCrushes);
}

int LS_Generic_Stairs(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int flags,
	int reset)
{
	const DFloor::EStair direction = (flags & 1) ? DFloor::buildUp : DFloor::buildDown;
	const bool started =
		EV_BuildStairs(level, tag, direction, line, height, SpecialSpeed(speed), 0, reset, flags & 2, 0);
	// A repeatable line builds the other way next time.
	if (started && line != nullptr && (line->flags & ML_REPEAT_SPECIAL) && line->special == 204)
	{
		line->args[3] ^= 1;
	}
	return started;
}

int LS_Floor_Donut(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int pillarSpeed, int slimeSpeed, int,
	int)
{
	return EV_DoDonut(level, tag, line, SpecialSpeed(pillarSpeed), SpecialSpeed(slimeSpeed));
}
