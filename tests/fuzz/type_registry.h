#pragma once
// Shared by the fuzz targets that need the class registry and the script
// types: started once, or once per input, and freed as the engine's
// collector and shut-down would, so that nothing is reported as a leak.

#include <cstdlib>

#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/vm/types.h"

namespace fuzzsupport
{

inline void StartTypeRegistry()
{
	PClass::StaticInit();
	PType::StaticInit();
}

inline void FreeTypeRegistry()
{
	while (GC::Root != nullptr)
	{
		DObject* object = GC::Root;
		object->Release();
		delete object;
	}
	PClass::StaticShutdown();
}

// Started on the first input and freed when the process ends.
inline void KeepTypeRegistry()
{
	static bool started = [] {
		StartTypeRegistry();
		std::atexit(FreeTypeRegistry);
		return true;
	}();
	(void)started;
}

} // namespace fuzzsupport
