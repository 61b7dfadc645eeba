#include "g_weaponslots.h"

TArray<FString> KeyConfSlotCommands;

// With strict slots, "clearplayerclasses" empties the whole class list rather
// than only the base games' own classes.
CVAR(Bool, setslotstrict, true, Archived)
