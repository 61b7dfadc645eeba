// The launcher view model's work on large folders and stores, on the main
// thread where a screen waits for it. Targets: loadFiles over 1,000
// Documents entries and 10 bundle entries at most 20 ms; applySavedCategories
// with 2,000 add-ons and 2,000 stored files at most 2 ms; validate of an
// .ipk3 of 100,000 entries whose "iwadinfo" entry is last at most 150 ms;
// setCategoryForSelectedFiles over 1,000 selected add-ons, with the save it
// schedules, at most 20 ms. The store writes without waiting for the disk,
// so the figures are the launcher's and not the disk's.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <zip.h>

#include "foundation/time_zone.h"
#include "shared/diagnostics.h"
#include "shared/launcher_view_model.h"

namespace
{

struct Workspace
{
	std::filesystem::path root;
	std::unique_ptr<UserDefaults> defaults;
	FakeClock clock;
	RunLoop loop{clock};

	Workspace()
	{
		// As the program does first thing.
		PinLocalTimeZone();
		std::string pattern = (std::filesystem::temp_directory_path() / "launcher-bench-XXXXXX").string();
		root = mkdtemp(pattern.data());
		std::filesystem::create_directories(root / "Documents");
		std::filesystem::create_directories(root / "Bundle");
		defaults = std::make_unique<UserDefaults>((root / "mirel-defaults").string(), UserDefaults::Writes::Unsynced);
		// The diagnostics would measure the terminal.
		SetDiagnosticSink([](std::string_view) {});
	}
	~Workspace()
	{
		SetDiagnosticSink({});
		std::filesystem::remove_all(root);
	}

	LauncherPaths paths() const { return {(root / "Documents").string(), (root / "Bundle").string()}; }

	void touch(const std::filesystem::path& path) const { std::ofstream(path) << "x"; }
};

std::string AddOnName(int index)
{
	return "addon-" + std::to_string(index) + ".pk3";
}

void LoadFilesOverAThousandEntries(benchmark::State& state)
{
	Workspace space;
	for (int index = 0; index < 1000; index++)
		space.touch(space.root / "Documents" / (index % 4 == 0 ? "game-" + std::to_string(index) + ".wad" : AddOnName(index)));
	for (int index = 0; index < 9; index++)
		space.touch(space.root / "Bundle" / ("bundled-" + std::to_string(index) + ".pk3"));
	space.touch(space.root / "Bundle" / "velmor.ini");
	LauncherViewModel model(space.paths(), *space.defaults, space.loop);
	for (auto _ : state)
		model.loadFiles();
	if (model.externalFiles.get().size() != 1009)
		state.SkipWithError("the scan missed files");
}
BENCHMARK(LoadFilesOverAThousandEntries)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ApplyTwoThousandSavedCategories(benchmark::State& state)
{
	Workspace space;
	CategoryMap map;
	for (int index = 0; index < 2000; index++)
		map[FileCategory::allCases()[1 + index % 10]].push_back(VelmorFile::decoded("/old/" + AddOnName(index)));
	const std::string json = *EncodeCategoryMap(map);
	space.defaults->set(FileCategoryManager::userDefaultsKey, PropertyValue::Data(json.begin(), json.end()));
	LauncherViewModel model(space.paths(), *space.defaults, space.loop);
	std::vector<VelmorFile> addOns;
	for (int index = 0; index < 2000; index++)
		addOns.push_back(VelmorFile::decoded(model.paths().inDocuments(AddOnName(index))));
	model.externalFiles.set(addOns);
	for (auto _ : state)
		model.applySavedCategories();
	if (model.externalFiles.get()[3].category != FileCategory::allCases()[4])
		state.SkipWithError("a saved category was not applied");
}
BENCHMARK(ApplyTwoThousandSavedCategories)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ValidateArchiveOfAHundredThousandEntries(benchmark::State& state)
{
	Workspace space;
	const std::string archivePath = (space.root / "Documents" / "big.ipk3").string();
	int error = 0;
	zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	for (int index = 0; index < 100000; index++)
	{
		const std::string name = index == 99999 ? "docs/IWADINFO.txt" : "lumps/" + std::to_string(index) + ".lmp";
		zip_source_t* empty = zip_source_buffer(archive, nullptr, 0, 0);
		zip_file_add(archive, name.c_str(), empty, ZIP_FL_ENC_UTF_8);
	}
	if (zip_close(archive) != 0)
	{
		state.SkipWithError("the archive could not be written");
		return;
	}
	LauncherViewModel model(space.paths(), *space.defaults, space.loop);
	model.selectedIWAD.set(VelmorFile(archivePath));
	bool valid = false;
	for (auto _ : state)
		valid = model.validate();
	if (!valid)
		state.SkipWithError("the iwadinfo entry was not found");
}
BENCHMARK(ValidateArchiveOfAHundredThousandEntries)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void CategorizeAThousandSelectedAddOns(benchmark::State& state)
{
	Workspace space;
	LauncherViewModel model(space.paths(), *space.defaults, space.loop);
	std::vector<VelmorFile> addOns;
	for (int index = 0; index < 1000; index++)
		addOns.push_back(VelmorFile::decoded(model.paths().inDocuments(AddOnName(index))));
	model.externalFiles.set(addOns);
	model.selectedExternalFiles.set(addOns);
	int round = 0;
	for (auto _ : state)
	{
		model.setCategoryForSelectedFiles(round++ % 2 == 0 ? FileCategory::maps : FileCategory::weapons);
		while (space.loop.runOnce(0))
		{
		}
	}
	if (space.defaults->data(FileCategoryManager::userDefaultsKey)->size() < 1000 * 20)
		state.SkipWithError("the map was not saved");
}
BENCHMARK(CategorizeAThousandSelectedAddOns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}
