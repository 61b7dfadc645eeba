#include "g_roots.h"

#include "dobjgc.h"
#include "dthinker.h"
#include "levellocals.h"

void G_MarkGameRoots()
{
	if (Level != nullptr)
	{
		Level->Mark();
	}
	// The tick loop may be between two thinkers while the collector steps.
	GC::Mark(ThinkCursor);
}
