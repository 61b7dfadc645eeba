#pragma once
// What the bots know about each weapon, read from the BOTSUPP lumps once the
// actor classes exist.

#include "utility/name.h"
#include "utility/tarray.h"

class AActor;
class PClass;

enum : int
{
	BOT_REACTION_SKILL_THING = 1, // fires without the reaction delay
	BOT_EXPLOSIVE = 2,            // splash damage: the bot keeps clear of its own blasts
	BOT_BFG = 4,                  // fired by chance and line of sight only
};

struct FBotWeaponInfo
{
	int CombatDistance = 0; // 0: a weapon to use up close
	int Flags = 0;
	PClass* ProjectileType = nullptr; // null for hitscan weapons
};

// Keyed by weapon class name; never cleared, so a later load only adds and
// replaces entries.
extern TMap<FName, FBotWeaponInfo> BotWeaponInfo;

// A weapon without an entry is one with every field 0.
FBotWeaponInfo GetBotWeaponInfo(FName weapon);
// The entry of a weapon object's class; every field 0 for none.
FBotWeaponInfo GetBotWeaponInfo(const AActor* weapon);

// Reads every BOTSUPP lump in load order and marks the projectiles bots
// dodge.
void InitBotStuff();
