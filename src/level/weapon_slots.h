#pragma once
// Weapon slots as the KEYCONF lumps set them up.

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

// The weapon-slot commands met while KEYCONF runs, kept as typed so that they
// can be played back once the player classes are known.
extern TArray<FString> KeyConfSlotCommands;

EXTERN_CVAR(Bool, setslotstrict)

// The players' weapon slots as the slot net commands change them; a weapon
// is named by its index in the weapon table.
constexpr int NUM_WEAPON_SLOTS = 10;
void P_AddSlotDefault(int player, int slot, int weapon, bool report);
void P_AddWeaponToSlot(int player, int slot, int weapon);
void P_ClearWeaponSlot(int player, int slot);
