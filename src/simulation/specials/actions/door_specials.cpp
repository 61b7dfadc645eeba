// The door specials: their arguments turned into door starts.

#include "simulation/specials/actions/special_handlers.h"
#include "level/gamedefs/key_locks.h"
#include "simulation/specials/movers/doors.h"

int LS_Door_Close(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int lightTag, int, int)
{
	return EV_DoDoor(level, DDoor::doorClose, line, activator, tag, SpecialSpeed(speed), 0, 0, lightTag);
}

int LS_Door_Open(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int lightTag, int, int)
{
	return EV_DoDoor(level, DDoor::doorOpen, line, activator, tag, SpecialSpeed(speed), 0, 0, lightTag);
}

int LS_Door_Raise(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int delay,
	int lightTag, int)
{
	return EV_DoDoor(level, DDoor::doorRaise, line, activator, tag, SpecialSpeed(speed), delay, 0, lightTag);
}

int LS_Door_LockedRaise(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int delay,
	int lock, int lightTag)
{
	// Without a delay the door opens and stays open.
	return EV_DoDoor(level, delay != 0 ? DDoor::doorRaise : DDoor::doorOpen, line, activator, tag, SpecialSpeed(speed),
		delay, lock, lightTag);
}

int LS_Door_WaitRaise(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int delay,
	int wait, int lightTag)
{
	return EV_DoDoor(level, DDoor::doorWaitRaise, line, activator, tag, SpecialSpeed(speed), delay, 0, lightTag, false, wait);
}

int LS_Door_WaitClose(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int wait,
	int lightTag, int)
{
	return EV_DoDoor(level, DDoor::doorWaitClose, line, activator, tag, SpecialSpeed(speed), 0, 0, lightTag, false, wait);
}

int LS_Door_CloseWaitOpen(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed,
	int delay, int lightTag, int)
{
	return EV_DoDoor(level, DDoor::doorCloseWaitOpen, line, activator, tag, SpecialSpeed(speed), OcticsToTics(delay), 0,
		lightTag);
}

int LS_Generic_Door(FLevelLocals* level, line_t* line, AActor* activator, bool, int tagOrLight, int speed, int kind,
	int delay, int lock)
{
	static const DDoor::EVlDoor kinds[] = { DDoor::doorRaise, DDoor::doorOpen, DDoor::doorCloseWaitOpen,
		DDoor::doorClose };
	const int chosen = kind & 63;
	if (chosen > 3) return 0;
	// With 0x80 the first argument names the lights, and the door is the
	// line's back sector.
	const bool lightFirst = (kind & 0x80) != 0;
	const int tag = lightFirst ? 0 : tagOrLight;
	const int lightTag = lightFirst ? tagOrLight : 0;
	return EV_DoDoor(level, kinds[chosen], line, activator, tag, SpecialSpeed(speed), OcticsToTics(delay), lock, lightTag,
		(kind & 0x40) != 0);
}

int LS_Door_Animated(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int delay,
	int lock, int)
{
	if (lock != 0 && !P_CheckKeys(activator, lock, tag != 0))
	{
		return 0;
	}
	// A sliding door's speed and delay count tics as they stand.
	return EV_SlidingDoor(level, line, activator, tag, speed, delay, DAnimatedDoor::adOpenClose);
}

int LS_Door_AnimatedClose(FLevelLocals* level, line_t* line, AActor* activator, bool, int tag, int speed, int, int,
	int)
{
	return EV_SlidingDoor(level, line, activator, tag, speed, -1, DAnimatedDoor::adClose);
}
