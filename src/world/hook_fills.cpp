#include "world/hook_fills.h"

#include "objects/class_registry.h"
#include "world/label_lists.h"

void InstallWorldDataHooks()
{
	// The registry frees class descriptors but not the label trees installed
	// on them, which would leak at every shut-down and restart.
	ReleaseClassDataHook = &ReleaseStateLabelLists;
}
