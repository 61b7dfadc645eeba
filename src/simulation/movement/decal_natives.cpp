// What scripts reach of decals: the map decal actor's placement and an
// actor's decal name.

#include <cstdint>

#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/decals.h"
#include "world/actor.h"

VELMOR_NATIVE(ADecal, SpawnDecal)
{
	VELMOR_NATIVE_SELF(AActor);
	SpawnDecal(self);
	return 0;
}

VELMOR_NATIVE(AActor, GetDecalName)
{
	VELMOR_NATIVE_SELF(AActor);
	// Until the library is read the field holds the definition's name index,
	// which names no definition yet.
	const FDecalBase* generator = self->DecalGeneratorDef;
	const bool isDefinition = reinterpret_cast<uintptr_t>(generator) >= uintptr_t(FName::NameData.NumNames);
	const FName name = isDefinition ? generator->GetDecalName() : FName(ENamedName(0));
	return NativeReturnInt(ret, returnCount, name.GetIndex());
}
