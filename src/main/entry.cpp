#include "main/entry.h"
#include "platform/quit_signals.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "game/flow/game_main.h"
#include "game/configuration/response_file.h"
#include "utility/cmdlib.h"
#include "platform/cpu_speed.h"
#include "utility/clock.h"
#include "utility/user_paths.h"
#include "utility/arguments.h"
#include "scripting/vm/types.h"
#include "utility/build_info.h"
#include "scripting/vm/natives.h"

namespace
{

// The class registry lives from start-up to exit, whichever way I_Main ends.
struct ClassRegistryScope
{
	ClassRegistryScope()
	{
		// Ids 1 to 8 are the players' own.
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
		PType::StaticInit();
		// The actor-definition set-up takes this over once it exists.
		InitImports();
	}
	~ClassRegistryScope()
	{
		PClass::StaticShutdown();
		PClass::bShutdown = false;
		PClass::bVMOperational = false;
	}
	ClassRegistryScope(const ClassRegistryScope&) = delete;
	ClassRegistryScope& operator=(const ClassRegistryScope&) = delete;
};

// The last collection at exit, after the class registry has shut down.
struct FinalCollectionScope
{
	FinalCollectionScope() = default;
	~FinalCollectionScope()
	{
		GC::FinalGC = true;
		GC::FullGC();
		GC::DelSoftRootHead();
	}
	FinalCollectionScope(const FinalCollectionScope&) = delete;
	FinalCollectionScope& operator=(const FinalCollectionScope&) = delete;
};

}

int I_Main(int argc, char** argv)
{
	CalculateCPUSpeed();
	I_InitTime();
	I_InstallQuitSignals();
	// The process's argument list from here to the end of the run; response
	// files are expanded before anything reads it.
	FArgs arguments(argc, argv);
	Args = &arguments;
	struct ArgsScope
	{
		~ArgsScope() { Args = nullptr; }
	} argsScope;
	M_FindResponseFile();
	// Declared first so that it ends last.
	FinalCollectionScope finalCollection;
	ClassRegistryScope classRegistry;

	progdir = ProgramDirectory(argc > 0 ? argv[0] : nullptr);
	return GameMain();
}
