// The ceiling and crusher specials: their arguments turned into ceiling
// starts, crusher stops and stasis.

#include "level/gamedefs/game_info.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/movers/ceilings.h"

namespace
{

bool IsHexen()
{
	return gameinfo.gametype == GAME_Hexen;
}

// The crush-mode argument: 1 Doom, 2 Hexen, 3 slow-down; anything else the
// game's default, which slow-down variants pick by the speed arguments.
DCeiling::ECrushMode CrushMode(int mode, DCeiling::ECrushMode fallback)
{
	switch (mode)
	{
	case 1: return DCeiling::DoomCrush;
	case 2: return DCeiling::HexenCrush;
	case 3: return DCeiling::SlowCrush;
	default: return fallback;
	}
}

DCeiling::ECrushMode GameMode(int mode)
{
	return CrushMode(mode, IsHexen() ? DCeiling::HexenCrush : DCeiling::DoomCrush);
}

DCeiling::ECrushMode GameMode8(int mode, int speed)
{
	return CrushMode(mode, IsHexen() ? DCeiling::HexenCrush : speed == 8 ? DCeiling::SlowCrush : DCeiling::DoomCrush);
}

DCeiling::ECrushMode GameMode88(int mode, int speed1, int speed2)
{
	return CrushMode(mode,
		IsHexen() ? DCeiling::HexenCrush : speed1 == 8 && speed2 == 8 ? DCeiling::SlowCrush : DCeiling::DoomCrush);
}

int Ceiling(FLevelLocals* level, DCeiling::ECeiling type, line_t* line, int tag, double speed, double speed2,
	double height, int crush, int silent, int change, DCeiling::ECrushMode mode)
{
	return EV_DoCeiling(level, type, line, tag, speed, speed2, height, crush, silent, change, mode);
}

}

