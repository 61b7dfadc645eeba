// The lift and pillar specials: their arguments turned into lift and pillar
// starts.

#include "level/gamedefs/game_info.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/movers/pillars.h"
#include "simulation/specials/movers/platforms.h"

int LS_Plat_PerpetualRaise(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay, int, int)
{
	return EV_DoPlat(level, tag, line, DPlat::platPerpetualRaise, 0, SpecialSpeed(speed), delay, 8, 0);
}

int LS_Plat_PerpetualRaiseLip(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay,
	int lip, int)
{
	return EV_DoPlat(level, tag, line, DPlat::platPerpetualRaise, 0, SpecialSpeed(speed), delay, lip, 0);
}

int LS_Plat_Stop(FLevelLocals* level, line_t*, AActor*, bool, int tag, int remove, int, int, int)
{
	const bool removing = remove == 1 ? false : remove == 2 ? true : gameinfo.gametype == GAME_Hexen;
	EV_StopPlat(level, tag, removing);
	return 1;
}

int LS_Plat_DownWaitUpStay(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay, int, int)
{
	return EV_DoPlat(level, tag, line, DPlat::platDownWaitUpStay, 0, SpecialSpeed(speed), delay, 8, 0);
}

int LS_Plat_DownWaitUpStayLip(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay,
	int lip, int sound)
{
	return EV_DoPlat(level, tag, line, sound != 0 ? DPlat::platDownWaitUpStayStone : DPlat::platDownWaitUpStay, 0,
		SpecialSpeed(speed), delay, lip, 0);
}

int LS_Plat_UpWaitDownStay(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay, int, int)
{
	return EV_DoPlat(level, tag, line, DPlat::platUpWaitDownStay, 0, SpecialSpeed(speed), delay, 0, 0);
}

int LS_Plat_UpNearestWaitDownStay(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay,
	int, int)
{
	return EV_DoPlat(level, tag, line, DPlat::platUpNearestWaitDownStay, 0, SpecialSpeed(speed), delay, 0, 0);
}

int LS_Plat_DownByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay, int height,
	int)
{
	return EV_DoPlat(level, tag, line, DPlat::platDownByValue, height * 8., SpecialSpeed(speed), delay, 0, 0);
}

int LS_Plat_UpByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay, int height, int)
{
	return EV_DoPlat(level, tag, line, DPlat::platUpByValue, height * 8., SpecialSpeed(speed), delay, 0, 0);
}

int LS_Plat_UpByValueStayTx(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int,
	int)
{
	return EV_DoPlat(level, tag, line, DPlat::platUpByValueStay, height * 8., SpecialSpeed(speed), 0, 0, 2);
}

int LS_Plat_RaiseAndStayTx0(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int lockout, int,
	int)
{
	DPlat::EPlatType type = gameinfo.gametype == GAME_Heretic ? DPlat::platRaiseAndStayLockout : DPlat::platRaiseAndStay;
	if (lockout == 1) type = DPlat::platRaiseAndStay;
	else if (lockout == 2) type = DPlat::platRaiseAndStayLockout;
	return EV_DoPlat(level, tag, line, type, 0, SpecialSpeed(speed), 0, 0, 1);
}

int LS_Plat_ToggleCeiling(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int, int, int)
{
	return EV_DoPlat(level, tag, line, DPlat::platToggle, 0, 0, 0, 0, 0);
}

int LS_Generic_Lift(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int delay, int kind,
	int height)
{
	DPlat::EPlatType type = DPlat::platUpByValue;
	switch (kind)
	{
	case 1: type = DPlat::platDownWaitUpStay; break;
	case 2: type = DPlat::platDownToNearestFloor; break;
	case 3: type = DPlat::platDownToLowestCeiling; break;
	case 4: type = DPlat::platPerpetualRaise; break;
	default: break;
	}
	return EV_DoPlat(level, tag, line, type, height * 8., SpecialSpeed(speed), OcticsToTics(delay), 0, 0);
}

int LS_Pillar_Build(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height, int, int)
{
	return EV_DoPillar(level, DPillar::pillarBuild, line, tag, SpecialSpeed(speed), height, 0, -1, false);
}

int LS_Pillar_BuildAndCrush(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int crush, int mode)
{
	return EV_DoPillar(level, DPillar::pillarBuild, line, tag, SpecialSpeed(speed), height, 0, crush, HexenCrush(mode));
}

int LS_Pillar_Open(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int floorDistance,
	int ceilingDistance, int)
{
	return EV_DoPillar(level, DPillar::pillarOpen, line, tag, SpecialSpeed(speed), floorDistance, ceilingDistance, -1,
		false);
}
