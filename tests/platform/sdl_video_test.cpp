// The game window on SDL's offscreen driver: the OpenGL versions tried, the
// window size rules, the size of a fullscreen OpenGL surface, window events
// and display indexes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_frame_buffer.h"
#include "support/graphics_libraries.h"
#include "console/cvars.h"
#include "platform/sdl_video.h"
#include "platform/window_focus.h"
#include "posted_events.h"
#include "support/print_capture.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "draw2d/video.h"

namespace
{

std::vector<std::pair<int, int>> Attempts;
std::vector<int> Profiles;

void* FailingContext(SDL_Window*)
{
	int major = 0;
	int minor = 0;
	int profile = 0;
	SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
	SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
	SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
	Attempts.emplace_back(major, minor);
	Profiles.push_back(profile);
	return nullptr;
}

class VideoTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		velmortest::KeepGraphicsLibrariesLoaded();
		if (!sdl.started)
			GTEST_SKIP() << "SDL's offscreen video does not start here: " << SDL_GetError();
		Attempts.clear();
		Profiles.clear();
	}
	void TearDown() override
	{
		Priv::CreateGLContext = savedCreator;
		Priv::DestroyWindow();
		gl_es = false;
		vid_fullscreen = true;
		unsetenv("VELMOR_SCREEN");
	}

	posted::Scope sdl{SDL_INIT_VIDEO};
	void* (*savedCreator)(SDL_Window*) = Priv::CreateGLContext;
};

TEST(GLVersions, StartRowForTheRequestedVersion)
{
	struct Case
	{
		const char* requested;
		int major, minor;
	};
	const Case cases[] = {{nullptr, 4, 6}, {"3.3", 3, 3}, {"5", 4, 6}, {"1.5", 4, 6}, {"4.15", 4, 1}, {"2", 2, 0}, {"junk", 4, 6}};
	for (const Case& c : cases)
	{
		const int row = Priv::FirstGLVersionRow(c.requested);
		EXPECT_EQ(Priv::GLVersions[row][0], c.major) << (c.requested ? c.requested : "(none)");
		EXPECT_EQ(Priv::GLVersions[row][1], c.minor) << (c.requested ? c.requested : "(none)");
	}
}

TEST_F(VideoTest, EveryFailedContextTriesTheNextVersion)
{
	Priv::CreateGLContext = FailingContext;
	void* context = nullptr;
	EXPECT_FALSE(Priv::CreateGLWindow("3.3", context));
	if (Attempts.empty())
		GTEST_SKIP() << "the offscreen driver makes no OpenGL window here: " << SDL_GetError();
	EXPECT_EQ(Attempts, (std::vector<std::pair<int, int>>{{3, 3}, {3, 2}, {2, 0}}));
	EXPECT_EQ(Priv::window, nullptr);

	Attempts.clear();
	Profiles.clear();
	gl_es = true;
	EXPECT_FALSE(Priv::CreateGLWindow("3.3", context));
	ASSERT_EQ(Attempts.size(), 3u);
	for (size_t i = 0; i < Attempts.size(); i++)
	{
		EXPECT_EQ(Attempts[i], std::make_pair(2, 0));
		EXPECT_EQ(Profiles[i], SDL_GL_CONTEXT_PROFILE_ES);
	}
}

// The first versions fail, a later one makes its context: one window serves
// every attempt, and the log and the window size settings name the window
// the application's screen size gave, not a share of the display.
void* ContextFromThirdAttempt(SDL_Window* window)
{
	FailingContext(window);
	return Attempts.size() == 3 ? reinterpret_cast<void*>(uintptr_t(1)) : nullptr;
}

TEST_F(VideoTest, OneWindowOfTheScreenSizeIsMadeAndNamedInTheLog)
{
	struct Case
	{
		const char* screen;
		int width, height;
	};
	for (const Case& c : { Case{ "640x480", 640, 480 }, Case{ "1280x720", 1280, 720 } })
	{
		SCOPED_TRACE(c.screen);
		setenv("VELMOR_SCREEN", c.screen, 1);
		win_w = -1;
		win_h = -1;
		Attempts.clear();
		Priv::CreateGLContext = ContextFromThirdAttempt;
		void* context = nullptr;
		PrintCapture capture;
		const bool made = Priv::CreateGLWindow(nullptr, context);
		const std::string log = capture.Take();
		if (Attempts.empty())
			GTEST_SKIP() << "the offscreen driver makes no OpenGL window here: " << SDL_GetError();
		ASSERT_TRUE(made);
		EXPECT_EQ(Attempts.size(), 3u);
		int w = 0;
		int h = 0;
		SDL_GetWindowSize(Priv::window, &w, &h);
		EXPECT_EQ(w, c.width);
		EXPECT_EQ(h, c.height);
		EXPECT_EQ(*win_w, c.width);
		EXPECT_EQ(*win_h, c.height);
		const std::string line = "Creating window [" + std::to_string(c.width) + "x" + std::to_string(c.height) + "]";
		const size_t first = log.find(line);
		EXPECT_NE(first, std::string::npos) << log;
		EXPECT_EQ(log.find("Creating window", first + 1), std::string::npos) << "one window, one line: " << log;
		Priv::DestroyWindow();
	}
	win_w = -1;
	win_h = -1;
}

