#include "simulation/mapscripts/hook_fills.h"

#include "level/behavior_container.h"
#include "level/mapinfo/level_info.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/string_pool.h"

void InstallMapScriptHooks()
{
	// Strings stay locked only while a hub snapshot refers to them.
	SnapshotsClearedHook = [] { GlobalStringPool.UnlockAll(); };
	BehaviorContainerTeardown = &TeardownBehaviorContainer;
}
