#pragma once
// The handlers of the families of specials that are built, by name; the
// table of special_handlers.cpp puts each in its number's slot.

#include "simulation/specials/actions/specials.h"

#define VELMOR_SPECIAL_HANDLER(name) \
	int LS_##name(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, \
		int arg3, int arg4)

VELMOR_SPECIAL_HANDLER(Door_Close);
VELMOR_SPECIAL_HANDLER(Door_Open);
VELMOR_SPECIAL_HANDLER(Door_Raise);
VELMOR_SPECIAL_HANDLER(Door_LockedRaise);
VELMOR_SPECIAL_HANDLER(Door_WaitRaise);
VELMOR_SPECIAL_HANDLER(Door_WaitClose);
VELMOR_SPECIAL_HANDLER(Door_CloseWaitOpen);
VELMOR_SPECIAL_HANDLER(Generic_Door);
VELMOR_SPECIAL_HANDLER(Exit_Normal);
VELMOR_SPECIAL_HANDLER(Exit_Secret);
VELMOR_SPECIAL_HANDLER(Teleport_NewMap);
VELMOR_SPECIAL_HANDLER(Teleport_EndGame);
VELMOR_SPECIAL_HANDLER(ChangeSkill);

#undef VELMOR_SPECIAL_HANDLER
