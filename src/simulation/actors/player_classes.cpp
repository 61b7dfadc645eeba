#include "simulation/actors/player_classes.h"

#include <algorithm>

#include "console/dispatch.h"
#include "console/printf.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/player_colors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"

TArray<FPlayerClass> PlayerClasses;

namespace
{
// Keyed by the class's name, not its descriptor, so that an entry never
// outlives a registry that was shut down and started again.
TMap<FName, FString>& DisplayNames()
{
	static TMap<FName, FString> names;
	return names;
}

// Entries name the class that defined them; a subclass sees its ancestors'.
bool AppliesTo(const PClassActor* entryClass, const PClassActor* cls)
{
	return cls != nullptr && entryClass != nullptr && cls->IsDescendantOf(entryClass);
}
}

bool FPlayerClass::CheckSkin(int skin) const
{
	return Skins.Find(skin) < Skins.Size();
}

PClassActor* FindPlayerClassCandidate(const char* name)
{
	const FName className(name, true);
	if (className == NAME_None)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(className);
	return cls != nullptr && cls->IsDescendantOf(FName("Actor")) ? cls : nullptr;
}

FString GetPlayerClassDisplayName(const PClassActor* cls)
{
	if (cls == nullptr)
	{
		return FString();
	}
	const FString* name = DisplayNames().CheckKey(cls->ClassName);
	return name == nullptr ? FString() : *name;
}

void SetPlayerClassDisplayName(const PClassActor* cls, const char* displayName)
{
	if (cls != nullptr)
	{
		DisplayNames()[cls->ClassName] = displayName == nullptr ? "" : displayName;
	}
}

FString GetPrintableDisplayName(PClassActor* cls)
{
	return GetPlayerClassDisplayName(cls);
}

bool ValidatePlayerClass(PClassActor* cls, const char* name)
{
	if (cls == nullptr)
	{
		Printf("Unknown player class '%s'\n", name);
		return false;
	}
	if (!cls->IsDescendantOf(FName("PlayerPawn")))
	{
		Printf("Invalid player class '%s'\n", name);
		return false;
	}
	if (GetPlayerClassDisplayName(cls).IsEmpty())
	{
		Printf("Missing displayname for player class '%s'\n", name);
		return false;
	}
	return true;
}

void SetupPlayerClasses()
{
	PlayerClasses.Clear();
	for (const FName& name : gameinfo.PlayerClassNames)
	{
		PClassActor* cls = FindPlayerClassCandidate(name.GetChars());
		if (!ValidatePlayerClass(cls, name.GetChars()))
		{
			continue;
		}
		FPlayerClass entry;
		entry.Type = cls;
		const AActor* defaults = GetDefaultByType(cls);
		if (defaults != nullptr && (defaults->flags6 & MF6_NOMENU))
		{
			entry.Flags |= PCF_NOMENU;
		}
		PlayerClasses.Push(entry);
	}
}

void EnumColorSets(PClassActor* cls, TArray<int>* out)
{
	out->Clear();
	TArray<int> removed;
	for (unsigned i = ColorSets.Size(); i-- > 0;)
	{
		const FColorSetEntry& entry = ColorSets[i];
		if (!AppliesTo(entry.PlayerClass, cls))
		{
			continue;
		}
		if (out->Find(entry.SetNumber) < out->Size() || removed.Find(entry.SetNumber) < removed.Size())
		{
			continue;
		}
		if (entry.Set.Name != NAME_None)
		{
			out->Push(entry.SetNumber);
		}
		else
		{
			removed.Push(entry.SetNumber);
		}
	}
	std::sort(out->begin(), out->end());
}

FPlayerColorSet* GetColorSet(PClassActor* cls, int setnum)
{
	for (unsigned i = ColorSets.Size(); i-- > 0;)
	{
		FColorSetEntry& entry = ColorSets[i];
		if (entry.SetNumber == setnum && AppliesTo(entry.PlayerClass, cls))
		{
			return entry.Set.Name != NAME_None ? &entry.Set : nullptr;
		}
	}
	return nullptr;
}

uint32_t GetPainFlash(PClassActor* cls, FName damageType)
{
	for (unsigned i = PainFlashes.Size(); i-- > 0;)
	{
		const FPainFlashEntry& entry = PainFlashes[i];
		if (entry.DamageType == damageType && AppliesTo(entry.PlayerClass, cls))
		{
			return entry.Color.d;
		}
	}
	return 0;
}

void ClearColorSetsAndPainFlashes()
{
	ColorSets.Clear();
	PainFlashes.Clear();
}

CCMD(playerclasses)
{
	for (unsigned i = 0; i < PlayerClasses.Size(); i++)
	{
		PClassActor* cls = PlayerClasses[i].Type;
		Printf("%3d: Class = %s, Name = %s\n", int(i), cls != nullptr ? cls->TypeName() : "",
			GetPrintableDisplayName(cls).GetChars());
	}
}

namespace
{

int PlayerClassCheckSkin(FPlayerClass* self, int skin)
{
	return self->CheckSkin(skin);
}

void PlayerClassEnumColorSets(FPlayerClass* self, TArray<int>* out)
{
	EnumColorSets(self->Type, out);
}

int PlayerClassGetColorSetName(FPlayerClass* self, int setnum)
{
	const FPlayerColorSet* set = GetColorSet(self->Type, setnum);
	return set != nullptr ? set->Name.GetIndex() : int(NAME_None);
}

int PawnPainFlashForType(AActor* self, int damageType)
{
	return int(GetPainFlash(self->GetClass(), NativeName(damageType)));
}

}

VELMOR_NATIVE_DIRECT(FPlayerClass, CheckSkin, PlayerClassCheckSkin)
{
	VELMOR_NATIVE_SELF(FPlayerClass);
	return NativeReturnInt(ret, returnCount, PlayerClassCheckSkin(self, paramCount > 1 ? param[1].i : 0));
}

VELMOR_NATIVE_DIRECT(FPlayerClass, EnumColorSets, PlayerClassEnumColorSets)
{
	VELMOR_NATIVE_SELF(FPlayerClass);
	if (paramCount < 2 || param[1].a == nullptr)
	{
		NullParam("out");
	}
	PlayerClassEnumColorSets(self, static_cast<TArray<int>*>(param[1].a));
	return 0;
}

VELMOR_NATIVE_DIRECT(FPlayerClass, GetColorSetName, PlayerClassGetColorSetName)
{
	VELMOR_NATIVE_SELF(FPlayerClass);
	return NativeReturnInt(ret, returnCount, PlayerClassGetColorSetName(self, paramCount > 1 ? param[1].i : 0));
}

VELMOR_NATIVE_DIRECT(APlayerPawn, GetPainFlashForType, PawnPainFlashForType)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, PawnPainFlashForType(self, paramCount > 1 ? param[1].i : 0));
}
