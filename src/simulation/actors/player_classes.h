#pragma once
// The list of player classes the game offers, the test a class must pass to
// join it, and the colour sets and pain flashes that player classes define.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

class PClass;
// Actor classes are described by the common class descriptor until actors
// get a descriptor of their own.
using PClassActor = PClass;
struct FPlayerColorSet;

struct FPlayerClass
{
	PClassActor* Type = nullptr;
	// Bit 0: the class is not offered in the menus.
	uint32_t Flags = 0;
	// Numbers of the skins (entries of PlayerSkins) that fit the class.
	TArray<int> Skins;

	bool CheckSkin(int skin) const;
};

// Bits of FPlayerClass::Flags.
enum : uint32_t
{
	PCF_NOMENU = 1,
};

extern TArray<FPlayerClass> PlayerClasses;

// Rebuilds PlayerClasses from the game definition's list of player classes;
// run at start-up once the actor classes exist.
void SetupPlayerClasses();
// Prints why a class cannot be a player class and answers false; true when
// it can.
bool ValidatePlayerClass(PClassActor* cls, const char* name);
// The actor class of that name; null for an unknown name or a class that is
// no actor.
PClassActor* FindPlayerClassCandidate(const char* name);
// Drops every entry of the class (KEYCONF's "clearplayerclasses").
void ClearIWADPlayerClasses(PClass* cls);

// The name shown for a player class; empty when the class has none. The
// actor definitions set it while they are read.
FString GetPlayerClassDisplayName(const PClassActor* cls);
void SetPlayerClassDisplayName(const PClassActor* cls, const char* displayName);
FString GetPrintableDisplayName(PClassActor* cls);

// The colour-set numbers a class offers, ascending.
void EnumColorSets(PClassActor* cls, TArray<int>* out);
// The colour set in force for the class and number; null when there is none
// or a subclass removed it.
FPlayerColorSet* GetColorSet(PClassActor* cls, int setnum);
// The screen flash colour of a damage type for a pawn class; 0 when the
// class and its ancestors define none.
uint32_t GetPainFlash(PClassActor* cls, FName damageType);
// Both lists go at engine shut-down.
void ClearColorSetsAndPainFlashes();
