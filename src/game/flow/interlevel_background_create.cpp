// "InterBackground.Create": the background of a level change's status
// screen, for the finished and the next map of the record.

#include "level/hub_statistics.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "ui/intermission/interlevel_background.h"

VELMOR_NATIVE(DInterBackground, Create)
{
	auto* statistics = paramCount > 0 ? static_cast<const wbstartstruct_t*>(param[0].a) : nullptr;
	if (statistics == nullptr)
	{
		NullParam("\"wbstartstruct\"");
	}
	DInterBackground* background = Create<DInterBackground>();
	background->current = statistics->current;
	background->next = statistics->next;
	return NativeReturnPointer(ret, returnCount, background);
}
