#pragma once
// Operations on actors that map script p-codes and extended functions share.

class AActor;
class DObject;
class PType;
class FName;
class FUserInfo;
struct FLevelLocals;

// The amount of the named item the actor carries (with max: its capacity);
// "Health" and "Armor" are read as a script means them. 0 for no actor, no
// name or a name of no inventory class.
int CheckInventory(AActor* actor, const char* item, bool max);
// Uses the actor's item of exactly the named class, or with no actor every
// player's; the number of successful uses.
int ACS_UseInventory(FLevelLocals* level, AActor* actor, const char* name);
// The player's autoaim in degrees, 0 when the server forbids it.
int ACS_PlayerAutoaim(const FUserInfo& info);

// The address of the object's script variable of that name, or null when
// its class has none (no error: scripts name variables of any class). type,
// when given, receives the variable's type.
void* FindScriptField(DObject* object, const char* name, PType** type = nullptr);

// Where the actor's script variable (element index of an array) lies and its
// type; false for names of no variable, engine variables unless reading,
// indexes outside, and types scripts cannot hold.
bool GetVarAddrType(AActor* self, FName varname, int index, void*& addr, PType*& type, bool readonly);
// The variable's element as a script value (fixed point, pool strings).
int ACS_GetUserVariable(AActor* self, FName varname, int index);