TEST_F(VideoTest, WindowTakesTheScreenSizeAndKeepsTheMinimum)
{
	setenv("VELMOR_SCREEN", "640x400", 1);
	Priv::CreateWindow(0);
	ASSERT_NE(Priv::window, nullptr) << SDL_GetError();
	int w = 0;
	int h = 0;
	SDL_GetWindowSize(Priv::window, &w, &h);
	EXPECT_EQ(w, 640);
	EXPECT_EQ(h, 400);

	vid_fullscreen = false;
	struct TestFrameBuffer : SystemBaseFrameBuffer
	{
		TestFrameBuffer() : SystemBaseFrameBuffer(nullptr, false) {}
		void InitializeState() override {}
	} frameBuffer;
	frameBuffer.SetWindowSize(1000, 150);
	EXPECT_EQ(*win_w, 320);
	EXPECT_EQ(*win_h, 200);
	SDL_GetWindowSize(Priv::window, &w, &h);
	EXPECT_EQ(w, 320);
	EXPECT_EQ(h, 200);

	// A negative adapter wraps to a real display instead of reading before
	// the list.
	vid_adapter = -3;
	frameBuffer.SetWindowSize(400, 300);
	EXPECT_EQ(*win_w, 400);
	vid_adapter = 0;

	// Leaving fullscreen: the first call only turns vid_fullscreen off.
	vid_fullscreen = true;
	frameBuffer.ToggleFullscreen(false);
	EXPECT_FALSE(vid_fullscreen);
	EXPECT_TRUE(Priv::fullscreenSwitch);
	SDL_WindowEvent resized{};
	resized.event = SDL_WINDOWEVENT_RESIZED;
	resized.data1 = 999;
	resized.data2 = 777;
	ProcessSDLWindowEvent(resized);
	EXPECT_EQ(*win_w, 400);
	frameBuffer.ToggleFullscreen(false);
	EXPECT_FALSE(Priv::fullscreenSwitch);
	ProcessSDLWindowEvent(resized);
	EXPECT_EQ(*win_w, 999);
	EXPECT_EQ(*win_h, 777);
}

// The OpenGL window of a fullscreen start covers the display from the start,
// so that the surface drawn into is the display's size too: SDL's offscreen
// surface keeps the size its window was made at. Windowed, it is the screen
// size the application gives.
TEST_F(VideoTest, OpenGLSurfaceIsTheSizeOfTheStartUpWindow)
{
	setenv("VELMOR_SCREEN", "640x400", 1);
	struct GLFrameBuffer : SystemGLFrameBuffer
	{
		explicit GLFrameBuffer(bool fullscreen) : SystemGLFrameBuffer(nullptr, fullscreen) {}
		void InitializeState() override {}
	};
	SDL_Rect display{};
	ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
	for (bool fullscreen : {true, false})
	{
		SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
		std::unique_ptr<GLFrameBuffer> frameBuffer;
		try
		{
			frameBuffer = std::make_unique<GLFrameBuffer>(fullscreen);
		}
		catch (const CFatalError& error)
		{
			GTEST_SKIP() << "the offscreen driver makes no OpenGL window here: " << error.what();
		}
		EXPECT_EQ(frameBuffer->IsFullscreen(), fullscreen);
		int w = 0;
		int h = 0;
		SDL_GetWindowSize(Priv::window, &w, &h);
		EXPECT_EQ(w, fullscreen ? display.w : 640);
		EXPECT_EQ(h, fullscreen ? display.h : 400);
		// A fresh context's viewport is its surface's size.
		using GetIntegers = void (*)(unsigned, int*);
		const auto getIntegers = reinterpret_cast<GetIntegers>(SDL_GL_GetProcAddress("glGetIntegerv"));
		ASSERT_NE(getIntegers, nullptr);
		constexpr unsigned Viewport = 0x0BA2;
		int viewport[4] = {};
		getIntegers(Viewport, viewport);
		EXPECT_EQ(viewport[2], w);
		EXPECT_EQ(viewport[3], h);
		EXPECT_EQ(*win_w, 640) << "the windowed size is kept for leaving fullscreen";
		EXPECT_EQ(*win_h, 400);
	}
}

TEST_F(VideoTest, FocusEventsSetTheApplicationActiveFlag)
{
	EXPECT_TRUE(ApplicationActive);
	SDL_WindowEvent event{};
	event.event = SDL_WINDOWEVENT_FOCUS_LOST;
	ProcessSDLWindowEvent(event);
	EXPECT_FALSE(ApplicationActive);
	event.event = SDL_WINDOWEVENT_FOCUS_GAINED;
	ProcessSDLWindowEvent(event);
	EXPECT_TRUE(ApplicationActive);
}

