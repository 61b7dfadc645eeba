#pragma once
// Shared by the targets whose input is a script lump of an add-on loaded the
// way start-up loads actor definitions: over the least engine archive of the
// actor-loading tests (the root classes, Actor, the item bases) with a few
// actions for state tables to call. Every input starts from a fresh class
// registry, so that one input's classes cannot mask the next one's faults;
// the loader's error count ending start-up is its answer, and anything else
// is a finding.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/states/label_storage.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "world/states.h"

namespace fuzzsupport
{

inline const char* const EngineActions = R"(
extend class Actor
{
	action void A_Look() {}
	action void A_Chase(double speed = 1) {}
	action void A_Scream() {}
	action void A_NoBlocking() {}
	action void A_Print(string text, double time = 0) {}
	action void A_SpawnItem(class<Actor> what = null, double distance = 0, double zheight = 0) {}
}
)";

// The engine archive, written once for the whole run.
inline const std::string& EngineArchivePath()
{
	static const std::string path = [] {
		std::ifstream file(std::string(VELMOR_SOURCE_DIR) + "/tests/data/scripting/base_package.fs");
		std::stringstream text;
		text << file.rdbuf();
		if (text.str().empty()) abort();
		const std::string engine = text.str() + EngineActions;
		const std::vector<uint8_t> wad = SingleLumpWad("FENNIC", Bytes(engine), engine.size());
		return WriteScratch("engine.wad", wad.data(), wad.size());
	}();
	return path;
}

// The engine archive and an add-on holding the input as one lump, for as
// long as the run lives; everything the load made is freed after it, as the
// engine's collector and shut-down would.
class ActorLoadingRun
{
public:
	ActorLoadingRun(const char* lumpName, const uint8_t* data, size_t size)
	{
		QuietPrints();
		const std::string& enginePath = EngineArchivePath();
		StartTypeRegistry();
		InitImports();
		const std::vector<uint8_t> addOn = SingleLumpWad(lumpName, data, size);
		std::vector<std::string> names = {enginePath, WriteScratch("addon.wad", addOn.data(), addOn.size())};
		fileSystem.SetEngineArchiveName(enginePath.c_str());
		Opened = fileSystem.InitMultipleFiles(names);
	}

	~ActorLoadingRun()
	{
		FxAlloc.FreeAllBlocks();
		StateLabels.Clear();
		// Keyed by class: the next input's classes may be made where this
		// one's were, and would find this input's state blocks.
		ClearOwnedStates();
		FScriptPosition::ErrorCount = 0;
		FScriptPosition::WarningCount = 0;
		FScriptPosition::OptionalErrorsAreErrors = false;
		FScriptPosition::ErrorsAreFatal = false;
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(nullptr);
		FreeTypeRegistry();
		// The engine loads once and keeps its class data (defaults blocks,
		// states, function code) to the end; kept here, every input added
		// most of a megabyte and the runs slowed as they grew.
		ClassDataAllocator.FreeAllBlocks();
		PClass::bShutdown = false;
		PClass::bVMOperational = false;
	}

	ActorLoadingRun(const ActorLoadingRun&) = delete;
	ActorLoadingRun& operator=(const ActorLoadingRun&) = delete;

	void LoadActorDefinitions()
	{
		try
		{
			LoadActors();
		}
		catch (const CRecoverableError&)
		{
		}
		catch (const CFatalError&)
		{
			AfterFatalError();
		}
		// Bodies queued by a load that ended early are built before their
		// types go, as the engine's own shut-down would.
		try
		{
			FunctionBuildList.Build();
		}
		catch (const CRecoverableError&)
		{
		}
	}

	bool Opened = false;
};

} // namespace fuzzsupport
