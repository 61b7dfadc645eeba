// The engine's side of the application bridge and the start-up screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "console/terminal.h"
#include "controls/control_options.h"
#include "controls/input_holders.h"
#include "controls/system_modal_manager.h"
#include "multiplayer/announcement.h"
#include "platform/app_bridge.h"
#include "platform/posted_events.h"
#include "platform/startup_screen.h"
#include "support/recording_modal_presenter.h"
#include "widgets/start_screen.h"
#include "widgets/tty_startup_screen.h"

namespace
{

TEST(AppBridge, AsciiOfKeyCodes)
{
	const int cases[][2] = {{97, 97}, {95, 95}, {'0', '0'}, {' ', ' '}, {65, 0}, {47, 0}, {13, 0}, {200, 0}, {-1, 0}, {0, 0}};
	for (const auto& c : cases)
		EXPECT_EQ(IOS_GetAsciiFromSDLKeyCode(c[0]), c[1]) << c[0];
}

TEST(AppBridge, BasePathFitsOrFails)
{
	setenv("VELMOR_HOME", ::testing::TempDir().c_str(), 1);
	char buffer[4096];
	ASSERT_TRUE(ios_get_base_path(buffer, sizeof(buffer)));
	const std::string path = buffer;
	ASSERT_FALSE(path.empty());
	EXPECT_EQ(path.back(), '/');
	char small[4] = "xyz";
	EXPECT_FALSE(ios_get_base_path(small, sizeof(small)));
	EXPECT_STREQ(small, "");
	EXPECT_FALSE(ios_get_base_path(buffer, 0));
}

TEST(AppBridge, ScreenSizeFromTheEnvironment)
{
	struct Case
	{
		const char* setting;
		int first, second;
	};
	const Case cases[] = {{nullptr, 640, 480}, {"640x400", 640, 400}, {"1920X1080", 1920, 1080}, {"12x", 640, 480},
		{"-5x10", 640, 480}, {"800x600junk", 640, 480}};
	for (const Case& c : cases)
	{
		if (c.setting != nullptr)
			setenv("VELMOR_SCREEN", c.setting, 1);
		else
			unsetenv("VELMOR_SCREEN");
		int first = 0;
		int second = 0;
		ios_get_screen_width_height(&first, &second);
		EXPECT_EQ(first, c.first) << (c.setting ? c.setting : "(unset)");
		EXPECT_EQ(second, c.second) << (c.setting ? c.setting : "(unset)");
	}
	unsetenv("VELMOR_SCREEN");
}

TEST(AppBridge, VirtualStickFillsSlotsTwoAndThreeAndPostsChangedKeys)
{
	posted::Scope scope(0);
	JoystickInputHolder& holder = JoystickInputHolder::shared();
	holder = JoystickInputHolder();
	float axes[5] = {9, 9, 9, 9, 9};
	IOS_HandleJoystickAxes(axes);
	EXPECT_TRUE(posted::Events().empty());
	EXPECT_FLOAT_EQ(axes[0], 9);
	EXPECT_FLOAT_EQ(axes[4], 9);

	holder.axisX = 0.5f;
	holder.axisY = 0.25f;
	IOS_HandleJoystickAxes(axes);
	EXPECT_FLOAT_EQ(axes[2], -0.25f);
	EXPECT_FLOAT_EQ(axes[3], -0.5f);
	// x negative, y positive: Axis1Minus and Axis2Plus.
	EXPECT_EQ(holder.buttonState, 6);
	ASSERT_EQ(posted::Events().size(), 2u);
	EXPECT_EQ(posted::Events()[0].data1, 413);
	EXPECT_EQ(posted::Events()[1].data1, 414);

	InputUpdateGUICapture(true);
	IOS_HandleJoystickAxes(axes);
	InputUpdateGUICapture(false);
	EXPECT_FLOAT_EQ(axes[3], 0.5f);
	EXPECT_EQ(holder.buttonState, 5);
	holder = JoystickInputHolder();
}

TEST(AppBridge, DeltasSkipNullOutputs)
{
	MouseInputHolder::shared().deltaX = 3;
	MouseInputHolder::shared().deltaY = -4;
	int dy = 0;
	IOS_GetMouseDeltas(nullptr, &dy);
	EXPECT_EQ(dy, -4);
	MouseInputHolder::shared() = MouseInputHolder();
}

TEST(AppBridge, AimSensitivityFollowsTheControlOptionsBeforeAnySave)
{
	ControlOptionsViewModel& options = ControlOptionsViewModel::shared();
	const float before = options.aimSensitivity.get();
	options.aimSensitivity.set(2.5f);
	EXPECT_FLOAT_EQ(IOS_GetAimSensitivity(), 2.5f);
	options.aimSensitivity.set(before);
	EXPECT_FLOAT_EQ(IOS_GetAimSensitivity(), before);
}

TEST(AppBridge, AnnouncementKeepsItsPortAndStopsPublishing)
{
	testing::internal::CaptureStdout();
	IOS_StartBonjourService(5130);
	EXPECT_TRUE(BonjourServicePublisher::shared().isPublishing());
	EXPECT_EQ(BonjourServicePublisher::shared().publishedPort(), 5130);
	IOS_StopBonjourService();
	EXPECT_FALSE(BonjourServicePublisher::shared().isPublishing());
	testing::internal::GetCapturedStdout();
	EXPECT_FALSE(IOS_DidCancelSystemModal());
}

// The engine's network wait shows the message through the bridge; the
// player's "Cancel and Quit" reaches the wait as a cancel, and the process
// goes on to end through the engine's own shut-down.
TEST(AppBridge, ModalMessageShowsOnTheNextSpinAndCancelReachesTheWait)
{
	auto window = std::make_shared<testsupport::RecordingModalPresenter>();
	SystemModalManager& modal = SystemModalManager::shared();
	modal.setRootViewController(window);
	IOS_ShowSystemModal("Joining Game", "Waiting: |");
	IOS_ShowSystemModal("", "Waiting: /");
	EXPECT_EQ(window->presentations, 0);
	IOS_SpinRunLoop();
	EXPECT_EQ(window->presentations, 1);
	EXPECT_EQ(modal.alertController()->attributedTitle()->text, "Joining Game");
	EXPECT_EQ(modal.alertController()->attributedMessage()->text, "Waiting: /");
	EXPECT_FALSE(IOS_DidCancelSystemModal());
	ASSERT_TRUE(window->Choose("Cancel and Quit"));
	EXPECT_TRUE(IOS_DidCancelSystemModal());
	IOS_DismissSystemModal();
	EXPECT_FALSE(IOS_DidCancelSystemModal());
	modal.setRootViewController({});
}

bool CountCalls(void* userdata)
{
	int& calls = *static_cast<int*>(userdata);
	return ++calls >= 3;
}

// Standard input and standard error on a pseudo-terminal, as when the
// engine runs in a terminal window; Take reads what was written there.
class FTerminal
{
public:
	FTerminal()
	{
		if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
		{
			master = slave = -1;
			return;
		}
		fflush(stderr);
		savedStdin = dup(STDIN_FILENO);
		savedStderr = dup(STDERR_FILENO);
		dup2(slave, STDIN_FILENO);
		dup2(slave, STDERR_FILENO);
		fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
	}
	~FTerminal()
	{
		if (master == -1)
			return;
		Restore();
		close(slave);
		close(master);
	}
	bool Open() const { return master != -1; }
	int Keyboard() const { return master; }
	// Puts standard input and error back and returns what the terminal got.
	std::string Take()
	{
		Restore();
		std::string output;
		char buffer[4096];
		for (ssize_t got; (got = read(master, buffer, sizeof(buffer))) > 0;)
			output.append(buffer, size_t(got));
		return output;
	}

private:
	void Restore()
	{
		if (savedStdin == -1)
			return;
		fflush(stderr);
		dup2(savedStdin, STDIN_FILENO);
		dup2(savedStderr, STDERR_FILENO);
		close(savedStdin);
		close(savedStderr);
		savedStdin = savedStderr = -1;
	}

