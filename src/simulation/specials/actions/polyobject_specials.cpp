// The polyobject specials: their byte arguments turned into polyobject
// starts. The variants named "OR" override a polyobject already moving.

#include "level/level_locals.h"
#include "level/sound_sequences.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/movers/polyobject_movers.h"
#include "world/actor.h"

namespace
{

// A byte angle: 256 to the turn.
DAngle ByteAngle(int value)
{
	return DAngle::fromDeg(value * (90. / 64));
}

// The point of the first thing with the spot's id; false for id 0 or none.
bool SpotPoint(FLevelLocals* level, int tid, DVector2& point)
{
	if (tid == 0) return false;
	AActor* spot = level->SelectActorFromTID(tid, 0, nullptr);
	if (spot == nullptr) return false;
	point = { spot->pos.X, spot->pos.Y };
	return true;
}

}

int LS_Polyobj_RotateLeft(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle, int, int)
{
	return EV_RotatePoly(level, line, poly, speed, angle, 1, false);
}

int LS_Polyobj_RotateRight(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle, int, int)
{
	return EV_RotatePoly(level, line, poly, speed, angle, -1, false);
}

int LS_Polyobj_OR_RotateLeft(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle, int,
	int)
{
	return EV_RotatePoly(level, line, poly, speed, angle, 1, true);
}

int LS_Polyobj_OR_RotateRight(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle, int,
	int)
{
	return EV_RotatePoly(level, line, poly, speed, angle, -1, true);
}

int LS_Polyobj_Move(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle, int distance,
	int)
{
	return EV_MovePoly(level, line, poly, SpecialSpeed(speed), ByteAngle(angle), distance, false);
}

int LS_Polyobj_MoveTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle,
	int distance, int)
{
	return EV_MovePoly(level, line, poly, SpecialSpeed(speed), ByteAngle(angle), distance * 8., false);
}

int LS_Polyobj_OR_Move(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle,
	int distance, int)
{
	return EV_MovePoly(level, line, poly, SpecialSpeed(speed), ByteAngle(angle), distance, true);
}

int LS_Polyobj_OR_MoveTimes8(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle,
	int distance, int)
{
	return EV_MovePoly(level, line, poly, SpecialSpeed(speed), ByteAngle(angle), distance * 8., true);
}

int LS_Polyobj_MoveTo(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int x, int y, int)
{
	return EV_MovePolyTo(level, line, poly, SpecialSpeed(speed), DVector2(x, y), false);
}

int LS_Polyobj_OR_MoveTo(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int x, int y, int)
{
	return EV_MovePolyTo(level, line, poly, SpecialSpeed(speed), DVector2(x, y), true);
}

int LS_Polyobj_MoveToSpot(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int tid, int, int)
{
	DVector2 point;
	if (!SpotPoint(level, tid, point)) return 0;
	return EV_MovePolyTo(level, line, poly, SpecialSpeed(speed), point, false);
}

int LS_Polyobj_OR_MoveToSpot(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int tid, int,
	int)
{
	DVector2 point;
	if (!SpotPoint(level, tid, point)) return 0;
	return EV_MovePolyTo(level, line, poly, SpecialSpeed(speed), point, true);
}

int LS_Polyobj_DoorSwing(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle, int delay,
	int)
{
	// The swing starter converts the speed itself.
	return EV_OpenPolyDoor(level, line, poly, speed, ByteAngle(angle), delay, 0, PODOOR_SWING);
}

int LS_Polyobj_DoorSlide(FLevelLocals* level, line_t* line, AActor*, bool, int poly, int speed, int angle,
	int distance, int delay)
{
	return EV_OpenPolyDoor(level, line, poly, SpecialSpeed(speed), ByteAngle(angle), delay, distance, PODOOR_SLIDE);
}

int LS_Polyobj_Stop(FLevelLocals* level, line_t*, AActor*, bool, int poly, int, int, int, int)
{
	return EV_StopPoly(level, poly);
}

int LS_Polyobj_StopSound(FLevelLocals* level, line_t*, AActor*, bool, int poly, int, int, int, int)
{
	if (FPolyObj* found = PO_GetPolyobj(level, poly)) SN_StopSequence(found);
	return 1;
}
