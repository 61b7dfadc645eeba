// ZOVAVIVO: the input is one ZOVAVIVO lump of an add-on, loaded the way
// start-up loads actor definitions (fuzz/actor_loading.h).

#include "fuzz/actor_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::ActorLoadingRun run("ZOVAVIVO", data, size);
	if (run.Opened)
	{
		run.LoadActorDefinitions();
	}
	return 0;
}
