#include "world/state_lights.h"

#include <strings.h>

#include <cctype>
#include <memory>
#include <vector>

#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "world/actor.h"
#include "world/light_defaults.h"
#include "world/states.h"
#include "utility/engine_errors.h"

TArray<FName> StateLightNameList;
TArray<FLightDefaults*> StateLightList;

FLightDefaults* UnresolvedStateLight()
{
	return reinterpret_cast<FLightDefaults*>(~uintptr_t(0));
}

void AddStateLight(FState* state, const char* lname)
{
	if (state->Light == 0)
	{
		// The index is kept in 16 bits; a wrapped one would hand the state
		// another state's lights.
		const unsigned index = StateLightNameList.Size() + 1;
		if (index > 0xFFFF)
		{
			I_Error("Too many state lights");
		}
		StateLightNameList.Push(NAME_None);
		state->Light = uint16_t(index);
	}
	StateLightNameList.Push(FName(lname));
}

TArray<FName> GetStateLightNames(const FState* state)
{
	TArray<FName> names;
	if (state->Light == 0)
	{
		return names;
	}
	for (unsigned i = state->Light; i < StateLightNameList.Size() && StateLightNameList[i] != NAME_None; i++)
	{
		names.Push(StateLightNameList[i]);
	}
	return names;
}

FInternalLightAssociation::FInternalLightAssociation(const FLightAssociation& source)
	: Sprite(-1), Frame(-1), Light(FindLightDefaults(source.Light))
{
	const char* frame = source.FrameName.GetChars();
	const size_t length = source.FrameName.Len();
	for (unsigned i = 0; i < SpriteDefinitions.Size(); i++)
	{
		if (strncasecmp(SpriteDefinitions[i].name, frame, 4) == 0 && length >= 4)
		{
			Sprite = int(i);
			break;
		}
	}
	// "BOSSA" and "BOSSA0" name one frame; "BOSSA1" and longer names are
	// rotations, which a light cannot single out.
	if (length == 5 || (length > 5 && frame[5] == '0'))
	{
		Frame = toupper(uint8_t(frame[4])) - 'A';
	}
}

// The associations belong to their classes for the life of the program, like
// the rest of the class data.
static std::vector<std::unique_ptr<FInternalLightAssociation>> LightAssociationStorage;

void InitializeActorLights(const TArray<FLightAssociation>& list)
{
	PClass* dehackedPickup = PClass::FindClass("DehackedPickup");
	for (const FLightAssociation& association : list)
	{
		PClass* cls = PClass::FindClass(association.ActorName);
		if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			continue;
		}
		// A patched pickup stands in for the item it replaced and should
		// glow like it; any other replacement keeps its own lights.
		PClass* replacement = GetReplacement(cls, nullptr, false);
		if (replacement != cls && dehackedPickup != nullptr && replacement->IsDescendantOf(dehackedPickup))
		{
			cls = replacement;
		}
		auto stored = std::make_unique<FInternalLightAssociation>(association);
		if (stored->Light == nullptr)
		{
			continue;
		}
		ActorInfo(cls)->LightAssociations.Push(stored.get());
		LightAssociationStorage.push_back(std::move(stored));
	}

	StateLightList.Resize(StateLightNameList.Size() + 1);
	for (unsigned i = 0; i < StateLightNameList.Size(); i++)
	{
		if (StateLightNameList[i] == NAME_None)
		{
			StateLightList[i] = nullptr;
			continue;
		}
		FLightDefaults* definition = FindLightDefaults(StateLightNameList[i]);
		StateLightList[i] = definition != nullptr ? definition : UnresolvedStateLight();
	}
	StateLightList.Last() = nullptr;
	StateLightNameList.Clear();
	StateLightNameList.ShrinkToFit();
}
