// The launcher's window on SDL's software renderer (offscreen driver).
// Targets: the configuration editor over 1,000 add-ons at 1280 x 720 at most
// 8 ms of CPU time per frame; from the end of the launch's 0.1 s delay to
// the engine's hand-off, the window's teardown included, at most 20 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "launcher/screens/launcher_host.h"
#include "launcher/screens/launcher_view.h"
#include "launcher/ui/launcher_window.h"
#include "shared/diagnostics.h"

namespace
{

struct WindowWorkspace
{
	std::filesystem::path root;
	std::unique_ptr<UserDefaults> defaults;
	FakeClock clock;
	RunLoop loop{clock};
	std::unique_ptr<ControlOptionsViewModel> options;
	AudioSession session;
	int handOffs = 0;

	explicit WindowWorkspace(int addOns)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "launcher-ui-bench-XXXXXX").string();
		root = mkdtemp(pattern.data());
		std::filesystem::create_directories(root / "Documents");
		std::filesystem::create_directories(root / "Bundle");
		defaults = std::make_unique<UserDefaults>((root / "mirel-defaults").string(), UserDefaults::Writes::Unsynced);
		options = std::make_unique<ControlOptionsViewModel>(*defaults);
		SetDiagnosticSink([](std::string_view) {});
		std::ofstream(root / "Documents" / "doom2.wad", std::ios::binary)
			<< std::string("IWAD") + std::string("\0\0\0\0\x0c\0\0\0", 8);
		for (int index = 0; index < addOns; index++)
			std::ofstream(root / "Documents" / ("addon-" + std::to_string(index) + ".pk3")) << "x";
	}
	~WindowWorkspace()
	{
		SetDiagnosticSink({});
		std::filesystem::remove_all(root);
	}

	std::shared_ptr<LauncherHost> makeHost(std::function<void()> closeWindow = {})
	{
		LauncherHost::Environment environment;
		environment.closeWindow = std::move(closeWindow);
		environment.loop = &loop;
		environment.defaults = defaults.get();
		environment.controlOptions = options.get();
		environment.audioSession = &session;
		environment.announce = [](const std::shared_ptr<LauncherViewModel>&) {};
		environment.handOff = [this](const std::vector<std::string>&) {
			handOffs++;
			return true;
		};
		return LauncherHost::create({(root / "Documents").string(), (root / "Bundle").string()}, std::move(environment));
	}

	void settle()
	{
		while (loop.runOnce(0))
		{
		}
	}
};

void EditorFrameWithAThousandAddOns(benchmark::State& state)
{
	WindowWorkspace workspace(1000);
	std::shared_ptr<LauncherHost> host = workspace.makeHost();
	std::unique_ptr<LauncherWindowUI> window = LauncherWindowUI::open(*host, workspace.loop, {1280, 720, true, 60});
	if (!window)
	{
		state.SkipWithError("no video driver starts");
		return;
	}
	window->frame();
	host->mainScreen()->pressPlus();
	for (int index = 0; index < 3; index++)
		window->frame();
	for (auto _ : state)
		window->frame();
	window->close();
}
BENCHMARK(EditorFrameWithAThousandAddOns)->Unit(benchmark::kMillisecond);

void FromTheLaunchDelayToTheHandOff(benchmark::State& state)
{
	WindowWorkspace workspace(20);
	for (auto _ : state)
	{
		state.PauseTiming();
		// The window closes as the host's hand-off asks; frames are drawn
		// here by hand, so that none falls inside the measured time.
		std::unique_ptr<LauncherWindowUI> window;
		std::shared_ptr<LauncherHost> host = workspace.makeHost([&window]() { window.reset(); });
		window = LauncherWindowUI::open(*host, workspace.loop, {1280, 720, true, 60});
		if (!window)
		{
			state.SkipWithError("no video driver starts");
			break;
		}
		window->frame();
		std::shared_ptr<LauncherViewModel> model = host->viewModel();
		model->selectedIWAD.set(model->iWadFiles.get().front());
		window->frame();
		host->launch(model->arguments());
		workspace.clock.advance(LauncherHost::launchDelay);
		state.ResumeTiming();
		workspace.settle();
		state.PauseTiming();
		if (!host->handedOff() || window)
			state.SkipWithError("the hand-off did not happen");
		state.ResumeTiming();
	}
}
BENCHMARK(FromTheLaunchDelayToTheHandOff)->Unit(benchmark::kMillisecond)->Iterations(20);

}
