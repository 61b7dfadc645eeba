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
#include "fuzz/acs_level.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "utility/engine_errors.h"

namespace
{

constexpr int LibraryScriptsStarted = 4;
constexpr int LibraryTicsRun = 3;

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

	{
		fuzzsupport::AcsLevel acs;
		try
		{
			acs.level.Behaviors.LoadDefaultModules();
			(void)acs.level.Behaviors.CheckAllGood();
			for (unsigned i = 0; i < acs.level.Behaviors.Count(); i++)
			{
				ProbeImports(acs.level.Behaviors.GetModule(i));
				acs.StartScripts(acs.level.Behaviors.GetModule(i), LibraryScriptsStarted);
			}
		}
		catch (const CRecoverableError&)
		{
		}
		acs.RunTics(LibraryTicsRun);
	}
	fileSystem.DeleteAll();
	return 0;
}
