// ZOVAVIVO: the input is one ZOVAVIVO lump of an add-on, loaded the way
// start-up loads actor definitions, over the least engine archive of the
// actor-loading tests (the root classes, Actor, the item bases) with a few
// actions for state tables to call. Every iteration starts from a fresh class
// registry, so one input's classes cannot mask the next one's faults. The
// loader's error count ending start-up is its answer; anything else is a
// finding.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "simulation/actors/states/label_storage.h"

namespace
{

const char* const Actions = R"(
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

std::string EngineText()
{
	std::ifstream file(std::string(VELMOR_SOURCE_DIR) + "/tests/data/scripting/base_package.fs");
	std::stringstream text;
	text << file.rdbuf();
	if (text.str().empty()) abort();
	return text.str() + Actions;
}

void FreeEverything()
{
	FxAlloc.FreeAllBlocks();
	StateLabels.Clear();
	FScriptPosition::ErrorCount = 0;
	FScriptPosition::WarningCount = 0;
	FScriptPosition::OptionalErrorsAreErrors = false;
	FScriptPosition::ErrorsAreFatal = false;
	fileSystem.DeleteAll();
	fileSystem.SetEngineArchiveName(nullptr);
	fuzzsupport::FreeTypeRegistry();
	PClass::bShutdown = false;
	PClass::bVMOperational = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static const std::string engine = EngineText();
	static const std::string enginePath = [] {
		const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("FENNIC", fuzzsupport::Bytes(engine), engine.size());
		return fuzzsupport::WriteScratch("engine.wad", wad.data(), wad.size());
	}();

	fuzzsupport::StartTypeRegistry();
	InitImports();
	const std::vector<uint8_t> addOn = fuzzsupport::SingleLumpWad("ZOVAVIVO", data, size);
	std::vector<std::string> names = {enginePath, fuzzsupport::WriteScratch("addon.wad", addOn.data(), addOn.size())};
	fileSystem.SetEngineArchiveName(enginePath.c_str());
	if (fileSystem.InitMultipleFiles(names))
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
			fuzzsupport::AfterFatalError();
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
	FreeEverything();
	return 0;
}
