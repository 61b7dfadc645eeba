// ACS modules that import from each other: the input is a module (its length
// in the first two bytes, little-endian) and the rest, mounted as the
// libraries LIBA and LIBB between A_START and A_END, with a LOADACS lump
// naming LIBA, as an add-on's autoloaded libraries are. The level loads them
// as start-up does, following each module's LOAD list (LIBA may load LIBB,
// LIBB may load LIBA), binds the imported functions, map variables and
// arrays, checks that everything resolved, and runs the first scripts of
// each module for a few tics, through the import chains.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "objects/garbage_collector.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "utility/engine_errors.h"

namespace
{

constexpr int ScriptsStarted = 4;
constexpr int TicsRun = 3;

void StartScripts(FLevelLocals& level, FBehavior* module)
{
	for (int i = 0; i < module->GetScriptCount() && i < ScriptsStarted; i++)
	{
		const int args[4] = { 1, -1, 65536, i };
		try
		{
			P_StartScript(&level, nullptr, nullptr, module->GetScripts()[i].Number, nullptr, args, 4,
				i == 0 ? ACS_ALWAYS | ACS_WANTRESULT : 0);
		}
		catch (const CRecoverableError&)
		{
		}
	}
}

// Every function each module may call, followed through its imports.
void ProbeImports(FBehavior* module)
{
	for (int i = 0; i < module->GetFunctionCount(); i++)
	{
		FBehavior* owner = nullptr;
		(void)module->GetFunction(i, owner);
	}
	for (int i = -1; i <= module->GetTotalArrays(); i++) (void)module->GetArrayVal(i, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::KeepTypeRegistry();
	if (size < 2 || size > (1u << 20)) return 0;
	const size_t firstSize = std::min<size_t>(size_t(data[0] | data[1] << 8), size - 2);
	const uint8_t* first = data + 2;
	const uint8_t* second = first + firstSize;
	static const char loadacs[] = "LIBA";
	const std::vector<uint8_t> wad = fuzzsupport::Wad({ { "A_START", nullptr, 0 }, { "LIBA", first, firstSize },
		{ "LIBB", second, size - 2 - firstSize }, { "A_END", nullptr, 0 },
		{ "LOADACS", reinterpret_cast<const uint8_t*>(loadacs), sizeof(loadacs) - 1 } });
	std::vector<std::string> names = { fuzzsupport::WriteScratch("libraries.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;

	ACSRunawayLimit = 20000;
	FLevelLocals level;
	level.MapName = "MAP01";
	FLevelLocals* const previousLevel = Level;
	Level = &level;
	try
	{
		level.Behaviors.LoadDefaultModules();
		(void)level.Behaviors.CheckAllGood();
		const unsigned modules = level.Behaviors.Count();
		for (unsigned i = 0; i < modules; i++)
		{
			ProbeImports(level.Behaviors.GetModule(i));
			StartScripts(level, level.Behaviors.GetModule(i));
		}
	}
	catch (const CRecoverableError&)
	{
	}
	for (int tic = 0; tic < TicsRun; tic++)
	{
		try
		{
			if (DACSThinker* thinker = ACSThinkerOf(&level)) thinker->Tick();
		}
		catch (const CRecoverableError&)
		{
		}
	}
	level.Thinkers.DestroyAllThinkers(false);
	level.acsthinker = nullptr;
	level.Behaviors.UnloadModules();
	Level = previousLevel;
	P_ClearACSVars(true);
	GC::FullGC();
	fileSystem.DeleteAll();
	return 0;
}
