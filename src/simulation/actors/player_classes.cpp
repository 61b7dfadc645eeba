#include "simulation/actors/player_classes.h"

#include "objects/class_registry.h"
#include "console/printf.h"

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
