#pragma once
// Operations on actors that map script p-codes and extended functions share.

class AActor;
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
