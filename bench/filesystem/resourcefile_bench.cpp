// Opening a large PK3: the central directory read, name normalisation and the
// sort dominate; no member data is touched.

#include "filesystem/resource_file.h"
#include "scratch_folder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

constexpr int MemberCount = 10000;

// Builds the archive with the zip tool once per process; empty when the tool
// is missing.
const std::string& LargePk3()
{
	static benchsupport::ScratchFolder scratch("velmor-bench-pk3-");
	static std::string path = [] {
		const auto& root = scratch.root;
		auto content = root / "content";
		for (int i = 0; i < MemberCount; i++)
		{
			auto folder = content / ("Folder" + std::to_string(i % 50));
			std::filesystem::create_directories(folder);
			std::ofstream(folder / ("Member" + std::to_string(i) + ".TXT")) << "member " << i << "\n";
		}
		std::string archive = (root / "large.pk3").string();
		std::string command = "cd '" + content.string() + "' && zip -q -r -X '" + archive + "' . >/dev/null 2>&1";
		if (std::system(command.c_str()) != 0) return std::string();
		std::filesystem::remove_all(content);
		return archive;
	}();
	return path;
}

void OpenLargePk3(benchmark::State& state)
{
	const std::string& path = LargePk3();
	if (path.empty())
	{
		state.SkipWithError("the zip tool is not installed");
		return;
	}
	FileSys::SetMainThread();
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "doom.id.doom2" };
	filter.definitionLumpNames = { "mapinfo", "zovavivo", "maps/" };
	filter.rejectPatterns = { "*.exe", "*/__macosx/*" };
	for (auto _ : state)
	{
		std::unique_ptr<FileSys::FResourceFile> archive(
			FileSys::FResourceFile::OpenResourceFile(path.c_str(), true, &filter));
		if (!archive || archive->entryCount != MemberCount) state.SkipWithError("the archive did not open whole");
		benchmark::DoNotOptimize(archive.get());
	}
	state.counters["members"] = MemberCount;
}

BENCHMARK(OpenLargePk3)->Unit(benchmark::kMillisecond);

}
