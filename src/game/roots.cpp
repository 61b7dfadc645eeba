#include "game/roots.h"

#include "objects/garbage_collector.h"
#include "objects/thinker.h"
#include "level/level_locals.h"

void G_MarkGameRoots()
{
	if (Level != nullptr)
	{
		Level->Mark();
	}
	// The tick loop may be between two thinkers while the collector steps.
	GC::Mark(ThinkCursor);
}
