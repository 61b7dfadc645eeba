#include "level/weapon_slots.h"

TArray<FString> KeyConfSlotCommands;

// With strict slots, "clearplayerclasses" empties the whole class list rather
// than only the base games' own classes.
CVAR(Bool, setslotstrict, true, Archived)
