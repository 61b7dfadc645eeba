#pragma once
// Shared by the fuzz targets that read into actor classes: the native actor
// class with its flags and properties, and script classes derived from it
// with default-valued fields, as the actor definitions would make them.

#include "fuzz/type_registry.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor.h"
#include "world/actor_info.h"

namespace fuzzsupport
{

// The registry with the native actor class ready for derived classes.
inline PClassActor* StartActorWorld()
{
	StartTypeRegistry();
	PClassActor* actor = RUNTIME_CLASS(AActor);
	NewClassType(actor);
	AddActorInfo(actor);
	InitializeActorDefaults(actor);
	InitThingdef();
	AllActorClasses.Push(actor);
	return actor;
}

inline PClassActor* DeriveActorClass(const char* name, PClassActor* parent)
{
	PClassActor* cls = parent->CreateDerivedClass(FName(name), parent->InstanceSize);
	InitializeActorDefaults(cls);
	NewClassType(cls);
	AllActorClasses.Push(cls);
	return cls;
}

// A field with its type's default value; add fields before deriving
// classes from cls, whose defaults are copied at their making.
inline void AddDefaultedField(PClassActor* cls, const char* name, PType* type)
{
	if (PField* field = cls->AddField(FName(name), type, 0))
	{
		type->SetDefaultValue(cls->DefaultsBlock, unsigned(field->Offset), &cls->SpecialInitList);
	}
}

} // namespace fuzzsupport
