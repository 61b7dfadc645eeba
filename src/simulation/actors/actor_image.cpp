#include "simulation/actors/actor_image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "scripting/vm/types.h"
#include "world/actor.h"

// The actor's members sit in a class with a virtual table; their
// positions are still fixed for the compiler in use.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{

// The actor's own part starts with its first member, past the object header
// and the thinker links, which belong to the thinker lists.
const size_t ImageBegin = offsetof(AActor, snext);

// The native members the image copies as values of their own; every other
// native member of the actor's own part is trivially copyable.
static_assert(!std::is_trivially_copyable_v<decltype(AActor::DynamicLightList)>);
static_assert(!std::is_trivially_copyable_v<decltype(AActor::userlights)>);
static_assert(std::is_trivially_copyable_v<TObjPtr<AActor>>);

bool LightIsLinked(const FLevelLocals* level, const FDynamicLight* light)
{
	for (const FDynamicLight* linked = level != nullptr ? level->lights : nullptr; linked != nullptr;
		 linked = linked->nextLight)
	{
		if (linked == light)
		{
			return true;
		}
	}
	return false;
}

} // namespace

FActorImage::~FActorImage()
{
	Clear();
}

void FActorImage::CollectSpecialFields()
{
	Specials.Clear();
	Specials.Push({ offsetof(AActor, DynamicLightList), sizeof(AActor::DynamicLightList), nullptr });
	Specials.Push({ offsetof(AActor, userlights), sizeof(AActor::userlights), nullptr });
	for (const PClass* cls = Class; cls != nullptr; cls = cls->ParentClass)
	{
		for (const PClass::SpecialEntry& entry : cls->SpecialInitList)
		{
			Specials.Push({ entry.second, entry.first->Size, entry.first });
		}
	}
	std::sort(Specials.begin(), Specials.end(),
		[](const FSpecialField& a, const FSpecialField& b) { return a.Offset < b.Offset; });
}

void FActorImage::Take(AActor* actor)
{
	Clear();
	Class = actor->GetClass();
	CollectSpecialFields();
	Bytes.Resize(Class->InstanceSize);
	memset(Bytes.Data(), 0, Bytes.Size());

	const auto* source = reinterpret_cast<const uint8_t*>(actor);
	size_t position = ImageBegin;
	for (const FSpecialField& field : Specials)
	{
		memcpy(Bytes.Data() + position, source + position, field.Offset - position);
		if (field.Type != nullptr)
		{
			field.Type->InitializeValue(Bytes.Data() + field.Offset, source + field.Offset);
		}
		position = field.Offset + field.Size;
	}
	memcpy(Bytes.Data() + position, source + position, Class->InstanceSize - position);

	Lights = actor->DynamicLightList;
	for (const FLightDefaults* light : actor->userlights)
	{
		UserLights.Push(*light);
	}
}

void FActorImage::Restore(AActor* actor) const
{
	auto* target = reinterpret_cast<uint8_t*>(actor);
	size_t position = ImageBegin;
	for (const FSpecialField& field : Specials)
	{
		memcpy(target + position, Bytes.Data() + position, field.Offset - position);
		if (field.Type != nullptr)
		{
			field.Type->DestroyValue(target + field.Offset);
			field.Type->InitializeValue(target + field.Offset, Bytes.Data() + field.Offset);
		}
		position = field.Offset + field.Size;
	}
	memcpy(target + position, Bytes.Data() + position, Class->InstanceSize - position);

	// The level owns the lights and may have released some meanwhile; the
	// actor keeps only those still alive.
	actor->DynamicLightList.Clear();
	for (FDynamicLight* light : Lights)
	{
		// A released record may already follow another actor.
		if (LightIsLinked(actor->Level, light) && light->targetActor == actor)
		{
			actor->DynamicLightList.Push(light);
		}
	}
	for (FLightDefaults* light : actor->userlights)
	{
		delete light;
	}
	actor->userlights.Clear();
	for (const FLightDefaults& light : UserLights)
	{
		actor->userlights.Push(new FLightDefaults(light));
	}

	// The references came back without passing a setter: a black actor
	// must not end up pointing at white objects the collector may free.
	if (Class->FlatPointerList == nullptr)
	{
		Class->BuildFlatPointers();
	}
	for (size_t i = 0; i < Class->FlatPointerCount; i++)
	{
		GC::WriteBarrier(actor, *reinterpret_cast<DObject**>(target + Class->FlatPointerList[i].first));
	}
	if (GC::State == CollectorState::Propagate && actor->IsBlack())
	{
		Class->MarkFields(actor);
	}
}

void FActorImage::Clear()
{
	if (Class != nullptr)
	{
		for (const FSpecialField& field : Specials)
		{
			if (field.Type != nullptr)
			{
				field.Type->DestroyValue(Bytes.Data() + field.Offset);
			}
		}
	}
	Class = nullptr;
	Specials.Clear();
	Bytes.Clear();
	Lights.Clear();
	UserLights.Clear();
}

void FActorImage::MarkObjects()
{
	if (Class != nullptr)
	{
		Class->MarkFields(Bytes.Data());
	}
}
