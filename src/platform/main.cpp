#include "platform/main.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "game/response_file.h"
#include "platform/cpu_speed.h"
#include "platform/time.h"
#include "utility/arguments.h"
#include "scripting/vm/types.h"
#include "velmor_buildinfo.h"
#include "scripting/vm/natives.h"

namespace
{

bool IsRegularFile(const char* path)
{
	struct stat info;
	return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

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
	printf("%s version %s\n", VELMOR_ENGINE_NAME, VELMOR_VERSION_STRING);
	CalculateCPUSpeed();
	I_InitTime();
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

	const char* iwad = Args->CheckValue("-iwad");
	if (iwad == nullptr)
	{
		printf("No base game given: use -iwad <file>.\n");
		return 0;
	}
	if (!IsRegularFile(iwad))
	{
		fprintf(stderr, "Base game file \"%s\" not found.\n", iwad);
		return 1;
	}
	printf("Base game: %s\n", iwad);
	return 0;
}
