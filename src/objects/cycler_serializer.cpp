#include "objects/cycler_serializer.h"

#include "objects/serializer.h"
#include "utility/cycler.h"

FSerializer& Serialize(FSerializer& arc, const char* key, FCycler& cycler, FCycler* defaults)
{
	if (arc.BeginObject(key))
	{
		const bool compare = defaults != nullptr && !serializeWithoutDefaults;
		// Absent keys leave their fields alone, so left-out defaults come back
		// from the defaults themselves.
		if (compare && arc.isReading())
			cycler = *defaults;
		Serialize(arc, "start", cycler.start, compare ? &defaults->start : nullptr);
		Serialize(arc, "end", cycler.end, compare ? &defaults->end : nullptr);
		Serialize(arc, "current", cycler.current, compare ? &defaults->current : nullptr);
		Serialize(arc, "time", cycler.time, compare ? &defaults->time : nullptr);
		Serialize(arc, "cycle", cycler.cycle, compare ? &defaults->cycle : nullptr);
		Serialize(arc, "increment", cycler.increment, compare ? &defaults->increment : nullptr);
		Serialize(arc, "shouldcycle", cycler.shouldCycle, compare ? &defaults->shouldCycle : nullptr);
		unsigned type = unsigned(cycler.cycleType);
		Serialize(arc, "type", type, nullptr);
		cycler.cycleType = int(type);
		arc.EndObject();
	}
	return arc;
}
