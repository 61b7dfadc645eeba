// The launcher's own window for a message the player must read and close, on
// SDL's offscreen driver: what each frame drew is looked at, and the player's
// input is pushed as SDL events.

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <SDL.h>

#include "app/launcher/ui/scripted_input.h"
#include "launcher/ui/message_window.h"
#include "support/graphics_libraries.h"

namespace
{

struct MessageWindow : testing::Test
{
	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		velmortest::KeepGraphicsLibrariesLoaded();
	}
};

// The title, the message in its lines (a path longer than the window's width
// cut where the width ends, nothing of it lost) and "Close", which closes it.
TEST_F(MessageWindow, ShowsTheMessageUntilCloseIsClicked)
{
	const std::string path = "/home/player/.local/share/velmor/" + std::string(120, 'x') + ".pk3";
	const std::string message = "Script error, \"garbage.pk3:mapinfo.txt\" line 1:\ngarbage: Unknown top level keyword\n" +
		path;
	int frames = 0;
	std::string shown;
	bool titled = false;
	const bool opened = ShowLauncherMessageWindow("Velmor: Fatal error", message, [&](const FrameRecord& drawn) {
		if (++frames == 1)
		{
			titled = drawn.find("Velmor: Fatal error") != nullptr;
			for (const DrawnText& text : drawn.texts)
			{
				if (text.text != "Velmor: Fatal error" && text.text != "Close")
					shown += text.text + "|";
			}
			const DrawnText* close = drawn.find("Close");
			ASSERT_NE(close, nullptr);
			launcherscript::Push(launcherscript::MouseMotion(0, close->centre()));
			launcherscript::Push(launcherscript::MouseButton(0, close->centre(), SDL_BUTTON_LEFT, true));
		}
		else if (frames == 3)
		{
			launcherscript::Push(launcherscript::MouseButton(0, drawn.find("Close")->centre(), SDL_BUTTON_LEFT, false));
		}
		if (frames == 50)
		{
			ADD_FAILURE() << "Close did not close the window";
			SDL_Event quit{};
			quit.type = SDL_QUIT;
			SDL_PushEvent(&quit);
		}
	});
	if (!opened)
		GTEST_SKIP() << "no window opens: " << SDL_GetError();
	EXPECT_TRUE(titled);
	const size_t pathStart = shown.find("/home/player/");
	ASSERT_EQ(shown.substr(0, pathStart),
		"Script error, \"garbage.pk3:mapinfo.txt\" line 1:|garbage: Unknown top level keyword|");
	std::string rest = shown.substr(pathStart);
	EXPECT_GT(std::count(rest.begin(), rest.end(), '|'), 1) << "the long path takes more than one line: " << rest;
	rest.erase(std::remove(rest.begin(), rest.end(), '|'), rest.end());
	EXPECT_EQ(rest, path);
	EXPECT_GE(frames, 3);
}

TEST_F(MessageWindow, EnterEscapeAndTheWindowsCloseButtonCloseItToo)
{
	for (const SDL_Keycode key : {SDLK_RETURN, SDLK_ESCAPE, SDLK_UNKNOWN})
	{
		int frames = 0;
		const bool opened = ShowLauncherMessageWindow("Title", "Text", [&](const FrameRecord&) {
			if (++frames > 1)
			{
				if (frames == 50)
				{
					SDL_Event quit{};
					quit.type = SDL_QUIT;
					SDL_PushEvent(&quit);
				}
				return;
			}
			SDL_Event event{};
			if (key == SDLK_UNKNOWN)
			{
				// What the window's close button sends, which ends no
				// program while another window stays open.
				event.type = SDL_WINDOWEVENT;
				event.window.event = SDL_WINDOWEVENT_CLOSE;
				for (Uint32 id = 1; id < 64; ++id)
				{
					SDL_Window* const window = SDL_GetWindowFromID(id);
					if (window != nullptr && std::string(SDL_GetWindowTitle(window)) == "Title")
						event.window.windowID = id;
				}
			}
			else
			{
				event.type = SDL_KEYDOWN;
				event.key.keysym.sym = key;
			}
			SDL_PushEvent(&event);
		});
		if (!opened)
			GTEST_SKIP() << "no window opens: " << SDL_GetError();
		EXPECT_EQ(frames, 2) << key;
	}
}

}
