// The overlay rebuilding its controls from the store, as it does on every
// appearance and after every save in the layout editor: the stored list of
// 20 profiles of 100 controls each decoded, the current one found and its
// 100 controls made and placed. Target: under 2 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "controls/button_layout_profiles.h"
#include "controls/touch_control_view_controller.h"
#include "defaults/user_defaults.h"
#include "runloop/run_loop.h"
#include "views/window.h"

namespace
{

class NoTap final : public ImpactFeedbackGenerator
{
public:
	void impactOccurred() override {}
};

void LoadControlsFromTwentyProfiles(benchmark::State& state)
{
	const std::filesystem::path folder =
		std::filesystem::temp_directory_path() / ("layout-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(folder);
	{
		UserDefaults store((folder / "mirel-defaults").string(), UserDefaults::Writes::Unsynced);
		GamepadButtonProfileManager::ProfilesByName profiles;
		for (int p = 0; p < 20; p++)
		{
			GamepadButtonLayoutProfile profile{"Profile " + std::to_string(p), {}, {}, {}, 0.8f, Date::now()};
			for (int c = 0; c < 100; c++)
			{
				profile.positions.push_back({c % 92, float(8 * (c % 10)), float(4 * (c / 10))});
				profile.colors.push_back({0.1, 0.2, 0.3, 1});
				profile.sizes.push_back(60 + c % 40);
			}
			profiles.emplace(profile.name, std::move(profile));
		}
		GamepadButtonProfileManager manager(store);
		manager.saveProfiles(profiles);
		store.set(GamepadButtonProfileManager::userDefaultsLastUsedKey, "Profile 7");

		FakeClock clock;
		RunLoop loop(clock);
		auto window = std::make_shared<Window>(Rect(0, 0, 844, 390), clock);
		auto overlay = std::make_shared<TouchControlViewController>(loop, &store, std::make_unique<NoTap>());
		overlay->view()->setFrame(window->bounds());
		window->addSubview(overlay->view());
		for (auto _ : state)
		{
			overlay->loadControls();
			benchmark::DoNotOptimize(overlay->controls().size());
		}
		if (overlay->controls().size() != 100)
			state.SkipWithError("the profile's 100 controls were not shown");
	}
	std::filesystem::remove_all(folder);
}
BENCHMARK(LoadControlsFromTwentyProfiles)->Unit(benchmark::kMicrosecond);

}
