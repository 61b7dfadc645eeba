// The launcher's host: the launch action checks the words and the
// selection again, waits 0.1 s on the main run loop, hands the view model to
// both announcers, configures the audio session, closes the window and gives
// the words to the engine's start once; a host gone by then starts nothing.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/screens/launcher_host.h"
#include "launcher/screens/launcher_view.h"
#include "multiplayer/announcement.h"
#include "multiplayer/central_registry_client.h"
#include "screens_fixtures.h"

namespace
{

using Words = std::vector<std::string>;

struct LauncherHostTest : screenstest::ScreenFixture, testing::Test
{
	ControlOptionsViewModel options{defaults};
	AudioSession session;
	// What reached the engine's start, and the order of the last steps.
	std::vector<Words> handedOff;
	std::vector<std::string> steps;
	std::vector<std::shared_ptr<LauncherViewModel>> announced;

	std::shared_ptr<LauncherHost> makeHost(bool sharedAnnouncers = false, std::string engineConfiguration = {})
	{
		LauncherHost::Environment environment;
		environment.engineConfiguration = std::move(engineConfiguration);
		environment.loop = &loop;
		environment.defaults = &defaults;
		environment.controlOptions = &options;
		environment.audioSession = &session;
		if (!sharedAnnouncers)
		{
			environment.announce = [this](const std::shared_ptr<LauncherViewModel>& model) {
				announced.push_back(model);
				steps.push_back("announce");
			};
		}
		environment.closeWindow = [this]() { steps.push_back("close"); };
		environment.handOff = [this](const Words& words) {
			steps.push_back(session.calls().empty() ? "hand-off before the audio" : "hand-off");
			handedOff.push_back(words);
			return true;
		};
		auto host = LauncherHost::create(paths, std::move(environment));
		host->viewDidLoad();
		return host;
	}

	void advance(TimeInterval seconds)
	{
		clock.advance(seconds);
		settle();
	}

