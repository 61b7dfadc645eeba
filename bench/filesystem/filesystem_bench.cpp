// The lump directory: filling it from both Freedoom WADs (directory reads and
// the hash chains), and name lookups, hits and misses, in a directory of that
// size plus a PK3 whose members have full names.

#include "filesystem/filesystem.h"
#include "scratch_folder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int LookupCount = 1000000;
constexpr int PackMembers = 2000;

std::string Freedoom(const char* name)
{
	return (std::filesystem::path(VELMOR_FREEDOOM_DIR) / name).string();
}

bool HaveFreedoom()
{
	return std::filesystem::exists(Freedoom("freedoom1.wad")) && std::filesystem::exists(Freedoom("freedoom2.wad"));
}

// A PK3 with members in namespace folders, built once with the zip tool;
// empty when the tool is missing.
const std::string& Pack()
{
	static benchsupport::ScratchFolder scratch("velmor-bench-lumps-");
	static std::string path = [] {
		static const char* const folders[] = { "sounds", "textures", "sprites", "graphics", "scripts" };
		auto content = scratch.root / "content";
		for (int i = 0; i < PackMembers; i++)
		{
			auto folder = content / folders[i % 5];
			std::filesystem::create_directories(folder);
			std::ofstream(folder / ("member" + std::to_string(i) + ".lmp")) << i;
		}
		std::string archive = (scratch.root / "names.pk3").string();
		std::string command = "cd '" + content.string() + "' && zip -q -r -X '" + archive + "' . >/dev/null 2>&1";
		if (std::system(command.c_str()) != 0) return std::string();
		return archive;
	}();
	return path;
}

struct Names
{
	std::vector<std::string> shortHits, shortMisses, fullHits, fullMisses;
};

// The loaded directory shared by the lookup benchmarks, with names to look up
// taken from it (hits) or made up (misses).
FileSys::FileSystem* LoadedDirectory(Names& names)
{
	static FileSys::FileSystem lumps;
	static Names cached;
	static bool loaded = [] {
		if (!HaveFreedoom() || Pack().empty()) return false;
		std::vector<std::string> files { Freedoom("freedoom1.wad"), Freedoom("freedoom2.wad"), Pack() };
		if (!lumps.InitMultipleFiles(files)) return false;
		for (int i = 0; i < lumps.GetNumEntries(); i++)
		{
			const char* fullName = lumps.GetFileFullName(i, false);
			if (fullName != nullptr) cached.fullHits.emplace_back(fullName);
			else if (lumps.GetFileNamespace(i) == 0 && lumps.GetFileShortName(i)[0] != 0)
				cached.shortHits.emplace_back(lumps.GetFileShortName(i));
		}
		for (int i = 0; i < 4096; i++)
		{
			cached.shortMisses.push_back("NX" + std::to_string(i));
			cached.fullMisses.push_back("sounds/missing" + std::to_string(i) + ".lmp");
		}
		return true;
	}();
	names = cached;
	return loaded ? &lumps : nullptr;
}

void InitFreedoom(benchmark::State& state)
{
	if (!HaveFreedoom())
	{
		state.SkipWithError("freedoom is not installed");
		return;
	}
	FileSys::FileSystem lumps;
	for (auto _ : state)
	{
		std::vector<std::string> files { Freedoom("freedoom1.wad"), Freedoom("freedoom2.wad") };
		if (!lumps.InitMultipleFiles(files)) state.SkipWithError("the WADs did not load");
		benchmark::DoNotOptimize(lumps.lumpCount);
	}
	state.counters["lumps"] = double(lumps.lumpCount);
}
BENCHMARK(InitFreedoom)->Unit(benchmark::kMillisecond);

// One benchmark per kind of lookup: exactly 10^6 lookups, time per lookup.
template <bool FullName, bool Hit>
void Lookup(benchmark::State& state)
{
	Names names;
	FileSys::FileSystem* lumps = LoadedDirectory(names);
	if (lumps == nullptr)
	{
		state.SkipWithError("freedoom or the zip tool is missing");
		return;
	}
	const std::vector<std::string>& list =
		FullName ? (Hit ? names.fullHits : names.fullMisses) : (Hit ? names.shortHits : names.shortMisses);
	std::vector<const char*> pointers;
	for (const std::string& name : list) pointers.push_back(name.c_str());
	size_t next = 0;
	int64_t found = 0;
	for (auto _ : state)
	{
		const char* name = pointers[next];
		if (++next == pointers.size()) next = 0;
		int lump = FullName ? lumps->CheckNumForFullName(name) : lumps->CheckNumForName(name);
		found += lump >= 0;
		benchmark::DoNotOptimize(lump);
	}
	if ((found == int64_t(state.iterations())) != Hit) state.SkipWithError("lookups did not give the expected result");
	state.counters["names"] = double(pointers.size());
}
BENCHMARK_TEMPLATE(Lookup, false, true)->Name("CheckNumForName/hit")->Iterations(LookupCount);
BENCHMARK_TEMPLATE(Lookup, false, false)->Name("CheckNumForName/miss")->Iterations(LookupCount);
BENCHMARK_TEMPLATE(Lookup, true, true)->Name("CheckNumForFullName/hit")->Iterations(LookupCount);
BENCHMARK_TEMPLATE(Lookup, true, false)->Name("CheckNumForFullName/miss")->Iterations(LookupCount);

}
