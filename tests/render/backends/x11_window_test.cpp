// The window layer on a virtual X server with Mesa's software drivers:
// Vulkan instance extensions, the surface, the fall-back to OpenGL when the
// Vulkan device fails, the start-up window's fullscreen setting on either
// backend, and pointer capture of a window with focus.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/cvars.h"
#include "support/fake_application.h"
#include "support/graphics_libraries.h"
#include "platform/input.h"
#include "platform/posted_events.h"
#include "render/opengl/frame_buffer.h"
#include "render/backends/x11_server_window.h"
#include "render/vulkan/vulkan_device.h"
#include "support/print_capture.h"
#include "draw2d/video.h"
#include "render/backends/hook_fills.h"

// SDL's X11 driver starts D-Bus, whose library keeps one connection buffer
// for the process's life.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libdbus-1.so\n";
}

namespace
{

// A private X server for the tests of this file, started once.
class VirtualDisplay
{
public:
	static VirtualDisplay& Get()
	{
		static VirtualDisplay display;
		return display;
	}
	bool Ready() const { return ready; }
	const std::string& Name() const { return name; }

	~VirtualDisplay()
	{
		if (server > 0)
		{
			kill(server, SIGTERM);
			waitpid(server, nullptr, 0);
		}
	}

private:
	VirtualDisplay()
	{
		if (access("/usr/bin/Xvfb", X_OK) != 0)
			return;
		const int number = 140 + getpid() % 400;
		name = ":" + std::to_string(number);
		server = fork();
		if (server == 0)
		{
			execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset", nullptr);
			_exit(127);
		}
		const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
		for (int tries = 0; tries < 100 && !ready; tries++)
		{
			struct stat info;
			if (stat(socket.c_str(), &info) == 0)
				ready = true;
			else
				usleep(50000);
		}
	}

	pid_t server = -1;
	std::string name;
	bool ready = false;
};

DFrameBuffer* FailingDevice(bool, std::shared_ptr<VulkanSurface>)
{
	VulkanError("no device for this test");
}

class X11WindowTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		VirtualDisplay& display = VirtualDisplay::Get();
		if (!display.Ready())
			GTEST_SKIP() << "Xvfb is not installed or does not start; the Vulkan checks need an X server";
		velmortest::KeepGraphicsLibrariesLoaded();
		setenv("DISPLAY", display.Name().c_str(), 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
		sdl = std::make_unique<posted::Scope>(SDL_INIT_VIDEO);
		if (!sdl->started)
			GTEST_SKIP() << "SDL's X11 video does not start: " << SDL_GetError();
		vid_fullscreen = false;
	}
	void TearDown() override
	{
		CreateVulkanDevice = savedDevice;
		vid_preferbackend = 1;
		Priv::DestroyWindow();
		sdl.reset();
		vid_fullscreen = true;
		unsetenv("VELMOR_SCREEN");
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
	}

	std::unique_ptr<posted::Scope> sdl;
	DFrameBuffer* (*savedDevice)(bool, std::shared_ptr<VulkanSurface>) = CreateVulkanDevice;
};

TEST_F(X11WindowTest, ExtensionsAndSurfaceOfTheWindow)
{
	Priv::CreateWindow(Priv::VulkanWindowFlag);
	ASSERT_NE(Priv::window, nullptr) << SDL_GetError();
	unsigned count = 64;
	const char* names[64];
	ASSERT_TRUE(I_GetVulkanPlatformExtensions(&count, names)) << SDL_GetError();
	bool hasSurface = false;
	VulkanInstanceBuilder builder;
	for (unsigned i = 0; i < count; i++)
	{
		hasSurface = hasSurface || strcmp(names[i], "VK_KHR_surface") == 0;
		builder.RequireExtension(names[i]);
	}
	EXPECT_TRUE(hasSurface);
	std::shared_ptr<VulkanInstance> instance;
	try
	{
		instance = builder.Create();
	}
	catch (const CVulkanError& error)
	{
		GTEST_SKIP() << "no Vulkan driver here: " << error.what();
	}
	uint64_t handle = 0;
	ASSERT_TRUE(I_CreateVulkanSurface(instance->Instance, &handle)) << SDL_GetError();
	EXPECT_NE(handle, 0u);
	auto surface = std::make_shared<VulkanSurface>(instance, VkSurfaceKHR(handle));
	VulkanRenderDevice device(nullptr, false, surface);
	ASSERT_NE(device.GetDevice(), nullptr);
	EXPECT_NE(device.GetDevice()->PresentQueue, VkQueue(VK_NULL_HANDLE));
}

