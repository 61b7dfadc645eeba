// The specials that move things by teleport: to a destination spot, to
// another line, in groups and out of tagged sectors.

#include "level/level_locals.h"
#include "simulation/specials/actions/special_handlers.h"
#include "world/actor.h"
#include "world/label_lists.h"

int LS_Teleport(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int tid, int tag, int noSourceFog,
	int, int)
{
	const int flags = TPF_FDCOMPAT | TPF_DESTFOG | (noSourceFog != 0 ? 0 : TPF_SOURCEFOG);
	return level->EV_Teleport(tid, tag, line, backSide, activator, flags);
}

int LS_Teleport_NoFog(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int tid, int angleMode,
	int tag, int keepHeight, int)
{
	int flags = 0;
	switch (angleMode)
	{
	case 0: flags = TPF_KEEPANGLE; break;
	// Turning relative to the line needs the line.
	case 2: flags = line != nullptr ? TPF_KEEPANGLE | TPF_ROTATEBOOM : 0; break;
	case 3: flags = line != nullptr ? TPF_KEEPANGLE | TPF_ROTATEBOOMINVERSE : 0; break;
	default: break;
	}
	if (keepHeight != 0)
	{
		flags |= TPF_KEEPHEIGHT;
	}
	return level->EV_Teleport(tid, tag, line, backSide, activator, flags);
}

int LS_Teleport_NoStop(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int tid, int tag, int noFog,
	int, int)
{
	const int flags = TPF_DESTFOG | TPF_KEEPVELOCITY | (noFog != 0 ? 0 : TPF_SOURCEFOG);
	return level->EV_Teleport(tid, tag, line, backSide, activator, flags);
}

int LS_Teleport_ZombieChanger(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int tid, int tag,
	int, int, int)
{
	// Triggered by a projectile line there is nobody to change.
	if (activator == nullptr)
	{
		return 0;
	}
	level->EV_Teleport(tid, tag, line, backSide, activator, 0);
	if (activator->health >= 0)
	{
		const FName pain = NAME_Pain;
		activator->SetState(FindState(activator->GetClass(), 1, &pain, false));
	}
	return 1;
}

int LS_TeleportOther(FLevelLocals* level, line_t*, AActor*, bool, int tid, int destinationTid, int fog, int, int)
{
	return level->EV_TeleportOther(tid, destinationTid, fog != 0);
}

int LS_TeleportGroup(FLevelLocals* level, line_t*, AActor* activator, bool, int groupTid, int sourceTid,
	int destinationTid, int moveSource, int fog)
{
	return level->EV_TeleportGroup(groupTid, activator, sourceTid, destinationTid, moveSource != 0, fog != 0);
}

int LS_TeleportInSector(FLevelLocals* level, line_t*, AActor*, bool, int tag, int sourceTid, int destinationTid,
	int fog, int groupTid)
{
	return level->EV_TeleportSector(tag, sourceTid, destinationTid, fog != 0, groupTid);
}

int LS_Teleport_Line(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int, int destinationId,
	int flip, int, int)
{
	return level->EV_SilentLineTeleport(line, backSide, activator, destinationId, flip);
}
