#include "simulation/specials/line_special_names.h"

#include <strings.h>

namespace
{

struct LineSpecialName
{
	const char* name;
	int number;
	int minArgs;
	int maxArgs;
};

// The specials that definition lumps name most: doors, floors, ceilings,
// lifts, stairs, exits, teleports and script starts.
constexpr LineSpecialName LineSpecialNames[] = {
	{ "Polyobj_StartLine", 1, 3, 4 },
	{ "Polyobj_RotateLeft", 2, 3, 3 },
	{ "Polyobj_RotateRight", 3, 3, 3 },
	{ "Polyobj_Move", 4, 4, 4 },
	{ "Polyobj_ExplicitLine", 5, 5, 5 },
	{ "Polyobj_MoveTimes8", 6, 4, 4 },
	{ "Polyobj_DoorSwing", 7, 4, 4 },
	{ "Polyobj_DoorSlide", 8, 5, 5 },
	{ "Door_Close", 10, 2, 3 },
	{ "Door_Open", 11, 2, 3 },
	{ "Door_Raise", 12, 3, 4 },
	{ "Door_LockedRaise", 13, 4, 5 },
	{ "Door_Animated", 14, 4, 4 },
	{ "Autosave", 15, 0, 0 },
	{ "Thing_Raise", 17, 1, 2 },
	{ "StartConversation", 18, 1, 2 },
	{ "Thing_Stop", 19, 1, 1 },
	{ "Floor_LowerByValue", 20, 3, 4 },
	{ "Floor_LowerToLowest", 21, 2, 3 },
	{ "Floor_LowerToNearest", 22, 2, 3 },
	{ "Floor_RaiseByValue", 23, 3, 5 },
	{ "Floor_RaiseToHighest", 24, 2, 5 },
	{ "Floor_RaiseToNearest", 25, 2, 4 },
	{ "Stairs_BuildDown", 26, 5, 5 },
	{ "Stairs_BuildUp", 27, 5, 5 },
	{ "Floor_RaiseAndCrush", 28, 3, 4 },
	{ "Pillar_Build", 29, 3, 3 },
	{ "Pillar_Open", 30, 4, 4 },
	{ "Ceiling_LowerByValue", 40, 3, 5 },
	{ "Ceiling_RaiseByValue", 41, 3, 5 },
	{ "Ceiling_CrushAndRaise", 42, 3, 4 },
	{ "Ceiling_LowerAndCrush", 43, 3, 4 },
	{ "Ceiling_CrushStop", 44, 1, 2 },
	{ "Ceiling_CrushRaiseAndStay", 45, 3, 4 },
	{ "Floor_CrushStop", 46, 1, 1 },
	{ "Plat_PerpetualRaise", 60, 3, 3 },
	{ "Plat_Stop", 61, 1, 2 },
	{ "Plat_DownWaitUpStay", 62, 3, 3 },
	{ "Plat_DownByValue", 63, 4, 4 },
	{ "Plat_UpWaitDownStay", 64, 3, 3 },
	{ "Plat_UpByValue", 65, 4, 4 },
	{ "Floor_LowerInstant", 66, 3, 4 },
	{ "Floor_RaiseInstant", 67, 3, 4 },
	{ "Floor_MoveToValueTimes8", 68, 4, 5 },
	{ "Ceiling_MoveToValueTimes8", 69, 4, 5 },
	{ "Teleport", 70, 1, 3 },
	{ "Teleport_NoFog", 71, 1, 4 },
	{ "ThrustThing", 72, 2, 4 },
	{ "DamageThing", 73, 1, 2 },
	{ "Teleport_NewMap", 74, 2, 3 },
	{ "Teleport_EndGame", 75, 0, 0 },
	{ "ACS_Execute", 80, 1, 5 },
	{ "ACS_Suspend", 81, 2, 2 },
	{ "ACS_Terminate", 82, 2, 2 },
	{ "ACS_LockedExecute", 83, 5, 5 },
	{ "ACS_ExecuteWithResult", 84, 1, 5 },
	{ "ACS_LockedExecuteDoor", 85, 5, 5 },
	{ "Thing_Remove", 132, 1, 1 },
	{ "Thing_Activate", 130, 1, 1 },
	{ "Thing_Deactivate", 131, 1, 1 },
	{ "Thing_Destroy", 133, 1, 3 },
	{ "Thing_Damage", 119, 2, 3 },
	{ "Light_ChangeToValue", 112, 2, 2 },
	{ "Exit_Normal", 243, 1, 1 },
	{ "Exit_Secret", 244, 1, 1 },
	{ "Elevator_RaiseToNearest", 245, 2, 2 },
	{ "Elevator_MoveToFloor", 246, 2, 2 },
	{ "Elevator_LowerToNearest", 247, 2, 2 },
	{ "Floor_LowerToHighest", 242, 3, 4 },
	{ "Door_CloseWaitOpen", 249, 3, 4 },
	{ "Floor_Donut", 250, 3, 3 },
	{ "FloorAndCeiling_LowerRaise", 251, 3, 4 },
	{ "Ceiling_RaiseToNearest", 252, 2, 3 },
	{ "Ceiling_LowerToLowest", 253, 2, 4 },
	{ "Ceiling_LowerToFloor", 254, 2, 5 },
	{ "Floor_LowerToLowestTxTy", 240, 2, 2 },
	{ "Floor_RaiseToLowestCeiling", 238, 2, 5 },
	{ "Floor_RaiseByValueTxTy", 239, 3, 3 },
	{ "Stairs_BuildUpDoom", 217, 5, 5 },
	{ "Generic_Floor", 200, 5, 5 },
	{ "Generic_Ceiling", 201, 5, 5 },
	{ "Generic_Door", 202, 5, 5 },
	{ "Generic_Lift", 203, 5, 5 },
	{ "Generic_Stairs", 204, 5, 5 },
	{ "Generic_Crusher", 205, 5, 5 },
	{ "Plat_DownWaitUpStayLip", 206, 4, 5 },
	{ "Plat_PerpetualRaiseLip", 207, 4, 4 },
	{ "Plat_RaiseAndStayTx0", 228, 2, 3 },
	{ "Plat_UpNearestWaitDownStay", 172, 3, 3 },
};

} // namespace

int P_FindLineSpecial(const char* name, int* minArgs, int* maxArgs)
{
	for (const LineSpecialName& special : LineSpecialNames)
	{
		if (strcasecmp(special.name, name) == 0)
		{
			if (minArgs != nullptr) *minArgs = special.minArgs;
			if (maxArgs != nullptr) *maxArgs = special.maxArgs;
			return special.number;
		}
	}
	if (minArgs != nullptr) *minArgs = -1;
	if (maxArgs != nullptr) *maxArgs = -1;
	return 0;
}
