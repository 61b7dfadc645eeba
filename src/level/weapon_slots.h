#pragma once
// Weapon slots as the KEYCONF lumps set them up.

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

// The weapon-slot commands met while KEYCONF runs, kept as typed so that they
// can be played back once the player classes are known.
extern TArray<FString> KeyConfSlotCommands;

EXTERN_CVAR(Bool, setslotstrict)
