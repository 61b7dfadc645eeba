#pragma once
// The list of player classes the game offers, and the test a class must
// pass to join it.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

class PClass;
// Actor classes are described by the common class descriptor until actors
// get a descriptor of their own.
using PClassActor = PClass;

struct FPlayerClass
{
	PClassActor* Type = nullptr;
	// Bit 0: the class is not offered in the menus.
	uint32_t Flags = 0;
	TArray<int> Skins;
};

extern TArray<FPlayerClass> PlayerClasses;

// Prints why a class cannot be a player class and answers false; true when
// it can.
bool ValidatePlayerClass(PClassActor* cls, const char* name);
// Drops every entry of the class (KEYCONF's "clearplayerclasses").
void ClearIWADPlayerClasses(PClass* cls);

// The name shown for a player class; empty when the class has none. The
// actor definitions set it while they are read.
FString GetPlayerClassDisplayName(const PClassActor* cls);
void SetPlayerClassDisplayName(const PClassActor* cls, const char* displayName);
