#include "simulation/movement/bots/bot_weapons.h"

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "utility/scanner.h"

TMap<FName, FBotWeaponInfo> BotWeaponInfo;

FBotWeaponInfo GetBotWeaponInfo(FName weapon)
{
	const FBotWeaponInfo* info = BotWeaponInfo.CheckKey(weapon);
	return info != nullptr ? *info : FBotWeaponInfo();
}

FBotWeaponInfo GetBotWeaponInfo(const AActor* weapon)
{
	return weapon != nullptr ? GetBotWeaponInfo(weapon->GetClass()->ClassName) : FBotWeaponInfo();
}

static void ReadBotSupportLump(int lump, PClass* weaponBase)
{
	FScanner sc(lump);
	// "," must come back as a token of its own between the fields.
	sc.SetCMode(true);
	while (sc.GetString())
	{
		PClass* weapon = PClass::FindClass(sc.TokenText);
		if (weapon == nullptr || weaponBase == nullptr || !weapon->IsDescendantOf(weaponBase))
		{
			sc.ScriptError("%s is not a weapon type", sc.TokenText);
		}
		FBotWeaponInfo info;
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		info.CombatDistance = sc.Number;
		while (sc.CheckString(","))
		{
			sc.MustGetString();
			if (sc.Compare("BOT_REACTION_SKILL_THING"))
			{
				info.Flags |= BOT_REACTION_SKILL_THING;
			}
			else if (sc.Compare("BOT_EXPLOSIVE"))
			{
				info.Flags |= BOT_EXPLOSIVE;
			}
			else if (sc.Compare("BOT_BFG"))
			{
				info.Flags |= BOT_BFG;
			}
			else
			{
				PClass* projectile = PClass::FindClass(sc.TokenText);
				if (projectile == nullptr || !projectile->IsDescendantOf(RUNTIME_CLASS(AActor)))
				{
					sc.ScriptError("Unknown token %s", sc.TokenText);
				}
				info.ProjectileType = projectile;
			}
		}
		BotWeaponInfo.Insert(weapon->ClassName, info);
	}
}

void InitBotStuff()
{
	PClass* weaponBase = PClass::FindClass("Weapon");
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("BOTSUPP", &lastLump)) != -1)
	{
		ReadBotSupportLump(lump, weaponBase);
	}
	// Projectiles slow enough to sidestep.
	for (const char* name : { "PlasmaBall", "Ripper", "HornRodFX1" })
	{
		PClass* cls = PClass::FindClass(name);
		if (cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			GetDefaultByType(cls)->flags3 |= MF3_WARNBOT;
		}
	}
}
