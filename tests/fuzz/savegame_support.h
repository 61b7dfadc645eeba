#pragma once
// What both savegame targets do once a record is open: the reads a savegame
// loader makes, over keys that may or may not be there, with whatever types
// the text holds.

#include <cstdint>
#include <cstdlib>

#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "objects/serializer.h"
#include "utility/engine_errors.h"

namespace fuzzsupport
{

// The class registry as the engine starts it, once per process.
inline void StartObjects()
{
	static bool started = false;
	if (started) return;
	started = true;
	GC::CurrentWhite = FlagWhiteA | FlagFixed;
	GC::State = CollectorState::Pause;
	PClass::StaticInit();
	// Shut down as the engine's clean-up does, so that the registry's tables
	// are not reported as leaks.
	std::atexit([] { PClass::StaticShutdown(); });
}

// Objects a record created are freed before the next input.
inline void FreeObjects()
{
	while (GC::Root != nullptr)
	{
		DObject* object = GC::Root;
		object->Release();
		delete object;
	}
}

inline void ReadSaveRecord(FSerializer& arc)
{
	static const char* const keys[] = { "level", "name", "info", "players", "sectors", "objects", "time", "" };
	for (const char* key : keys)
	{
		arc.HasKey(key);
		arc.IsKeyNull(key);
		arc.GetString(key);
		arc.GetSize(key);
		int number = 0;
		arc.ReadOptionalInt(key, number);
		int64_t wide = 0;
		arc(key, wide);
		double real = 0;
		arc(key, real);
		FString text;
		arc(key, text);
		if (arc.BeginObject(key))
		{
			while (const char* member = arc.GetKey())
			{
				FString value;
				arc(nullptr, value);
				(void)member;
			}
			arc.EndObject();
		}
		if (arc.BeginArray(key))
		{
			const unsigned count = arc.ArraySize();
			for (unsigned i = 0; i < count && i < 4096; i++)
			{
				int element = 0;
				arc(nullptr, element);
			}
			arc.EndArray();
		}
	}
}

}
