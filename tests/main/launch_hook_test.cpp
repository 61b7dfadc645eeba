// The launch hook: any argument starts the engine as before; none gives
// the launcher in its resource folder, which hands the engine its words
// once a launch is made, or lets the engine start as before when there is
// no window to show it in; where no display can be seen, the process ends
// with the message.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "launcher/screens/launcher_host.h"
#include "main/launch_hook.h"
#include "multiplayer/announcement.h"
#include "multiplayer/central_registry_client.h"
#include "platform/display_check.h"
#include "platform/launch_handoff.h"
#include "support/tempdir.h"
#include "utility/user_paths.h"

namespace
{

char ProgramName[] = "velmor";
char IwadOption[] = "-iwad";
char IwadName[] = "x";
char* BareArguments[] = {ProgramName, nullptr};
char* IwadArguments[] = {ProgramName, IwadOption, IwadName, nullptr};

// A home of the test's own, the working folder and the window hooks given
// back afterwards.
class LaunchHookTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (const char* home = getenv("VELMOR_HOME"))
			savedHome = home;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		// The launcher is asked for offscreen, as the window tests have it;
		// the test of a machine without a display takes the names away.
		for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
		{
			if (const char* value = getenv(name))
				savedDisplay.emplace_back(name, value);
		}
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
		startFolder = std::filesystem::current_path();
	}

	void TearDown() override
	{
		std::filesystem::current_path(startFolder);
		if (savedHome)
			setenv("VELMOR_HOME", savedHome->c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
		for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
			unsetenv(name);
		for (const auto& [name, value] : savedDisplay)
			setenv(name.c_str(), value.c_str(), 1);
		LauncherWindow() = {};
		BonjourServicePublisher::shared().setLauncherVM(nullptr);
		CentralRegistryClient::shared().launcherVM.reset();
		I_SaveMainArguments(1, BareArguments);
	}

	static std::string programFolder()
	{
		return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
	}

	testsupport::TempDir home;
	std::optional<std::string> savedHome;
	std::vector<std::pair<std::string, std::string>> savedDisplay;
	std::filesystem::path startFolder;
};

TEST_F(LaunchHookTest, OnlyAStartWithoutArgumentsGivesTheLauncherInItsResourceFolder)
{
	I_SaveMainArguments(3, IwadArguments);
	EXPECT_EQ(SDL_iOS_GetLaunchViewController(), nullptr);
	EXPECT_EQ(std::filesystem::current_path(), startFolder);

	I_SaveMainArguments(1, BareArguments);
	std::shared_ptr<LauncherHost> host = SDL_iOS_GetLaunchViewController();
	ASSERT_NE(host, nullptr);
	const std::string resources = LauncherResourcesFolder(programFolder());
	EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(resources));
	const LauncherPaths& paths = host->viewModel()->paths();
	EXPECT_EQ(paths.bundle, resources);
	EXPECT_EQ(paths.documents + "/", M_GetDocumentsPath().GetChars());
	EXPECT_TRUE(paths.documents.starts_with(home.path().string()));
	EXPECT_EQ(host->viewModel()->engineConfiguration, M_GetConfigPath(false).GetChars());
	EXPECT_EQ(host->mainScreen(), nullptr) << "the main screen is made when the window first needs it";
}

TEST_F(LaunchHookTest, ResourceFolderIsTheBuildTreesOrTheInstalledOne)
{
	const std::filesystem::path root = home.path() / "install";
	const std::string bin = (root / "bin").string();
	std::filesystem::create_directories(bin);
	EXPECT_EQ(LauncherResourcesFolder(bin), bin);
	std::filesystem::create_directories(root / "share" / "velmor" / "resources");
	EXPECT_EQ(LauncherResourcesFolder(bin), (root / "share" / "velmor" / "resources").string());
	std::filesystem::create_directories(root / "bin" / "resources");
	EXPECT_EQ(LauncherResourcesFolder(bin), (root / "bin" / "resources").string());
}

