#pragma once
// The handlers of the families of specials that are built, by name; the
// table of special_handlers.cpp puts each in its number's slot.

#include "simulation/specials/actions/specials.h"

// Speeds are given in eighths of a unit per tic.
inline double SpecialSpeed(int eighths)
{
	return eighths / 8.;
}

// Times given in eighths of a second, as tics (truncated).
inline int OcticsToTics(int octics)
{
	return octics * 35 / 8;
}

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
VELMOR_SPECIAL_HANDLER(Plat_PerpetualRaise);
VELMOR_SPECIAL_HANDLER(Plat_PerpetualRaiseLip);
VELMOR_SPECIAL_HANDLER(Plat_Stop);
VELMOR_SPECIAL_HANDLER(Plat_DownWaitUpStay);
VELMOR_SPECIAL_HANDLER(Plat_DownWaitUpStayLip);
VELMOR_SPECIAL_HANDLER(Plat_UpWaitDownStay);
VELMOR_SPECIAL_HANDLER(Plat_UpNearestWaitDownStay);
VELMOR_SPECIAL_HANDLER(Plat_DownByValue);
VELMOR_SPECIAL_HANDLER(Plat_UpByValue);
VELMOR_SPECIAL_HANDLER(Plat_UpByValueStayTx);
VELMOR_SPECIAL_HANDLER(Plat_RaiseAndStayTx0);
VELMOR_SPECIAL_HANDLER(Plat_ToggleCeiling);
VELMOR_SPECIAL_HANDLER(Generic_Lift);

#undef VELMOR_SPECIAL_HANDLER
