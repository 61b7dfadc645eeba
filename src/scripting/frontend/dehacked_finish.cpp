// Finishing the DeHackEd patches of a start-up: sprite numbers, the pickup
// classes for things a patch turned into items, the patch texts and the
// weapons' ammunition use; and the pickup class's type lookup.

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/frontend/dehacked_tables.h"
#include "world/sprites.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "utility/printf.h"

namespace
{
struct PickupSprite
{
	char Sprite[5];
	const char* Class;
};

// Sorted by sprite name in byte order; renames keep it sorted.
PickupSprite PickupSprites[] = {
	{"AMMO", "ClipBox"},
	{"ARM1", "GreenArmor"},
	{"ARM2", "BlueArmor"},
	{"BFUG", "BFG9000"},
	{"BKEY", "BlueCard"},
	{"BON1", "HealthBonus"},
	{"BON2", "ArmorBonus"},
	{"BPAK", "Backpack"},
	{"BROK", "RocketBox"},
	{"BSKU", "BlueSkull"},
	{"CELL", "Cell"},
	{"CELP", "CellPack"},
	{"CLIP", "Clip"},
	{"CSAW", "Chainsaw"},
	{"LAUN", "RocketLauncher"},
	{"MEDI", "Medikit"},
	{"MEGA", "Megasphere"},
	{"MGUN", "Chaingun"},
	{"PINS", "BlurSphere"},
	{"PINV", "InvulnerabilitySphere"},
	{"PLAS", "PlasmaRifle"},
	{"PMAP", "Allmap"},
	{"PSTR", "Berserk"},
	{"PVIS", "Infrared"},
	{"RKEY", "RedCard"},
	{"ROCK", "RocketAmmo"},
	{"RSKU", "RedSkull"},
	{"SBOX", "ShellBox"},
	{"SGN2", "SuperShotgun"},
	{"SHEL", "Shell"},
	{"SHOT", "Shotgun"},
	{"SOUL", "Soulsphere"},
	{"STIM", "Stimpack"},
	{"SUIT", "RadSuit"},
	{"YKEY", "YellowCard"},
	{"YSKU", "YellowSkull"},
};

bool PickupSpriteLess(const PickupSprite& left, const PickupSprite& right)
{
	return memcmp(left.Sprite, right.Sprite, 4) < 0;
}

struct AmmoPerShot
{
	const char* Function;
	// -1: the BFG's cells per shot of the Misc block.
	int Ammo;
	VMFunction* Implementation;
	bool Resolved;
};

AmmoPerShot AmmoPerShots[] = {
	{"A_Punch", 0, nullptr, false},
	{"A_FirePistol", 1, nullptr, false},
	{"A_FireShotgun", 1, nullptr, false},
	{"A_FireShotgun2", 2, nullptr, false},
	{"A_FireCGun", 1, nullptr, false},
	{"A_FireMissile", 1, nullptr, false},
	{"A_Saw", 0, nullptr, false},
	{"A_FirePlasma", 1, nullptr, false},
	{"A_FireBFG", -1, nullptr, false},
	{"A_FireOldBFG", 1, nullptr, false},
	{"A_FireRailgun", 1, nullptr, false},
};

// Pickup classes are numbered from 0 on; a name taken by another class is
// skipped, but a run this long means something else owns the names.
constexpr int MaxPickupNameTries = 1000;

PClassActor* CreatePickupClass(PClassActor* base, int& counter)
{
	for (int tries = 0; tries < MaxPickupNameTries; tries++)
	{
		FString name;
		name.Format("DehackedPickup%d", counter++);
		bool created = false;
		PClassActor* subclass = base->CreateDerivedClass(FName(name.GetChars()), base->InstanceSize, &created);
		if (subclass == nullptr)
		{
			continue;
		}
		if (created)
		{
			InitializeActorDefaults(subclass);
			AllActorClasses.Push(subclass);
		}
		return subclass;
	}
	return nullptr;
}

void MakePickupClasses()
{
	PClassActor* base = PClass::FindClass(NAME_DehackedPickup);
	PClassActor* inventory = PClass::FindClass(NAME_Inventory);
	int counter = 0;
	for (PClassActor* type : PickupCandidates)
	{
		AActor* defaults = GetDefaultByType(type);
		if (defaults == nullptr || !(defaults->flags & MF_SPECIAL) || base == nullptr)
		{
			continue;
		}
		PClassActor* subclass = CreatePickupClass(base, counter);
		if (subclass == nullptr)
		{
			Printf("Could not create a pickup class for %s\n", type->TypeName());
			continue;
		}
		AActor* subDefaults = GetDefaultByType(subclass);
		// The object header stays the new class's own.
		const size_t header = sizeof(DObject);
		memcpy(reinterpret_cast<uint8_t*>(subDefaults) + header, reinterpret_cast<uint8_t*>(defaults) + header,
			sizeof(AActor) - header);

		FStateDefinitions statedef;
		statedef.MakeStateDefines(type);
		if (inventory != nullptr && !type->IsDescendantOf(inventory))
		{
			statedef.AddStateDefines(GetStateLabelList(inventory));
		}
		statedef.InstallStates(subclass, subDefaults);

		FActorInfo* typeInfo = ActorInfo(type);
		FActorInfo* subInfo = ActorInfo(subclass);
		PClassActor* oldReplacement = typeInfo->Replacement;
		typeInfo->Replacement = subclass;
		subInfo->Replacee = type;
		if (typeInfo != subInfo)
		{
			subInfo->LightAssociations = typeInfo->LightAssociations;
		}
		if (oldReplacement != nullptr)
		{
			subInfo->Replacement = oldReplacement;
		}
		DPrintf(3, "%s replaces %s\n", subclass->TypeName(), type->TypeName());
	}
}

const AmmoPerShot* FindAmmoPerShot(VMFunction* action)
{
	if (action == nullptr)
	{
		return nullptr;
	}
	for (auto& entry : AmmoPerShots)
	{
		if (!entry.Resolved)
		{
			PFunction* function = DehFindCodePointer(FName(entry.Function));
			entry.Implementation = function != nullptr && function->Variants.Size() > 0 ? function->Variants[0].Implementation : nullptr;
			entry.Resolved = entry.Implementation != nullptr;
		}
		if (entry.Implementation == action)
		{
			return &entry;
		}
	}
	return nullptr;
}

void FindWeaponAmmoUse(PClassActor* weapon)
{
	AActor* defaults = GetDefaultByType(weapon);
	if (defaults == nullptr)
	{
		return;
	}
	if (defaults->flags6 & MF6_INTRYMOVE)
	{
		defaults->flags6 &= ~MF6_INTRYMOVE;
		return;
	}
	if (bool* dehAmmo = DehVar<bool>(defaults, FName("bDehAmmo")))
	{
		*dehAmmo = true;
	}
	int* ammoUse = DehVar<int>(defaults, NAME_AmmoUse1);
	std::unordered_set<FState*> visited;
	for (FState* state = FindStateByString(weapon, "Fire", false); state != nullptr && visited.insert(state).second;
		state = state->NextState)
	{
		if (state->StateFlags & STF_CONSUMEAMMO)
		{
			state->StateFlags &= ~STF_CONSUMEAMMO;
			return;
		}
		if (const AmmoPerShot* entry = FindAmmoPerShot(state->ActionFunc))
		{
			if (ammoUse != nullptr)
			{
				*ammoUse = entry->Ammo == -1 ? deh.BFGCells : entry->Ammo;
			}
			return;
		}
	}
	if (ammoUse != nullptr)
	{
		*ammoUse = 0;
	}
}
}

