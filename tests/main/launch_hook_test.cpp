// The launch hook: any argument starts the engine as before; none gives
// the launcher in its resource folder, which hands the engine its words
// once a launch is made, or lets the engine start as before when there is
// no window to show it in.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/screens/launcher_host.h"
#include "main/launch_hook.h"
#include "multiplayer/announcement.h"
#include "multiplayer/central_registry_client.h"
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
		startFolder = std::filesystem::current_path();
	}

	void TearDown() override
	{
		std::filesystem::current_path(startFolder);
		if (savedHome)
			setenv("VELMOR_HOME", savedHome->c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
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
	EXPECT_TRUE(I_RunLaunchHook());
	EXPECT_EQ(std::filesystem::current_path(), startFolder);
	const FMainArguments arguments = I_MainArguments();
	EXPECT_FALSE(arguments.handedOff);
	EXPECT_EQ(arguments.argc, 1);

	I_SaveMainArguments(3, IwadArguments);
	bool shown = false;
	LauncherWindow().show = [&shown](LauncherHost&) { return shown = true; };
	EXPECT_TRUE(I_RunLaunchHook());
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
	EXPECT_TRUE(I_RunLaunchHook());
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
	EXPECT_FALSE(I_RunLaunchHook());
	EXPECT_FALSE(I_MainArguments().handedOff);
}

}