	std::vector<std::string> refusals()
	{
		std::vector<std::string> lines;
		for (const std::string& line : said.take())
		{
			if (line.starts_with("Launch "))
				lines.push_back(line);
		}
		return lines;
	}
};

TEST_F(LauncherHostTest, LaunchHandsOffOnceAfterTheDelayWithBothAnnouncersSet)
{
	auto host = makeHost(true);
	ASSERT_NE(host->mainScreen(), nullptr);
	host->mainScreen()->appear();
	ASSERT_TRUE(host->viewModel()->launchActionClosure);
	const Words words = {"-iwad", inDocuments("x.wad")};
	host->viewModel()->launchActionClosure(words);
	EXPECT_TRUE(host->launchAccepted());

	advance(0.05);
	host->viewModel()->launchActionClosure({"-iwad", inDocuments("y.wad")});
	EXPECT_EQ(refusals(), (Words{"Launch ignored: the engine is already starting"}));
	advance(0.04);
	EXPECT_TRUE(handedOff.empty());
	EXPECT_TRUE(session.calls().empty());
	EXPECT_EQ(CentralRegistryClient::shared().launcherVM, nullptr);

	advance(0.01);
	EXPECT_EQ(BonjourServicePublisher::shared().launcherVM(), host->viewModel().get());
	EXPECT_EQ(CentralRegistryClient::shared().launcherVM, host->viewModel());
	EXPECT_FALSE(session.calls().empty()) << "the audio session is configured";
	EXPECT_EQ(handedOff, (std::vector<Words>{words}));
	EXPECT_EQ(steps, (Words{"close", "hand-off"}));
	EXPECT_TRUE(host->handedOff());
	EXPECT_EQ(host->mainScreen(), nullptr) << "the screens are let go, with their timers";

	host->viewModel()->launchActionClosure(words);
	advance(1);
	EXPECT_EQ(handedOff.size(), 1u) << "one hand-off per host";
	BonjourServicePublisher::shared().setLauncherVM(nullptr);
	CentralRegistryClient::shared().launcherVM.reset();
}

TEST_F(LauncherHostTest, EmptyListHandsOffWithNoWordsAfterQueuedWork)
{
	auto host = makeHost();
	int queued = 0;
	host->viewModel()->launchActionClosure({});
	advance(0.1 - 1e-6);
	loop.post([&]() { queued++; });
	advance(1e-6);
	EXPECT_EQ(queued, 1);
	EXPECT_EQ(handedOff, (std::vector<Words>{Words{}}));
	EXPECT_EQ(steps, (Words{"announce", "close", "hand-off"}));
	ASSERT_EQ(announced.size(), 1u);
	EXPECT_EQ(announced[0], host->viewModel());
}

TEST_F(LauncherHostTest, HostGoneBeforeTheDelayStartsNothingButTheAudioIsConfigured)
{
	auto host = makeHost();
	host->viewModel()->launchActionClosure({"-iwad", inDocuments("x.wad")});
	advance(0.05);
	host.reset();
	advance(0.1);
	EXPECT_TRUE(handedOff.empty());
	EXPECT_TRUE(announced.empty());
	EXPECT_TRUE(steps.empty());
	EXPECT_FALSE(session.calls().empty());
}

TEST_F(LauncherHostTest, NetworkTextNeverReachesTheEngine)
{
	auto host = makeHost();
	// As the multiplayer sheet calls it: its own choice, the view model's
	// words, no check of its own.
	host->viewModel()->multiplayerConfig.set(MultiplayerConfig::player("+exec evil.cfg"));
	host->viewModel()->launchActionClosure(host->viewModel()->arguments());
	const Words lines = refusals();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_TRUE(lines[0].starts_with("Launch refused: ")) << lines[0];
	EXPECT_FALSE(host->launchAccepted());
	advance(1);
	EXPECT_TRUE(handedOff.empty());
	EXPECT_TRUE(session.calls().empty());
}

TEST_F(LauncherHostTest, EveryWordIsTheLaunchersOwnOptionOrItsCheckedValue)
{
	const std::string wad = inDocuments("x.wad");
	const std::string log = inDocuments("logfile.txt");
	struct Case
	{
		Words words;
		bool accepted;
	};
	const std::vector<Case> cases = {
		{{"-iwad", wad, "-file", inDocuments("a.pk3"), inDocuments("b.pk3"), "-host", "4", "-deathmatch", "+map",
			 "MAP07", "-skill", "3", "-extratic", "+use_joystick", "1", "+logfile", log},
			true},
		{{"-iwad", "freedoom2.wad", "-join", "192.168.1.20:5029", "-extratic"}, true},
		{{"-iwad", "./-odd.wad"}, true},
		{{"-iwad", wad, "+exec", "evil.cfg"}, false},
		{{"-iwad", wad, "-file", "+exec evil.cfg"}, false},
		{{"-iwad", inDocuments("../outside.wad")}, false},
		{{"-iwad", "/etc/passwd"}, false},
		{{"-iwad", wad, "-file", "@list"}, false},
		{{"-iwad", wad, "+logfile", "/tmp/elsewhere.txt"}, false},
		{{"-iwad", wad, wad}, false},
		{{"-iwad", wad, "-host", "9"}, false},
		{{"-iwad", wad, "-join", "-x"}, false},
		{{"-iwad", wad, "+map", "MAP01;quit"}, false},
		{{"-iwad", wad, "-deathmatch", "1"}, false},
		{{"x.wad"}, false},
	};
	for (const Case& c : cases)
	{
		handedOff.clear();
		auto host = makeHost();
		host->viewModel()->launchActionClosure(c.words);
		advance(0.1);
		EXPECT_EQ(handedOff.size(), c.accepted ? 1u : 0u) << testing::PrintToString(c.words);
		EXPECT_EQ(refusals().size(), c.accepted ? 0u : 1u) << testing::PrintToString(c.words);
	}

	// What the view model makes for a full selection passes, and a refusal
	// leaves the host free to launch again.
	auto host = makeHost();
	LauncherViewModel& model = *host->viewModel();
	model.multiplayerConfig.set(MultiplayerConfig::host(2, true, "E1M1", "4"));
	model.launchActionClosure({"-iwad", wad, "+quit"});
	EXPECT_FALSE(host->launchAccepted());
	model.selectedIWAD.set(put("x.wad"));
	model.selectedExternalFiles.set({put("+odd.pk3")});
	handedOff.clear();
	model.launchActionClosure(model.arguments());
	advance(0.1);
	ASSERT_EQ(handedOff.size(), 1u);
	EXPECT_EQ(handedOff[0], model.arguments());
}

TEST_F(LauncherHostTest, TheBundlesEngineConfigurationGoesToTheEnginesOwnFile)
{
	folder.write("Bundle/velmor.ini", "[GlobalSettings]\n");
	const std::string engineFile = (folder.path() / "config" / "velmor" / "velmor.ini").string();
	auto host = makeHost(false, engineFile);
	host->mainScreen()->appear();
	const std::vector<uint8_t> copied = testsupport::readFile(engineFile);
	EXPECT_EQ(std::string(copied.begin(), copied.end()), "[GlobalSettings]\n");
	EXPECT_FALSE(std::filesystem::exists(documents / "Preferences"));
}

}
