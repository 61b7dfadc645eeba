// The user-defaults store as the launcher fills it: one change to a store
// of about 50 KB (a category map of 1,000 files and a few settings), written
// whole and atomically without waiting for the disk. Target: at most 1 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "defaults/user_defaults.h"
#include "shared/file_category_manager.h"

namespace
{

void AtomicWriteOfFiftyKilobyteStore(benchmark::State& state)
{
	// TMPDIR chooses the file system; the store's own folder is on disk.
	std::string pattern = (std::filesystem::temp_directory_path() / "launcher-store-XXXXXX").string();
	const std::filesystem::path folder = mkdtemp(pattern.data());
	{
		UserDefaults store((folder / "mirel-defaults").string(), UserDefaults::Writes::Unsynced);
		CategoryMap map;
		for (int file = 0; file < 1000; file++)
			map[FileCategory::maps].push_back(VelmorFile::decoded("/home/player/Documents/addon-" + std::to_string(file) + ".pk3"));
		const std::string json = *EncodeCategoryMap(map);
		store.set("categoryMap", PropertyValue::Data(json.begin(), json.end()));
		store.set("lastLaunchConfigSortOrder", "Recent");
		store.set("controlOptions_aimSensitivity", 1.4f);
		int64_t round = 0;
		for (auto _ : state)
		{
			if (!store.set("whats-new-viewed", ++round))
				state.SkipWithError("the store could not be written");
		}
		state.counters["store bytes"] = double(std::filesystem::file_size(folder / "mirel-defaults"));
	}
	std::filesystem::remove_all(folder);
}
BENCHMARK(AtomicWriteOfFiftyKilobyteStore)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}
