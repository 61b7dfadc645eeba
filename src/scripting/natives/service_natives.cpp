#include "scripting/natives/services.h"

#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"

FMap_I32_Obj AllServices;
static_assert(sizeof(AllServices) == 32, "scripts see a map as its table and one record pointer");
VELMOR_NATIVE_GLOBAL(AllServices, AllServices)

namespace
{

// The map is a root: nothing but this marker keeps the services alive.
void MarkServices()
{
	for (auto& pair : AllServices.Map)
	{
		GC::Mark(pair.Value);
	}
}

}

void InitServices()
{
	PClass* serviceBase = PClass::FindClass("Service");
	if (serviceBase != nullptr)
	{
		for (PClass* cls : PClass::AllClasses)
		{
			if (cls == serviceBase || !cls->IsDescendantOf(serviceBase))
			{
				continue;
			}
			DObject* service = cls->CreateNew();
			// Services are rebuilt at every start-up, never read from a savegame.
			service->Flags |= FlagTransient;
			// Filled before any script runs: no revision change for iterators.
			AllServices.Map.Insert(uint32_t(cls->ClassName.GetIndex()), service);
			GC::WriteBarrier(service);
		}
	}
	GC::AddMarkerFunc(&MarkServices);
}

void ClearServices()
{
	// Through the map's own clear, so that script iterators over it go stale.
	MapClear(&AllServices);
}