TEST_F(X11WindowTest, FailedVulkanDeviceFallsBackToOpenGL)
{
	// The program offers the Vulkan backend and, with the default setting,
	// makes a Vulkan window first.
	ASSERT_EQ(Priv::CreateVulkanFrameBuffer, &CreateVulkanFrameBuffer);
	vid_preferbackend = 1;
	CreateVulkanDevice = FailingDevice;
	PrintCapture printed;
	SDLVideo video;
	ASSERT_TRUE(video.VulkanEnabled()) << SDL_GetError();
	SDL_Window* vulkanWindow = Priv::window;
	DFrameBuffer* frameBuffer = nullptr;
	try
	{
		frameBuffer = video.CreateFrameBuffer();
	}
	catch (const CFatalError&)
	{
		FAIL() << "no OpenGL window after the Vulkan failure";
	}
	EXPECT_NE(printed.Text().find("\x1cGInitialization of Vulkan failed: no device for this test\n"), std::string::npos)
		<< printed.Text();
	EXPECT_NE(dynamic_cast<OpenGLRenderer::OpenGLFrameBuffer*>(frameBuffer), nullptr);
	ASSERT_NE(Priv::window, nullptr);
	EXPECT_TRUE(SDL_GetWindowFlags(Priv::window) & SDL_WINDOW_OPENGL);
	(void)vulkanWindow;
	delete frameBuffer;
	EXPECT_EQ(Priv::window, nullptr);
}

TEST_F(X11WindowTest, WithOpenGLPreferredOpenGLOpensAtOnce)
{
	// No Vulkan window is made and thrown away.
	vid_preferbackend = 0;
	PrintCapture printed;
	SDLVideo video;
	EXPECT_FALSE(video.VulkanEnabled());
	EXPECT_EQ(Priv::window, nullptr);
	DFrameBuffer* frameBuffer = video.CreateFrameBuffer();
	EXPECT_NE(dynamic_cast<OpenGLRenderer::OpenGLFrameBuffer*>(frameBuffer), nullptr);
	ASSERT_NE(Priv::window, nullptr);
	EXPECT_TRUE(SDL_GetWindowFlags(Priv::window) & SDL_WINDOW_OPENGL);
	EXPECT_EQ(printed.Text().find("Vulkan"), std::string::npos) << printed.Text();
	delete frameBuffer;
}

// What a Vulkan device needs of the frame buffer for the window checks: only
// the window-bound base, which takes the start-up's fullscreen setting.
struct WindowOnlyDevice : SystemBaseFrameBuffer
{
	explicit WindowOnlyDevice(bool fullscreen) : SystemBaseFrameBuffer(nullptr, fullscreen) {}
	void InitializeState() override {}
};

DFrameBuffer* WindowOnlyVulkanDevice(bool fullscreen, std::shared_ptr<VulkanSurface>)
{
	return new WindowOnlyDevice(fullscreen);
}

