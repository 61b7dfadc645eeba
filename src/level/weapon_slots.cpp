#include "level/weapon_slots.h"

TArray<FString> KeyConfSlotCommands;

// With strict slots, "clearplayerclasses" empties the whole class list rather
// than only the base games' own classes.
CVAR(Bool, setslotstrict, true, Archived)

// The slot tables arrive with the weapon classes they list.
void P_AddSlotDefault(int, int, int, bool)
{
}

void P_AddWeaponToSlot(int, int, int)
{
}

void P_ClearWeaponSlot(int, int)
{
}
