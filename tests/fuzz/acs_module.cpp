// The ACS module loader over one module's bytes: the header forms, the
// chunk scan and every chunk the loader reads, then the lookups the
// interpreter makes (strings, scripts, functions, arrays). A module is
// loaded outside any level, so libraries are not followed.
//
// A module that loads is then run: loaded as the map module of an empty
// level, each of its first scripts is started (one of them for its result)
// and the level's scripts run for a few tics, each pass held to a short
// runaway limit. The interpreter's errors about bad code are its answer to a
// bad module; anything else is a finding.

#include <cstddef>
#include <cstdint>

#include "filesystem/files.h"
#include "fuzz/acs_level.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "utility/engine_errors.h"

namespace
{

constexpr int ScriptsStarted = 8;
constexpr int TicsRun = 4;

void ProbeLookups(FBehavior& module)
{
	for (uint32_t i = 0; i < 64; i++) (void)module.LookupString(i);
	for (int i = 0; i < module.GetScriptCount(); i++) (void)module.FindScript(module.GetScripts()[i].Number);
	for (int i = 0; i < module.GetFunctionCount(); i++)
	{
		FBehavior* owner = nullptr;
		(void)module.GetFunction(i, owner);
		(void)module.GetFunctionName(i);
	}
	for (int i = -1; i <= module.GetTotalArrays(); i++) (void)module.GetArrayVal(i, 0);
	(void)module.FindMapVarName("x");
}

void RunScripts(const uint8_t* data, size_t size)
{
	fuzzsupport::KeepTypeRegistry();
	fuzzsupport::AcsLevel acs;
	FileSys::FileReader reader;
	if (!reader.OpenMemory(data, int64_t(size))) return;
	try
	{
		if (FBehavior* module = acs.level.Behaviors.LoadModule(-1, &reader, int(size), -1))
		{
			acs.StartScripts(module, ScriptsStarted);
		}
	}
	catch (const CRecoverableError&)
	{
	}
	acs.RunTics(TicsRun);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size > (1u << 22)) return 0;
	FileSys::FileReader reader;
	if (!reader.OpenMemory(data, int64_t(size))) return 0;
	FBehavior module;
	try
	{
		if (!module.Init(nullptr, -1, &reader, int(size), -1)) return 0;
	}
	catch (const CRecoverableError&)
	{
		return 0;
	}
	ProbeLookups(module);
	RunScripts(data, size);
	return 0;
}