// The window the video driver opens follows vid_fullscreen on either
// backend: full screen on the X screen, or a window of the application's
// screen size. At run time the toggle turns it the other way.
TEST_F(X11WindowTest, StartUpWindowFollowsTheFullscreenSetting)
{
	setenv("VELMOR_SCREEN", "640x400", 1);
	CreateVulkanDevice = WindowOnlyVulkanDevice;
	struct Case
	{
		int backend;
		bool fullscreen;
	};
	for (const Case& c : {Case{0, true}, Case{0, false}, Case{1, true}, Case{1, false}})
	{
		SCOPED_TRACE(testing::Message() << "vid_preferbackend " << c.backend << ", vid_fullscreen " << c.fullscreen);
		vid_preferbackend = c.backend;
		vid_fullscreen = c.fullscreen;
		PrintCapture printed;
		SDLVideo video;
		std::unique_ptr<DFrameBuffer> frameBuffer(video.CreateFrameBuffer());
		ASSERT_NE(Priv::window, nullptr) << printed.Text();
		if (c.backend == 1 && dynamic_cast<WindowOnlyDevice*>(frameBuffer.get()) == nullptr)
		{
			// No Vulkan driver: the OpenGL cases have said what is checked.
			frameBuffer.reset();
			Priv::DestroyWindow();
			GTEST_SKIP() << "no Vulkan instance here: " << printed.Text();
		}
		SDL_Rect screen{};
		ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
		const bool full = (SDL_GetWindowFlags(Priv::window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
		EXPECT_EQ(full, c.fullscreen);
		EXPECT_EQ(frameBuffer->IsFullscreen(), c.fullscreen);
		int w = 0;
		int h = 0;
		SDL_GetWindowSize(Priv::window, &w, &h);
		EXPECT_EQ(w, c.fullscreen ? screen.w : 640);
		EXPECT_EQ(h, c.fullscreen ? screen.h : 400);
		// This server has no window manager to honour the full-screen
		// request: the window keeps its size, whatever SDL took, and the
		// frame buffer draws at the size the window has.
		EXPECT_EQ(frameBuffer->GetClientWidth(), 640);
		EXPECT_EQ(frameBuffer->GetClientHeight(), 400);
		EXPECT_EQ(frameBuffer->GetWidth(), 640);
		EXPECT_EQ(frameBuffer->GetHeight(), 400);

		frameBuffer->ToggleFullscreen(!c.fullscreen);
		EXPECT_EQ(frameBuffer->IsFullscreen(), !c.fullscreen);
		EXPECT_EQ(frameBuffer->GetClientWidth(), 640);
		EXPECT_EQ(frameBuffer->GetClientHeight(), 400);
		Priv::fullscreenSwitch = false;
		frameBuffer.reset();
		Priv::DestroyWindow();
	}
}

// A window manager that grants the full-screen request only after the
// window is shown resizes the window on the server, and SDL, which took the
// display's size at the request, passes no event on: the frame buffer finds
// the new size at the next pump of the events.
TEST_F(X11WindowTest, FrameBufferFollowsAResizeSDLGivesNoEventFor)
{
	setenv("VELMOR_SCREEN", "640x400", 1);
	vid_preferbackend = 0;
	vid_fullscreen = true;
	PrintCapture printed;
	SDLVideo video;
	std::unique_ptr<DFrameBuffer> frameBuffer(video.CreateFrameBuffer());
	ASSERT_NE(Priv::window, nullptr) << printed.Text();
	ASSERT_EQ(frameBuffer->GetClientWidth(), 640);
	SDL_Rect screen{};
	ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
	ASSERT_TRUE(ResizeOnServer(Priv::window, screen.w, screen.h));
	testsupport::FakeApplication application;
	I_StartTic();
	EXPECT_EQ(frameBuffer->GetClientWidth(), screen.w);
	EXPECT_EQ(frameBuffer->GetClientHeight(), screen.h);
	frameBuffer.reset();
	Priv::DestroyWindow();
}

bool WindowInGame()
{
	return true;
}

TEST_F(X11WindowTest, PointerCaptureFollowsUseMouse)
{
	SDL_Window* window = SDL_CreateWindow("input", 0, 0, 320, 200, SDL_WINDOW_INPUT_FOCUS);
	ASSERT_NE(window, nullptr) << SDL_GetError();
	SDL_ShowWindow(window);
	SDL_SetWindowInputFocus(window);
	for (int tries = 0; tries < 50 && SDL_GetKeyboardFocus() == nullptr; tries++)
	{
		SDL_PumpEvents();
		usleep(20000);
	}
	if (SDL_GetKeyboardFocus() == nullptr)
	{
		SDL_DestroyWindow(window);
		GTEST_SKIP() << "the X server gives the window no keyboard focus";
	}
	SystemHooks.System_CaptureModeInGame = WindowInGame;
	testsupport::FakeApplication application;
	application.aimX = 5;
	application.gyroY = 7;
	use_mouse = false;
	I_StartTic();
	EXPECT_TRUE(I_NativeMouse());
	EXPECT_TRUE(posted::Events().empty());

	use_mouse = true;
	I_StartTic();
	EXPECT_FALSE(I_NativeMouse());
	EXPECT_TRUE(SDL_GetRelativeMouseMode());
	// The touch and gyroscope deltas, one move each.
	EXPECT_EQ(posted::Events().size(), 2u);

	use_mouse = false;
	posted::Events().clear();
	I_StartTic();
	EXPECT_TRUE(I_NativeMouse());
	EXPECT_FALSE(SDL_GetRelativeMouseMode());
	EXPECT_TRUE(posted::Events().empty());
	use_mouse = true;
	SDL_DestroyWindow(window);
}

}
