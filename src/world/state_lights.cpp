#include "world/state_lights.h"

#include <strings.h>

#include <cctype>
#include <memory>
#include <vector>

#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "world/actor.h"
#include "world/states.h"
#include "utility/engine_errors.h"

TArray<FName> StateLights;

void AddStateLight(FState* state, const char* lname)
{
	if (StateLights.Size() == 0)
	{
		StateLights.Push(NAME_None);
	}
	if (state->Light > 0)
	{
		// Names of one state line come one after another, so its run is the
		// last one: its terminator gives way to the name.
		StateLights.Last() = FName(lname);
		StateLights.Push(NAME_None);
		return;
	}
	// The index is stored in the state's 16-bit field.
	if (StateLights.Size() > 0x7FFF)
	{
		I_Error("Too many dynamic lights attached to states");
	}
	state->Light = int16_t(StateLights.Size());
	StateLights.Push(FName(lname));
	StateLights.Push(NAME_None);
}

TArray<FName> GetStateLightNames(const FState* state)
{
	TArray<FName> names;
	if (state->Light <= 0)
	{
		return names;
	}
	for (unsigned i = unsigned(state->Light); i < StateLights.Size() && StateLights[i] != NAME_None; i++)
	{
		names.Push(StateLights[i]);
	}
	return names;
}

FInternalLightAssociation::FInternalLightAssociation(const FLightAssociation& source)
	: Light(source.Light), Sprite(-1), Frame(-1)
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
		ActorInfo(cls)->LightAssociations.Push(stored.get());
		LightAssociationStorage.push_back(std::move(stored));
	}
}
