// The fatal-error display, the base-game picker, the random seed, the
// shell's folder view, the clipboard and the counter factors.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include <SDL.h>

#include "console/working_folder.h"
#include "game/configuration/iwad.h"
#include "platform/clipboard.h"
#include "platform/cpu_speed.h"
#include "platform/launch_handoff.h"
#include "platform/sdl_video.h"
#include "platform/system_services.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/cycle_timer.h"

namespace
{

// Whole on standard error; in a window too, but only for a game the launcher
// started, whose player has no terminal, or one whose window a player saw
// (a start from a script or a test, without a window or with one on the
// offscreen driver, would wait for a window no one closes). The window a
// player saw is tried by fatal_error_window, in an X server.
TEST(SystemServices, FatalErrorReachesStandardErrorWholeAndTheLaunchersPlayerInAWindow)
{
	static std::string boxed;
	// Put back however the test ends: an assertion or a skip returns early.
	struct Restore
	{
		decltype(FatalErrorBox) box = FatalErrorBox;
		bool unsetDriver = false;
		~Restore()
		{
			I_SaveMainArguments(0, nullptr);
			FatalErrorBox = box;
			if (unsetDriver) unsetenv("SDL_VIDEODRIVER");
		}
	} restore;
	FatalErrorBox = [](const char* title, const char* message) { boxed = std::string(title) + "|" + message; };
	const char* const message = "Kein Zugriff auf \xC3\xA9t\xC3\xA9.wad";
	for (const bool launched : {false, true})
	{
		I_SaveMainArguments(0, nullptr);
		if (launched)
		{
			ASSERT_TRUE(startSDLMainWithArgs({"-iwad", "x.wad"}));
		}
		boxed.clear();
		::testing::internal::CaptureStderr();
		I_ShowFatalError(message);
		const std::string written = ::testing::internal::GetCapturedStderr();
		EXPECT_EQ(written, std::string("Fatal error: ") + message + "\n") << launched;
		EXPECT_EQ(boxed, launched ? std::string("Velmor: Fatal error|") + message : "") << launched;
	}

	// A window on the offscreen driver, shown to no one.
	I_SaveMainArguments(0, nullptr);
	restore.unsetDriver = getenv("SDL_VIDEODRIVER") == nullptr;
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		GTEST_SKIP() << "no video driver for the window no one saw (" << getenv("SDL_VIDEODRIVER")
					 << "): " << SDL_GetError();
	}
	Priv::window = SDL_CreateWindow("game", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
	EXPECT_NE(Priv::window, nullptr) << SDL_GetError();
	boxed.clear();
	::testing::internal::CaptureStderr();
	I_ShowFatalError(message);
	::testing::internal::GetCapturedStderr();
	// SDL_Quit took the window with it.
	Priv::window = nullptr;
	EXPECT_EQ(boxed, "") << "a window no one saw";
}

TEST(SystemServices, PickerTakesTheDefaultOrTheFirstGame)
{
	WadStuff wads[3] = { { "doom2", "Doom II" }, { "freedoom1", "Freedoom" }, { "heretic", "Heretic" } };
	int flags = 5;
	FString extra = "-fast";
	EXPECT_EQ(I_PickIWad(wads, 3, false, 2, flags, extra), 2);
	::testing::internal::CaptureStdout();
	EXPECT_EQ(I_PickIWad(wads, 3, true, 2, flags, extra), 0);
	EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
	EXPECT_EQ(flags, 5);
	EXPECT_STREQ(extra.GetChars(), "-fast");
	EXPECT_EQ(I_GetBethesdaPath().Size(), 0u);
}

TEST(SystemServices, SeedsComeFromTheSystemsRandomSource)
{
	// Four bytes of /dev/urandom: sixteen seeds all alike would be a broken
	// source (or the time, which stays the same within this loop).
	const unsigned first = I_MakeRNGSeed();
	bool differs = false;
	for (int i = 0; i < 16 && !differs; i++)
	{
		differs = I_MakeRNGSeed() != first;
	}
	EXPECT_TRUE(differs);
}

TEST(SystemServices, ShellFolderIsEnteredAndLeftAgain)
{
	testsupport::TempDir folder;
	const FString before = I_GetCWD();
	PrintCapture output;
	I_OpenShellFolder(folder.path().c_str());
	EXPECT_EQ(output.Take(), "Opening folder: " + folder.path().string() + "\n");
	EXPECT_STREQ(I_GetCWD().GetChars(), before.GetChars());
	const std::string missing = (folder.path() / "missing").string();
	I_OpenShellFolder(missing.c_str());
	EXPECT_EQ(output.Take(), "Unable to open directory '" + missing + "\n");
	EXPECT_STREQ(I_GetCWD().GetChars(), before.GetChars());
	EXPECT_FALSE(I_ChDir(missing.c_str()));
}

TEST(SystemServices, WritingTheConfigurationFailedIsReported)
{
	errno = ENOSPC;
	::testing::internal::CaptureStdout();
	EXPECT_FALSE(I_WriteIniFailed("velmor.ini"));
	EXPECT_EQ(::testing::internal::GetCapturedStdout(),
		std::string("The config file velmor.ini could not be saved:\n") + strerror(ENOSPC) + "\n");
}

TEST(SystemServices, ClipboardWithoutVideoIsTheProcesssOwn)
{
	I_PutInClipboard("copied text");
	EXPECT_STREQ(I_GetFromClipboard(false).GetChars(), "copied text");
	I_PutInClipboard(nullptr);
	EXPECT_STREQ(I_GetFromClipboard(false).GetChars(), "");
}

TEST(SystemServices, ClipboardWithVideoIsSDLs)
{
	I_PutInClipboard("own");
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
	I_PutInClipboard("through SDL");
	EXPECT_STREQ(I_GetFromClipboard(false).GetChars(), "through SDL");
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	SDL_Quit();
	unsetenv("SDL_VIDEODRIVER");
	EXPECT_STREQ(I_GetFromClipboard(false).GetChars(), "own") << "the process's own again";
}

TEST(SystemServices, CounterFactorsAreThoseOfTheNanosecondClock)
{
	CalculateCPUSpeed();
	EXPECT_TRUE(PerfAvailable);
	EXPECT_DOUBLE_EQ(SecondsPerCycle, 1e-9);
	EXPECT_DOUBLE_EQ(MillisecondsPerCycle, 1e-6);
}

}
