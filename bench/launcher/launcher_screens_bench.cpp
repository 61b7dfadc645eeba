// The launcher screens' lists, made anew for every frame or keystroke.
// Targets: the editor's visibleFiles over 1,000 add-ons in name order at
// most 1 ms per frame; the saved list's sort and search over 500
// configurations at most 0.5 ms per keystroke.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "launcher/screens/launch_config_editor.h"
#include "launcher/screens/saved_configs_list.h"
#include "shared/diagnostics.h"
#include "shared/launcher_view_model.h"

namespace
{

struct ScreensWorkspace
{
	std::filesystem::path root;
	std::unique_ptr<UserDefaults> defaults;
	FakeClock clock;
	RunLoop loop{clock};
	std::unique_ptr<LauncherViewModel> viewModel;

	ScreensWorkspace()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "launcher-screens-bench-XXXXXX").string();
		root = mkdtemp(pattern.data());
		defaults = std::make_unique<UserDefaults>((root / "mirel-defaults").string(), UserDefaults::Writes::Unsynced);
		SetDiagnosticSink([](std::string_view) {});
		viewModel = std::make_unique<LauncherViewModel>(
			LauncherPaths{(root / "Documents").string(), (root / "Bundle").string()}, *defaults, loop);
	}
	~ScreensWorkspace()
	{
		viewModel.reset();
		SetDiagnosticSink({});
		std::filesystem::remove_all(root);
	}
};

// Names in no order, some with letters beyond ASCII, a few known base games.
std::string MixedName(int index)
{
	static const char* const stems[] = {"Mod", "map", "\xC3\x89" "cran", "weapons", "Z-hud", "e\xCC\x81" "tude"};
	if (index % 100 == 0)
		return "DOOM2.WAD";
	return std::string(stems[(index * 7) % 6]) + "-" + std::to_string((index * 7919) % 1000) + ".pk3";
}

void VisibleFilesOfAThousandAddOnsByName(benchmark::State& state)
{
	ScreensWorkspace workspace;
	std::vector<VelmorFile> addOns;
	for (int index = 0; index < 1000; index++)
	{
		VelmorFile file = VelmorFile::decoded(workspace.viewModel->paths().inDocuments(MixedName(index)));
		file.fileAddedDate = Date::fromUnixTime(index);
		addOns.push_back(std::move(file));
	}
	workspace.viewModel->externalFiles.set(addOns);
	CreateLaunchConfigView editor(*workspace.viewModel, false, {}, {}, *workspace.defaults, workspace.loop);
	// The keys are made when the list first shows.
	benchmark::DoNotOptimize(editor.visibleFiles());
	for (auto _ : state)
		benchmark::DoNotOptimize(editor.visibleFiles());
}
BENCHMARK(VisibleFilesOfAThousandAddOnsByName)->Unit(benchmark::kMicrosecond);

void SortAndSearchOfFiveHundredConfigurations(benchmark::State& state)
{
	std::vector<LauncherConfig> configs;
	for (int index = 0; index < 500; index++)
	{
		LauncherConfig config{"Config " + MixedName(index), "doom2.wad", {"a.pk3", "b.pk3", "c.pk3"}, std::nullopt};
		if (index % 3 != 0)
			config.lastRanAt = Date::fromUnixTime((index * 37) % 500);
		configs.push_back(std::move(config));
	}
	SortConfigsByName(configs);
	SavedConfigKeys keys;
	benchmark::DoNotOptimize(SortedAndFilteredConfigs(configs, LaunchConfigSortOrder::recent, "", keys));
	const LaunchConfigSortOrder order =
		state.range(0) == 0 ? LaunchConfigSortOrder::recent : LaunchConfigSortOrder::alphabetical;
	for (auto _ : state)
		benchmark::DoNotOptimize(SortedAndFilteredConfigs(configs, order, "\xC3\xA9" "cr", keys));
}
BENCHMARK(SortAndSearchOfFiveHundredConfigurations)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}
