// The floor specials: their arguments turned into floor starts.

#include "level/gamedefs/game_info.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/movers/floors.h"

namespace
{

int Floor(FLevelLocals* level, DFloor::EFloor type, line_t* line, int tag, int speed, double height, int crush,
	int change, bool hexencrush, bool hereticlower = false)
{
	return EV_DoFloor(level, type, line, tag, SpecialSpeed(speed), height, crush, change, hexencrush, hereticlower);
}

}

int LS_Floor_LowerByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int change,
	int)
{
	return Floor(level, DFloor::floorLowerByValue, line, tag, speed, height, -1, ChangeMode(change), false);
}

int LS_Floor_LowerToLowest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int, int)
{
	return Floor(level, DFloor::floorLowerToLowest, line, tag, speed, 0, -1, ChangeMode(change), false);
}

int LS_Floor_LowerToNearest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int, int)
{
	return Floor(level, DFloor::floorLowerToNearest, line, tag, speed, 0, -1, ChangeMode(change), false);
}

int LS_Floor_RaiseByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int change, int crush)
{
	return Floor(level, DFloor::floorRaiseByValue, line, tag, speed, height, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_RaiseToHighest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int)
{
	return Floor(level, DFloor::floorRaiseToHighest, line, tag, speed, 0, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_RaiseToNearest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int)
{
	return Floor(level, DFloor::floorRaiseToNearest, line, tag, speed, 0, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_RaiseAndCrush(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int crush, int mode,
	int)
{
	return Floor(level, DFloor::floorRaiseAndCrush, line, tag, speed, 0, crush, 0, HexenCrush(mode));
}

int LS_Floor_RaiseByValueTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int change, int crush)
{
	return Floor(level, DFloor::floorRaiseByValue, line, tag, speed, height * 8., Crush(crush), ChangeMode(change), true);
}

int LS_Floor_LowerByValueTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int change, int)
{
	return Floor(level, DFloor::floorLowerByValue, line, tag, speed, height * 8., -1, ChangeMode(change), false);
}

int LS_Floor_MoveToValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int negative, int change)
{
	return Floor(level, DFloor::floorMoveToValue, line, tag, speed, negative != 0 ? -double(height) : double(height), -1,
		ChangeMode(change), false);
}

int LS_Floor_LowerInstant(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int height, int change, int)
{
	return Floor(level, DFloor::floorLowerInstant, line, tag, 0, height * 8., -1, ChangeMode(change), false);
}

int LS_Floor_RaiseInstant(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int height, int change,
	int crush)
{
	return Floor(level, DFloor::floorRaiseInstant, line, tag, 0, height * 8., Crush(crush), ChangeMode(change), true);
}

int LS_Floor_MoveToValueTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int negative, int change)
{
	return Floor(level, DFloor::floorMoveToValue, line, tag, speed, negative != 0 ? -(height * 8.) : height * 8., -1,
		ChangeMode(change), false);
}

int LS_Floor_RaiseAndCrushDoom(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int crush,
	int mode, int)
{
	return Floor(level, DFloor::floorRaiseAndCrushDoom, line, tag, speed, 0, crush, 0, HexenCrush(mode));
}

int LS_Floor_RaiseToLowestCeiling(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int)
{
	return Floor(level, DFloor::floorRaiseToLowestCeiling, line, tag, speed, 0, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_RaiseByValueTxTy(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int,
	int)
{
	return Floor(level, DFloor::floorRaiseAndChange, line, tag, speed, height, -1, 0, false);
}

int LS_Floor_RaiseByTexture(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int)
{
	return Floor(level, DFloor::floorRaiseByTexture, line, tag, speed, 0, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_LowerToLowestTxTy(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int,
	int)
{
	return Floor(level, DFloor::floorLowerAndChange, line, tag, speed, height, -1, 0, false);
}

int LS_Floor_LowerToHighest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int adjust,
	int force, int)
{
	return Floor(level, DFloor::floorLowerToHighest, line, tag, speed, adjust - 128., -1, 0, false, force == 1);
}

int LS_Floor_LowerToHighestEE(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int,
	int)
{
	return Floor(level, DFloor::floorLowerToHighest, line, tag, speed, 0, -1, ChangeMode(change), false);
}

int LS_Floor_RaiseToLowest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int change, int crush, int, int)
{
	return Floor(level, DFloor::floorRaiseToLowest, line, tag, 16, 0, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_LowerToLowestCeiling(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int, int gap)
{
	return Floor(level, DFloor::floorLowerToLowestCeiling, line, tag, speed, gap, -1, ChangeMode(change), true);
}

int LS_Floor_RaiseToCeiling(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change,
	int crush, int gap)
{
	return Floor(level, DFloor::floorRaiseToCeiling, line, tag, speed, gap, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_ToCeilingInstant(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int change, int crush,
	int gap, int)
{
	return Floor(level, DFloor::floorLowerToCeiling, line, tag, 0, gap, Crush(crush), ChangeMode(change), true);
}

int LS_Floor_LowerByTexture(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int change, int,
	int)
{
	return Floor(level, DFloor::floorLowerByTexture, line, tag, speed, 0, -1, ChangeMode(change), true);
}

int LS_Floor_MoveToValueAndCrush(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int crush, int mode)
{
	return Floor(level, DFloor::floorMoveToValue, line, tag, speed, height, crush > 0 ? crush - 1 : -2, 0,
		HexenCrush(mode));
}

int LS_Generic_Floor(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int target,
	int flags)
{
	static const DFloor::EFloor upward[6] = { DFloor::floorRaiseToHighest, DFloor::floorRaiseToLowest,
		DFloor::floorRaiseToNearest, DFloor::floorRaiseToLowestCeiling, DFloor::floorRaiseToCeiling,
		DFloor::floorRaiseByTexture };
	static const DFloor::EFloor downward[6] = { DFloor::floorLowerToHighest, DFloor::floorLowerToLowest,
		DFloor::floorLowerToNearest, DFloor::floorLowerToLowestCeiling, DFloor::floorLowerToCeiling,
		DFloor::floorLowerByTexture };
	const bool up = (flags & 8) != 0;
	DFloor::EFloor type = up ? DFloor::floorRaiseByValue : DFloor::floorLowerByValue;
	if (target >= 1 && target <= 6) type = up ? upward[target - 1] : downward[target - 1];
	return Floor(level, type, line, tag, speed, height, (flags & 16) ? 20 : -1, flags & 7, true);
}

int LS_Floor_CrushStop(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int, int, int)
{
	return EV_FloorCrushStop(level, tag, line);
}

int LS_Floor_Stop(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int, int, int)
{
	return EV_StopFloor(level, tag, line);
}
