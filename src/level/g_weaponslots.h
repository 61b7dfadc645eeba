#pragma once
// Weapon slots as the KEYCONF lumps set them up.

#include "c_cvars.h"
#include "fstring.h"
#include "tarray.h"

// The weapon-slot commands met while KEYCONF runs, kept as typed so that they
// can be played back once the player classes are known.
extern TArray<FString> KeyConfSlotCommands;

EXTERN_CVAR(Bool, setslotstrict)