void DehRenamePickupSprite(const char* oldName, const char* newName)
{
	for (auto& entry : PickupSprites)
	{
		if (memcmp(entry.Sprite, oldName, 4) == 0)
		{
			memset(entry.Sprite, 0, sizeof(entry.Sprite));
			strncpy(entry.Sprite, newName, 4);
			std::stable_sort(std::begin(PickupSprites), std::end(PickupSprites), PickupSpriteLess);
			return;
		}
	}
}

void RemapAllSprites()
{
	for (auto& pair : PendingSpriteNumbers)
	{
		FState* state = pair.Key;
		const int number = pair.Value;
		if (number < 0 || unsigned(number) >= OrgSprNames.Size())
		{
			Printf("Frame %d: Sprite %d out of range\n", state->DehIndex + 1, number);
			continue;
		}
		const int sprite = GetSpriteIndex(OrgSprNames[number].c, false);
		if (sprite < 0)
		{
			Printf("Frame %d: Sprite %d (%s) is undefined\n", state->DehIndex + 1, number, OrgSprNames[number].c);
			continue;
		}
		state->sprite = sprite;
	}
	PendingSpriteNumbers.Clear();
}

void FinishDehPatch()
{
	for (PClassActor* cls : InfoNames)
	{
		if (AActor* defaults = GetDefaultByType(cls))
		{
			defaults->flags8 |= MF8_RETARGETAFTERSLAM;
		}
	}
	RemapAllSprites();
	MakePickupClasses();
	if (DehStatesChanged)
	{
		for (const auto& range : StateMap)
		{
			for (int i = 0; range.State != nullptr && i < range.Count; i++)
			{
				range.State[i].UseFlags |= 0x10;
			}
		}
	}
	CloseDehSupport();
	PickupCandidates.Clear();
	DefaultStringsCopy.Clear();

	if (StringMap* replacements = LocalStrings.languageTables.CheckKey(dehacked_table))
	{
		for (auto& pair : PatchStrings)
		{
			replacements->Insert(pair.Key, pair.Value);
		}
	}
	else
	{
		LocalStrings.languageTables.Insert(dehacked_table, PatchStrings);
	}
	LocalStrings.UpdateLanguage(nullptr);
	PatchStrings.Clear();

	for (PClassActor* weapon : WeaponNames)
	{
		if (weapon != nullptr)
		{
			FindWeaponAmmoUse(weapon);
		}
	}
	WeaponNames.Clear();
	WeaponNames.ShrinkToFit();
}

PClassActor* DehackedPickupType(AActor* self)
{
	if (self == nullptr || self->sprite < 0 || unsigned(self->sprite) >= SpriteDefinitions.Size())
	{
		return nullptr;
	}
	PickupSprite key = {};
	memcpy(key.Sprite, SpriteDefinitions[self->sprite].name, 4);
	auto found = std::lower_bound(std::begin(PickupSprites), std::end(PickupSprites), key, PickupSpriteLess);
	if (found == std::end(PickupSprites) || memcmp(found->Sprite, key.Sprite, 4) != 0)
	{
		return nullptr;
	}
	const FName name(found->Class, true);
	if (name == NAME_None)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(name);
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? cls : nullptr;
}

VELMOR_NATIVE_DIRECT(ADehackedPickup, DetermineType, DehackedPickupType)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnPointer(ret, returnCount, DehackedPickupType(self));
}