	int master = -1;
	int slave = -1;
	int savedStdin = -1;
	int savedStderr = -1;
};

TEST(StartupScreens, BasicScreenCountsUpToItsMaximum)
{
	testing::internal::CaptureStderr();
	{
		FBasicStartupScreen screen(3);
		std::vector<int> counts;
		for (int i = 0; i < 5; i++)
		{
			screen.Progress();
			counts.push_back(screen.GetProgress());
		}
		EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3, 3}));
		int calls = 0;
		EXPECT_TRUE(screen.NetLoop(CountCalls, &calls));
		EXPECT_EQ(calls, 3);
	}
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_NE(log.find("FBasicStartupScreen::Progress set progress (3 / 3)"), std::string::npos);

	FStartupScreen plain(2);
	int calls = 0;
	EXPECT_FALSE(plain.NetLoop(CountCalls, &calls));
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(GetGameStartScreen(10), nullptr);

	FStartupScreen* created = FStartupScreen::CreateInstance(7);
	EXPECT_NE(dynamic_cast<FTTYStartupScreen*>(created), nullptr);
	EXPECT_EQ(created->GetMaxProgress(), 7);
	delete created;
}

TEST(StartupScreens, TerminalScreenShowsTheNetworkWait)
{
	FTerminal terminal;
	if (!terminal.Open())
		GTEST_SKIP() << "no pseudo-terminal here";
	auto window = std::make_shared<testsupport::RecordingModalPresenter>();
	SystemModalManager& modal = SystemModalManager::shared();
	modal.setRootViewController(window);
	{
		FTTYStartupScreen screen(4);
		EXPECT_TRUE(StartScreenShowsProgress);
		screen.Progress();
		EXPECT_EQ(screen.GetProgress(), 1);
		screen.NetInit("Hosting game", 2);
		EXPECT_FALSE(StartScreenShowsProgress);
		// The wait turned the run loop, which presented the message.
		EXPECT_TRUE(window->isShowing(*modal.alertController()));
		EXPECT_EQ(modal.alertController()->attributedTitle()->text, "Multiplayer Setup");
		// 'q' typed on the terminal gives the wait up.
		ASSERT_EQ(write(terminal.Keyboard(), "q", 1), 1);
		int calls = 0;
		EXPECT_FALSE(screen.NetLoop(CountCalls, &calls));
		EXPECT_EQ(calls, 0);
		screen.NetDone();
		EXPECT_FALSE(window->isShowing(*modal.alertController()));
	}
	EXPECT_FALSE(StartScreenShowsProgress);
	const std::string output = terminal.Take();
	EXPECT_NE(output.find("Press 'Q' to abort network game synchronization."), std::string::npos) << output;
	const size_t line = output.find("\rHosting game: .");
	ASSERT_NE(line, std::string::npos) << output;
	EXPECT_NE(output.find("[ 1/ 2]", line), std::string::npos) << output;
	EXPECT_NE(output.find("Network game synchronization aborted."), std::string::npos);
	modal.setRootViewController({});
}