TEST(FrameBufferCoordinates, WindowPointsScaleToFrameBufferPixels)
{
	// A window twice the virtual screen's size, then one with side bars.
	testsupport::FakeFrameBuffer half(1280, 800);
	half.ForceSize(640, 400);
	half.SetViewportRects(nullptr);
	int16_t x = 1279;
	int16_t y = 400;
	half.ScaleCoordsFromWindow(x, y);
	EXPECT_EQ(x, 639);
	EXPECT_EQ(y, 200);
	testsupport::FakeFrameBuffer wide(1600, 800);
	wide.ForceSize(640, 400);
	wide.SetViewportRects(nullptr);
	EXPECT_EQ(wide.outputLetterbox.left, 160);
	x = 160;
	y = 0;
	wide.ScaleCoordsFromWindow(x, y);
	EXPECT_EQ(x, 0);
	// No letterbox yet (the window was never laid out): no division by zero.
	testsupport::FakeFrameBuffer unset(640, 400);
	x = 100;
	unset.ScaleCoordsFromWindow(x, y);
	EXPECT_EQ(x, 0);
}

TEST_F(VideoTest, AdapterIndexWrapsAroundTheDisplays)
{
	Priv::CreateWindow(0);
	ASSERT_NE(Priv::window, nullptr) << SDL_GetError();
	vid_fullscreen = false;
	PrintCapture printed;
	// Variable callbacks run once the engine has started; the adapter's
	// callback is what moves the window.
	FBaseCVar::EnableCallbacks();
	struct CallbackScope
	{
		~CallbackScope() { FBaseCVar::DisableCallbacks(); }
	} callbacks;
	for (int adapter : {3, -1})
	{
		vid_adapter = adapter;
		EXPECT_NE(printed.Take().find("New display is 0\n"), std::string::npos) << adapter;
	}
	vid_adapter = 0;
	printed.Take();
	SDLVideo* video = nullptr;
	struct DriverScope
	{
		SDLVideo*& video;
		~DriverScope() { delete video; }
	} scope{video};
	video = new SDLVideo;
	printed.Take();
	video->DumpAdapters();
	const std::string listing = printed.Take();
	EXPECT_NE(listing.find("\x1c+0. ["), std::string::npos) << listing;
}

// A run that draws nothing starts no SDL video and makes no window (nor a
// GPU context, which needs one), yet its device has the size the window would
// have had and answers what the start-up, screenshots and savegames ask.
TEST(NoDrawVideo, StartsNoVideoAndMakesNoWindow)
{
	const bool videoBefore = SDL_WasInit(SDL_INIT_VIDEO) != 0;
	setenv("VELMOR_SCREEN", "800x500", 1);
	const char* words[] = {"velmor", "-nodraw"};
	FArgs arguments(2, words);
	FArgs* const savedArgs = Args;
	DFrameBuffer* const savedDevice = activeFrameBuffer;
	activeFrameBuffer = nullptr;
	Args = &arguments;
	PrintCapture printed;
	I_InitGraphics();
	Args = savedArgs;
	ASSERT_NE(dynamic_cast<NoDrawVideo*>(videoDevice), nullptr) << printed.Take();
	EXPECT_NE(printed.Take().find("Using no video driver: nothing is drawn\n"), std::string::npos);
	ASSERT_TRUE(videoDevice->SetResolution());
	EXPECT_EQ(Priv::window, nullptr);
	if (!videoBefore)
	{
		EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL's video was started";
	}
	ASSERT_NE(dynamic_cast<SystemNoDrawFrameBuffer*>(activeFrameBuffer), nullptr);
	EXPECT_EQ(activeFrameBuffer->GetClientWidth(), 800);
	EXPECT_EQ(activeFrameBuffer->GetClientHeight(), 500);
	int windowWidth = 0;
	int windowHeight = 0;
	activeFrameBuffer->GetWindowSize(windowWidth, windowHeight);
	EXPECT_EQ(windowWidth, 800);
	EXPECT_EQ(windowHeight, 500);
	EXPECT_EQ(*win_w, 800) << "the window settings are stored as a drawn run stores them";
	EXPECT_EQ(*win_h, 500);
	EXPECT_EQ(activeFrameBuffer->RenderState(), nullptr) << "a savegame's picture must fall back to the blank one";
	int pitch = -1;
	ESSType colorType = SST_Paletted;
	float gamma = 0;
	EXPECT_EQ(activeFrameBuffer->GetScreenshotBuffer(pitch, colorType, gamma).Size(), 0u);
	I_ShutdownGraphics();
	EXPECT_EQ(videoDevice, nullptr);
	EXPECT_EQ(activeFrameBuffer, nullptr);
	activeFrameBuffer = savedDevice;
	unsetenv("VELMOR_SCREEN");
}

}