TEST_F(LaunchHookTest, WithoutAWindowTheEngineStartsAsBefore)
{
	I_SaveMainArguments(1, BareArguments);
	EXPECT_EQ(I_RunLaunchHook(), LaunchHookResult::StartEngine);
	EXPECT_EQ(std::filesystem::current_path(), startFolder);
	const FMainArguments arguments = I_MainArguments();
	EXPECT_FALSE(arguments.handedOff);
	EXPECT_EQ(arguments.argc, 1);

	I_SaveMainArguments(3, IwadArguments);
	bool shown = false;
	LauncherWindow().show = [&shown](LauncherHost&) { return shown = true; };
	EXPECT_EQ(I_RunLaunchHook(), LaunchHookResult::StartEngine);
	EXPECT_FALSE(shown) << "an argument starts no launcher";
}

TEST_F(LaunchHookTest, ALaunchFromTheWindowGivesTheEngineItsWords)
{
	I_SaveMainArguments(1, BareArguments);
	int closed = 0;
	LauncherWindow().show = [](LauncherHost& host) {
		host.viewDidLoad();
		host.viewModel()->launchActionClosure({"-iwad", "freedoom2.wad"});
		return true;
	};
	LauncherWindow().close = [&closed]() { closed++; };
	EXPECT_EQ(I_RunLaunchHook(), LaunchHookResult::StartEngine);
	EXPECT_EQ(closed, 1);
	const FMainArguments arguments = I_MainArguments();
	ASSERT_TRUE(arguments.handedOff);
	ASSERT_EQ(arguments.argc, 3);
	EXPECT_STREQ(arguments.argv[1], "-iwad");
	EXPECT_STREQ(arguments.argv[2], "freedoom2.wad");
	EXPECT_NE(CentralRegistryClient::shared().launcherVM, nullptr);

	// Closed by the player without a launch: no engine.
	I_SaveMainArguments(1, BareArguments);
	LauncherWindow().show = [](LauncherHost&) { return true; };
	LauncherWindow().closedByUser = []() { return true; };
	EXPECT_EQ(I_RunLaunchHook(), LaunchHookResult::Closed);
	EXPECT_FALSE(I_MainArguments().handedOff);
}

TEST_F(LaunchHookTest, WithoutADisplayTheLauncherSaysSoAndNoWindowIsMade)
{
	for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
		unsetenv(name);
	if (I_CheckDisplay().empty())
		GTEST_SKIP() << "SDL opened a display without DISPLAY (a console's KMSDRM)";
	I_SaveMainArguments(1, BareArguments);
	bool shown = false;
	LauncherWindow().show = [&shown](LauncherHost&) { return shown = true; };
	testing::internal::CaptureStderr();
	EXPECT_EQ(I_RunLaunchHook(), LaunchHookResult::NoDisplay);
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_FALSE(shown);
	// (Wayland's library may say first that it has no runtime folder.)
	const size_t message = said.find("No display could be opened (SDL's ");
	ASSERT_NE(message, std::string::npos) << said;
	EXPECT_NE(said.find(" found no display; DISPLAY is not set): set DISPLAY, or use -nodraw or -timedemo for a run "
						"without a window\n",
				  message),
		std::string::npos)
		<< said;
	EXPECT_EQ(std::filesystem::current_path(), startFolder);
	EXPECT_FALSE(I_MainArguments().handedOff);
	EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the check leaves the video as it found it";

	// Asked for, offscreen serves: the launcher is shown.
	setenv("SDL_VIDEODRIVER", "x11,offscreen", 1);
	EXPECT_EQ(I_CheckDisplay(), "");
	LauncherWindow().closedByUser = []() { return true; };
	EXPECT_EQ(I_RunLaunchHook(), LaunchHookResult::Closed);
	EXPECT_TRUE(shown);
}

}