// Written to a log, the wait's line is not rewritten at every poll (which
// a log keeps as one line growing without end): a line each time the count
// changes, and the spinner's activity once.
TEST(StartupScreens, ALogGetsALineForEachChangeOfTheWait)
{
	auto window = std::make_shared<testsupport::RecordingModalPresenter>();
	SystemModalManager& modal = SystemModalManager::shared();
	modal.setRootViewController(window);
	testing::internal::CaptureStderr();
	{
		FTTYStartupScreen screen(1);
		screen.NetInit("Contacting host", 0);
		for (int i = 0; i < 6; i++)
			screen.NetProgress(0);
		screen.NetInit("Hosting game", 3);
		for (int i = 0; i < 20; i++)
			screen.NetProgress(1);
		screen.NetProgress(2);
		screen.NetProgress(2);
		screen.NetProgress(3);
		EXPECT_TRUE(screen.NetLoop([](void*) { return true; }, nullptr));
		screen.NetInit("Done waiting", 1);
		screen.NetDone();
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"Press 'Q' to abort network game synchronization.\n"
		"Contacting host: /\n"
		"Hosting game: .   [ 1/ 3]\n"
		"Hosting game: ..  [ 2/ 3]\n"
		"Hosting game: ... [ 3/ 3]\n"
		"Done waiting.\n");
	// The modal message still follows every tick.
	EXPECT_EQ(modal.alertController()->attributedMessage()->text, "Hosting game:  [ 3/ 3]");
	modal.setRootViewController({});
}

TEST(StartupScreens, TerminalScreenSpinsUntilTheCallbackSucceeds)
{
	FTerminal terminal;
	if (!terminal.Open())
		GTEST_SKIP() << "no pseudo-terminal here";
	auto window = std::make_shared<testsupport::RecordingModalPresenter>();
	SystemModalManager& modal = SystemModalManager::shared();
	modal.setRootViewController(window);
	int calls = 0;
	bool result = false;
	{
		FTTYStartupScreen screen(1);
		screen.NetInit("Contacting host", 0);
		screen.NetProgress(0);
		result = screen.NetLoop(CountCalls, &calls);
	}
	const std::string output = terminal.Take();
	EXPECT_TRUE(result);
	EXPECT_EQ(calls, 3);
	EXPECT_NE(output.find("\rContacting host: /"), std::string::npos) << output;
	EXPECT_NE(output.find("\rContacting host: -"), std::string::npos) << output;
	// The same text in the modal message, shown once.
	EXPECT_EQ(window->presentations, 1);
	EXPECT_EQ(modal.alertController()->attributedTitle()->text, "Joining Game");
	EXPECT_EQ(modal.alertController()->attributedMessage()->text.rfind("Contacting host: ", 0), 0u);
	modal.setRootViewController({});
}

}