int LS_Ceiling_LowerByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int change, int crush)
{
	return Ceiling(level, DCeiling::DownByValue, line, tag, SpecialSpeed(speed), 0, height, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_RaiseByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int change, int crush)
{
	return Ceiling(level, DCeiling::UpByValue, line, tag, SpecialSpeed(speed), 0, height, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_CrushAndRaise(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int crush, int mode,
	int)
{
	return Ceiling(level, DCeiling::CrushAndRaise, line, tag, SpecialSpeed(speed), SpecialSpeed(speed) / 2, 8, crush, 0,
		0, GameMode(mode));
}

int LS_Ceiling_LowerAndCrush(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int crush, int mode,
	int)
{
	return Ceiling(level, DCeiling::DownAndCrush, line, tag, SpecialSpeed(speed), SpecialSpeed(speed), 8, crush, 0, 0,
		GameMode8(mode, speed));
}

int LS_Ceiling_CrushStop(FLevelLocals* level, line_t*, AActor*, bool, int tag, int remove, int, int, int)
{
	const bool removeIt = remove == 1 ? false : remove == 2 ? true : IsHexen();
	return EV_CeilingCrushStop(level, tag, removeIt);
}

int LS_Ceiling_CrushRaiseAndStay(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int crush,
	int mode, int)
{
	return Ceiling(level, DCeiling::CrushRaiseAndStay, line, tag, SpecialSpeed(speed), SpecialSpeed(speed) / 2, 8, crush,
		0, 0, GameMode(mode));
}

int LS_Ceiling_MoveToValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int negative, int change)
{
	return Ceiling(level, DCeiling::ToValue, line, tag, SpecialSpeed(speed), 0, negative != 0 ? -double(height) : double(height), -1, 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_MoveToValueTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int negative, int change)
{
	const double value = height * 8.;
	return Ceiling(level, DCeiling::ToValue, line, tag, SpecialSpeed(speed), 0, negative != 0 ? -value : value, -1, 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_LowerAndCrushDist(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int crush,
	int distance, int mode)
{
	return Ceiling(level, DCeiling::DownAndCrush, line, tag, SpecialSpeed(speed), SpecialSpeed(speed), distance, crush,
		0, 0, GameMode8(mode, speed));
}

int LS_Ceiling_CrushAndRaiseSilentDist(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int distance,
	int speed, int crush, int mode)
{
	return Ceiling(level, DCeiling::CrushAndRaise, line, tag, SpecialSpeed(speed), SpecialSpeed(speed), distance, crush,
		1, 0, GameMode8(mode, speed));
}

int LS_Ceiling_CrushAndRaiseDist(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int distance, int speed,
	int crush, int mode)
{
	return Ceiling(level, DCeiling::CrushAndRaise, line, tag, SpecialSpeed(speed), SpecialSpeed(speed), distance, crush,
		0, 0, GameMode8(mode, speed));
}

int LS_Generic_Crusher2(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int downSpeed, int upSpeed,
	int silent, int crush)
{
	return Ceiling(level, DCeiling::CrushAndRaise, line, tag, SpecialSpeed(downSpeed), SpecialSpeed(upSpeed), 0, crush,
		silent != 0 ? 2 : 0, 0, DCeiling::HexenCrush);
}

int LS_Ceiling_LowerToHighestFloor(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int gap)
{
	return Ceiling(level, DCeiling::DownToHighestNeighbourFloor, line, tag, SpecialSpeed(speed), 0, gap, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_LowerInstant(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int height, int change,
	int crush)
{
	return Ceiling(level, DCeiling::DownInstant, line, tag, 0, 0, height * 8., Crush(crush), 0, ChangeMode(change),
		DCeiling::DoomCrush);
}

int LS_Ceiling_RaiseInstant(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int height, int change,
	int)
{
	return Ceiling(level, DCeiling::UpInstant, line, tag, 0, 0, height * 8., -1, 0, ChangeMode(change),
		DCeiling::DoomCrush);
}

int LS_Ceiling_CrushRaiseAndStayA(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int downSpeed,
	int upSpeed, int crush, int mode)
{
	return Ceiling(level, DCeiling::CrushRaiseAndStay, line, tag, SpecialSpeed(downSpeed), SpecialSpeed(upSpeed), 0,
		crush, 0, 0, GameMode(mode));
}

int LS_Ceiling_CrushAndRaiseA(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int downSpeed, int upSpeed,
	int crush, int mode)
{
	return Ceiling(level, DCeiling::CrushAndRaise, line, tag, SpecialSpeed(downSpeed), SpecialSpeed(upSpeed), 0, crush,
		0, 0, GameMode88(mode, downSpeed, upSpeed));
}

int LS_Ceiling_CrushAndRaiseSilentA(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int downSpeed,
	int upSpeed, int crush, int mode)
{
	return Ceiling(level, DCeiling::CrushAndRaise, line, tag, SpecialSpeed(downSpeed), SpecialSpeed(upSpeed), 0, crush,
		1, 0, GameMode88(mode, downSpeed, upSpeed));
}

int LS_Ceiling_RaiseByValueTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int change, int)
{
	return Ceiling(level, DCeiling::UpByValue, line, tag, SpecialSpeed(speed), 0, height * 8., -1, 0, ChangeMode(change),
		DCeiling::DoomCrush);
}

int LS_Ceiling_LowerByValueTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int change, int)
{
	return Ceiling(level, DCeiling::DownByValue, line, tag, SpecialSpeed(speed), 0, height * 8., -1, 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

namespace
{

int GenericCrusher(FLevelLocals* level, line_t* line, int tag, int downSpeed, int upSpeed, int silent, int crush,
	double height)
{
	const DCeiling::ECrushMode mode = downSpeed < 25 && upSpeed < 25 ? DCeiling::SlowCrush : DCeiling::DoomCrush;
	return Ceiling(level, DCeiling::CrushAndRaise, line, tag, SpecialSpeed(downSpeed), SpecialSpeed(upSpeed), height,
		crush, silent != 0 ? 2 : 0, 0, mode);
}

}

int LS_Generic_Crusher(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int downSpeed, int upSpeed,
	int silent, int crush)
{
	return GenericCrusher(level, line, tag, downSpeed, upSpeed, silent, crush, 0);
}

int LS_Generic_CrusherDist(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int downSpeed, int upSpeed,
	int silent, int crush)
{
	return GenericCrusher(level, line, tag, downSpeed, upSpeed, silent, crush, 8);
}

int LS_Ceiling_RaiseToNearest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int,
	int)
{
	return Ceiling(level, DCeiling::UpToNextCeiling, line, tag, SpecialSpeed(speed), 0, 0, -1, 0, ChangeMode(change),
		DCeiling::DoomCrush);
}

int LS_Ceiling_LowerToLowest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int)
{
	return Ceiling(level, DCeiling::DownToLowestNeighbourCeiling, line, tag, SpecialSpeed(speed), 0, 0, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_LowerToFloor(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int gap)
{
	return Ceiling(level, DCeiling::DownToFloor, line, tag, SpecialSpeed(speed), 0, gap, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_CrushRaiseAndStaySilA(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int downSpeed,
	int upSpeed, int crush, int mode)
{
	return Ceiling(level, DCeiling::CrushRaiseAndStay, line, tag, SpecialSpeed(downSpeed), SpecialSpeed(upSpeed), 0,
		crush, 1, 0, GameMode(mode));
}

int LS_Ceiling_RaiseToHighest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int,
	int)
{
	return Ceiling(level, DCeiling::UpToHighestNeighbourCeiling, line, tag, SpecialSpeed(speed), 0, 0, -1, 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_ToHighestInstant(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int change, int crush, int,
	int)
{
	return Ceiling(level, DCeiling::DownToHighestNeighbourCeiling, line, tag, 2, 0, 0, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_LowerToNearest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int)
{
	return Ceiling(level, DCeiling::DownToNextCeiling, line, tag, SpecialSpeed(speed), 0, 0, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_RaiseToLowest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int,
	int)
{
	return Ceiling(level, DCeiling::UpToLowestNeighbourCeiling, line, tag, SpecialSpeed(speed), 0, 0, -1, 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_RaiseToHighestFloor(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int, int)
{
	return Ceiling(level, DCeiling::UpToHighestNeighbourFloor, line, tag, SpecialSpeed(speed), 0, 0, -1, 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_ToFloorInstant(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int change, int crush,
	int gap, int)
{
	return Ceiling(level, DCeiling::UpToFloor, line, tag, 2, 0, gap, Crush(crush), 0, ChangeMode(change),
		DCeiling::DoomCrush);
}

int LS_Ceiling_RaiseByTexture(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int,
	int)
{
	return Ceiling(level, DCeiling::UpByShortestUpper, line, tag, SpecialSpeed(speed), 0, 0, -1, 0, ChangeMode(change),
		DCeiling::DoomCrush);
}

int LS_Ceiling_LowerByTexture(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int)
{
	return Ceiling(level, DCeiling::DownByShortestUpper, line, tag, SpecialSpeed(speed), 0, 0, Crush(crush), 0,
		ChangeMode(change), DCeiling::DoomCrush);
}

int LS_Ceiling_MoveToValueAndCrush(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int crush, int mode)
{
	return Ceiling(level, DCeiling::ToValue, line, tag, SpecialSpeed(speed), 0, height, Crush(crush), 0, 0,
		GameMode8(mode, speed));
}

int LS_Generic_Ceiling(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int target,
	int flags)
{
	static const DCeiling::ECeiling upward[6] = { DCeiling::UpToHighestNeighbourCeiling,
		DCeiling::UpToLowestNeighbourCeiling, DCeiling::UpToNextCeiling, DCeiling::UpToHighestNeighbourFloor,
		DCeiling::UpToFloor, DCeiling::UpByShortestUpper };
	static const DCeiling::ECeiling downward[6] = { DCeiling::DownToHighestNeighbourCeiling,
		DCeiling::DownToLowestNeighbourCeiling, DCeiling::DownToNextCeiling, DCeiling::DownToHighestNeighbourFloor,
		DCeiling::DownToFloor, DCeiling::DownByShortestUpper };
	const bool up = (flags & 8) != 0;
	DCeiling::ECeiling type = up ? DCeiling::UpByValue : DCeiling::DownByValue;
	if (target >= 1 && target <= 6) type = up ? upward[target - 1] : downward[target - 1];
	return Ceiling(level, type, line, tag, SpecialSpeed(speed), SpecialSpeed(speed), height, (flags & 16) ? 20 : -1, 0,
		flags & 7, DCeiling::DoomCrush);
}

int LS_Ceiling_Stop(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int, int, int)
{
	return EV_StopCeiling(level, tag, line);
}
