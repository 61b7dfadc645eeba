#include "platform/sdl_video.h"

#include <SDL.h>
#include <SDL_vulkan.h>
#include <vulkan/vulkan.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <strings.h>

#include "common/audio/music/sound_pausing.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/printf.h"
#include "draw2d/video.h"
#include "platform/app_bridge.h"
#include "platform/display_check.h"
#include "platform/window_focus.h"
#include "platform/x11_window_size.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/version.h"

CUSTOM_CVAR(Bool, gl_debug, false, Archived | GlobalSection | NoInitialCallback)
{
	Printf("This won't take effect until Velmor is restarted.\n");
}
CUSTOM_CVAR(Bool, gl_es, false, Archived | GlobalSection | NoInitialCallback)
{
	Printf("This won't take effect until Velmor is restarted.\n");
}
CUSTOM_CVAR(String, vid_sdl_render_driver, "", Archived | GlobalSection | NoInitialCallback)
{
	Printf("This won't take effect until Velmor is restarted.\n");
}

namespace
{

constexpr unsigned FullscreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
constexpr int MinWindowWidth = 320;
constexpr int MinWindowHeight = 200;

std::unique_ptr<SDL_Rect[]> DisplayBounds;

// The X server's size of the window, read once after each change the
// program can see: a call that changes the window, a window event, a pump
// of the events (a window manager that grants a full-screen request late
// sends nothing SDL passes on, as SDL took the display's size already).
struct ServerWindowSize
{
	bool read = false;
	bool known = false;
	int width = 0;
	int height = 0;
};
ServerWindowSize ServerSize;

bool SizeOnServer(int& width, int& height)
{
	if (!ServerSize.read)
	{
		ServerSize.known = X11WindowSize(Priv::window, ServerSize.width, ServerSize.height);
		ServerSize.read = true;
	}
	if (!ServerSize.known)
		return false;
	width = ServerSize.width;
	height = ServerSize.height;
	return true;
}

// vid_adapter may be anything; the display it names wraps around the list.
int DisplayIndex(int adapter, int count)
{
	if (count <= 0)
		return 0;
	const int index = adapter % count;
	return index < 0 ? index + count : index;
}

// Window size from the display, when the stored one is unset.
void DeriveWindowSize(int adapter)
{
	int x = 0, y = 0, w = 0, h = 0;
	if (!Priv::displayBounds(DisplayIndex(adapter, Priv::numDisplays), x, y, w, h))
	{
		win_w = *vid_defwidth;
		win_h = *vid_defheight;
		return;
	}
	win_w = w * 8 / 10;
	win_h = h * 8 / 10;
}

FString WindowTitle()
{
	FString title;
	title.Format("Velmor %s (%s)", GetVersionString(), GetGitTime());
	return title;
}

void* DefaultCreateGLContext(SDL_Window* window)
{
	return SDL_GL_CreateContext(window);
}


}

CUSTOM_CVAR(Int, vid_adapter, 0, Archived | GlobalSection | NoInitialCallback)
{
	if (Priv::window == nullptr)
		return;
	Priv::updateDisplayInfo();
	if (*win_w <= 0 || *win_h <= 0)
		DeriveWindowSize(self);
	win_x = -1;
	win_y = -1;
	if (SDL_GetWindowFlags(Priv::window) & FullscreenFlags)
	{
		Printf("Changing adapter on fullscreen, isn't full supported by SDL. Instead try to switch to windowed mode, change the adapter and then switch again to fullscreen.\n");
	}
	else
	{
		const int display = DisplayIndex(self, Priv::numDisplays);
		SDL_SetWindowSize(Priv::window, *win_w, *win_h);
		SDL_SetWindowPosition(Priv::window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
		Priv::WindowChanged();
	}
	const int index = SDL_GetWindowDisplayIndex(Priv::window);
	if (index < 0)
		Printf("A problem occured trying to change of display %s\n", SDL_GetError());
	else
		Printf("New display is %d\n", index);
}

namespace Priv
{

SDL_Window* window = nullptr;
int numDisplays = 0;
bool fullscreenSwitch = false;
void* (*CreateGLContext)(SDL_Window* window) = DefaultCreateGLContext;
DFrameBuffer* (*CreateVulkanFrameBuffer)(bool fullscreen) = nullptr;
DFrameBuffer* (*CreateOpenGLFrameBuffer)(bool fullscreen) = nullptr;
bool (*VulkanPreferred)() = nullptr;

const int GLVersions[][2] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 3}, {3, 2}, {2, 0}, {0, 0}};

void updateDisplayInfo()
{
	const int count = SDL_GetNumVideoDisplays();
	numDisplays = count;
	if (count <= 0)
	{
		Printf("%sWrong number of displays detected.\n", "\x1c+");
		numDisplays = 0;
		return;
	}
	Printf("Number of detected displays %d .\n", count);
	DisplayBounds.reset(new SDL_Rect[count]());
	for (int i = 0; i < count; i++)
	{
		if (SDL_GetDisplayBounds(i, &DisplayBounds[i]) != 0)
		{
			Printf("%sError getting display %d size: %s\n", "\x1c+", i, SDL_GetError());
			if (i == 0)
				DisplayBounds.reset();
			numDisplays = i;
			return;
		}
	}
}

void WindowChanged()
{
	ServerSize.read = false;
}

void WindowSize(int& width, int& height)
{
	width = 0;
	height = 0;
	if (window != nullptr && !SizeOnServer(width, height))
		SDL_GetWindowSize(window, &width, &height);
}

void DrawableSize(bool opengl, int& width, int& height)
{
	width = 0;
	height = 0;
	if (window == nullptr || SizeOnServer(width, height))
		return;
	if (opengl)
		SDL_GL_GetDrawableSize(window, &width, &height);
	else
		SDL_Vulkan_GetDrawableSize(window, &width, &height);
}

bool displayBounds(int index, int& x, int& y, int& w, int& h)
{
	if (DisplayBounds == nullptr || index < 0 || index >= numDisplays)
		return false;
	x = DisplayBounds[index].x;
	y = DisplayBounds[index].y;
	w = DisplayBounds[index].w;
	h = DisplayBounds[index].h;
	return true;
}

void CreateWindow(unsigned flags, bool fullscreen)
{
	updateDisplayInfo();
	// The window takes the size the application gives it, and the window
	// size settings follow the window as its size events would: the engine's
	// idea of the window is the window, not a share of the display that no
	// window has.
	int first = 0;
	int second = 0;
	ios_get_screen_width_height(&first, &second);
	win_w = first;
	win_h = second;
	Printf("Creating window [%dx%d] on adapter %d\n", first, second, *vid_adapter);
	const FString title = WindowTitle();
	if (flags & VulkanWindowFlag)
		SDL_Vulkan_LoadLibrary(nullptr);
	// Made full screen, the window has the display's size from the start:
	// SDL's offscreen driver makes the OpenGL surface at the size the window
	// has then and never resizes it. The screen size stays the windowed
	// size, for leaving fullscreen.
	window = SDL_CreateWindow(title.GetChars(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, first, second,
		CommonWindowFlags | (flags & (VulkanWindowFlag | OpenGLWindowFlag)) | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
	if (window == nullptr)
	{
		Printf("SDL_CreateWindow error = %s\n", SDL_GetError());
		return;
	}
	WindowChanged();
	SDL_SetWindowMinimumSize(window, MinWindowWidth, MinWindowHeight);
	const char* driver = SDL_GetCurrentVideoDriver();
	if (driver != nullptr && strncasecmp(driver, "wayland", 7) == 0)
		SDL_StartTextInput();
}

void DestroyWindow()
{
	if (window != nullptr)
		SDL_DestroyWindow(window);
	window = nullptr;
	WindowChanged();
	DisplayBounds.reset();
}

void SetupPixelFormat(int multisample, const int* glver)
{
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	if (multisample > 0)
	{
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample);
	}
	if (gl_debug)
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
	if (gl_es)
	{
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	}
	else if (glver[0] >= 3)
	{
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, glver[0]);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, glver[1]);
	}
	else
	{
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	}
}

int FirstGLVersionRow(const char* requested)
{
	if (requested == nullptr)
		return 0;
	// The small addition keeps 3.3 from reading as 3.29999.
	const double value = strtod(requested, nullptr) + 0.01;
	const int major = int(value);
	const int minor = int(value * 10) % 10;
	for (int row = 0; GLVersions[row][0] > 0; row++)
	{
		const int rowMajor = GLVersions[row][0];
		const int rowMinor = GLVersions[row][1];
		if (rowMajor < major || (rowMajor == major && rowMinor <= minor))
			return row;
	}
	return 0;
}

bool CreateGLWindow(const char* requested, void*& context, bool fullscreen)
{
	context = nullptr;
	// Only the context differs from one version to the next: the window's
	// pixel format is the same for every row, so one window serves them all.
	for (int row = FirstGLVersionRow(requested); GLVersions[row][0] > 0; row++)
	{
		SetupPixelFormat(0, GLVersions[row]);
		if (window == nullptr)
			CreateWindow(OpenGLWindowFlag, fullscreen);
		if (window == nullptr)
			continue;
		context = CreateGLContext(window);
		if (context != nullptr)
			return true;
	}
	DestroyWindow();
	return false;
}

}

SystemBaseFrameBuffer::SystemBaseFrameBuffer(void*, bool fullscreen) : DFrameBuffer(vid_defwidth, vid_defheight)
{
	ShowWindow(fullscreen);
}

void SystemBaseFrameBuffer::ShowWindow(bool fullscreen)
{
	if (Priv::window == nullptr)
		return;
	SDL_SetWindowFullscreen(Priv::window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
	SDL_ShowWindow(Priv::window);
	Priv::WindowChanged();
	SDLWindowAfterCreate(Priv::window);
	// The frame buffer starts at the size the window has now, whatever was
	// asked for: the start-up's log and first frames give that size.
	int width = 0;
	int height = 0;
	Priv::DrawableSize((SDL_GetWindowFlags(Priv::window) & SDL_WINDOW_OPENGL) != 0, width, height);
	if (width > 0 && height > 0)
		SetSize(width, height);
}

bool SystemBaseFrameBuffer::IsFullscreen()
{
	return Priv::window != nullptr && (SDL_GetWindowFlags(Priv::window) & FullscreenFlags) != 0;
}

void SystemBaseFrameBuffer::ToggleFullscreen(bool yes)
{
	if (Priv::window != nullptr)
		SDL_SetWindowFullscreen(Priv::window, yes ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
	Priv::WindowChanged();
	if (yes)
		return;
	// Leaving fullscreen takes two frames: the next frame's display calls
	// this again once vid_fullscreen is off, and that call restores the size.
	if (Priv::fullscreenSwitch)
	{
		Priv::fullscreenSwitch = false;
		SetWindowSize(win_w, win_h);
	}
	else
	{
		Priv::fullscreenSwitch = true;
		vid_fullscreen = false;
	}
}

void SystemBaseFrameBuffer::SetWindowSize(int w, int h)
{
	if (w < MinWindowWidth || h < MinWindowHeight)
	{
		w = MinWindowWidth;
		h = MinWindowHeight;
	}
	win_w = w;
	win_h = h;
	if (vid_fullscreen)
	{
		vid_fullscreen = false;
		return;
	}
	win_maximized = false;
	if (Priv::window == nullptr)
		return;
	SDL_SetWindowSize(Priv::window, w, h);
	const int display = DisplayIndex(vid_adapter, Priv::numDisplays);
	SDL_SetWindowPosition(Priv::window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
	Priv::WindowChanged();
	SetSize(GetClientWidth(), GetClientHeight());
	int x = 0;
	int y = 0;
	SDL_GetWindowPosition(Priv::window, &x, &y);
	win_x = x;
	win_y = y;
}

int SystemBaseFrameBuffer::GetClientWidth()
{
	int width = 0;
	int height = 0;
	Priv::DrawableSize(false, width, height);
	return width;
}

int SystemBaseFrameBuffer::GetClientHeight()
{
	int width = 0;
	int height = 0;
	Priv::DrawableSize(false, width, height);
	return height;
}

void SystemBaseFrameBuffer::GetWindowSize(int& windowWidth, int& windowHeight)
{
	Priv::WindowSize(windowWidth, windowHeight);
}

SystemGLFrameBuffer::SystemGLFrameBuffer(void* hMonitor, bool fullscreen) : SystemBaseFrameBuffer(hMonitor, fullscreen)
{
	if (!Priv::CreateGLWindow(Args != nullptr ? Args->CheckValue("-glversion") : nullptr, GLContext, fullscreen))
		I_FatalError("Could not create OpenGL window:\n%s\n", SDL_GetError());
	// The base found no window yet: the one made just above is shown and
	// gets the touch layer here.
	ShowWindow(fullscreen);
}

SystemGLFrameBuffer::~SystemGLFrameBuffer()
{
	if (Priv::window == nullptr)
		return;
	if (GLContext != nullptr)
		SDL_GL_DeleteContext(GLContext);
	Priv::DestroyWindow();
}

void SystemGLFrameBuffer::SetVSync(bool vsync)
{
	if (!vsync)
	{
		SDL_GL_SetSwapInterval(0);
		return;
	}
	// Adaptive synchronisation first; not every driver has it.
	if (SDL_GL_SetSwapInterval(-1) == -1)
		SDL_GL_SetSwapInterval(1);
}

int SystemGLFrameBuffer::GetClientWidth()
{
	int width = 0;
	int height = 0;
	Priv::DrawableSize(true, width, height);
	return width;
}

int SystemGLFrameBuffer::GetClientHeight()
{
	int width = 0;
	int height = 0;
	Priv::DrawableSize(true, width, height);
	return height;
}

void SystemGLFrameBuffer::SwapBuffers()
{
	SDL_GL_SwapWindow(Priv::window);
}

void ProcessSDLWindowEvent(const SDL_WindowEvent& event)
{
	Priv::WindowChanged();
	switch (event.event)
	{
	case SDL_WINDOWEVENT_MOVED:
		if (!vid_fullscreen && Priv::window != nullptr)
		{
			int top = 0;
			int left = 0;
			SDL_GetWindowBordersSize(Priv::window, &top, &left, nullptr, nullptr);
			win_x = event.data1 - left;
			win_y = event.data2 - top;
		}
		break;
	case SDL_WINDOWEVENT_RESIZED:
		if (!vid_fullscreen && !Priv::fullscreenSwitch)
		{
			win_w = event.data1;
			win_h = event.data2;
		}
		break;
	case SDL_WINDOWEVENT_MAXIMIZED:
		win_maximized = true;
		break;
	case SDL_WINDOWEVENT_RESTORED:
		win_maximized = false;
		break;
	case SDL_WINDOWEVENT_FOCUS_GAINED:
		S_SetSoundPaused(1);
		ApplicationActive = true;
		break;
	case SDL_WINDOWEVENT_FOCUS_LOST:
		S_SetSoundPaused(0);
		ApplicationActive = false;
		break;
	default:
		break;
	}
}

void I_SetWindowTitle(const char* title)
{
	if (Priv::window == nullptr)
		return;
	if (title != nullptr)
		SDL_SetWindowTitle(Priv::window, title);
	else
		SDL_SetWindowTitle(Priv::window, WindowTitle().GetChars());
}

void I_GetVulkanDrawableSize(int* width, int* height)
{
	if (Priv::window == nullptr)
		return;
	int w = 0;
	int h = 0;
	Priv::DrawableSize(false, w, h);
	if (width != nullptr)
		*width = w;
	if (height != nullptr)
		*height = h;
}

bool I_GetVulkanPlatformExtensions(unsigned* count, const char** names)
{
	return Priv::window != nullptr && SDL_Vulkan_GetInstanceExtensions(Priv::window, count, names) == SDL_TRUE;
}

CCMD(vid_list_sdl_render_drivers)
{
	const int count = SDL_GetNumRenderDrivers();
	for (int i = 0; i < count; i++)
	{
		SDL_RendererInfo info;
		if (SDL_GetRenderDriverInfo(i, &info) == 0)
			Printf("%s\n", info.name);
	}
}

bool I_CreateVulkanSurface(void* instance, uint64_t* surface)
{
	if (Priv::window == nullptr)
		return false;
	VkSurfaceKHR handle = VK_NULL_HANDLE;
	const bool made = SDL_Vulkan_CreateSurface(Priv::window, static_cast<VkInstance>(instance), &handle) == SDL_TRUE;
	SDLWindowAfterSurfaceCreate(Priv::window);
	*surface = uint64_t(handle);
	return made;
}

SDLVideo::SDLVideo()
{
	if (SDL_Init(SDL_INIT_VIDEO) < 0)
	{
		fprintf(stderr, "Video initialization failed: %s\n", SDL_GetError());
		return;
	}
	videoStarted = true;
	// Without a Vulkan backend, or when the settings ask for OpenGL, the
	// OpenGL backend makes its own window.
	if (Priv::CreateVulkanFrameBuffer == nullptr || (Priv::VulkanPreferred != nullptr && !Priv::VulkanPreferred()))
		return;
	vulkanEnabled = true;
	// Asked for full screen as the window is made, as the OpenGL one is: a
	// window manager then maps it full screen, and the frame buffer starts
	// at the size it draws at.
	Priv::CreateWindow(Priv::VulkanWindowFlag, vid_fullscreen);
	if (Priv::window == nullptr)
	{
		vulkanEnabled = false;
		Printf("\x1cGNo Vulkan window could be made, OpenGL is used.\n");
	}
}

SDLVideo::~SDLVideo()
{
	if (videoStarted)
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DFrameBuffer* SDLVideo::CreateFrameBuffer()
{
	if (vulkanEnabled && Priv::CreateVulkanFrameBuffer != nullptr)
	{
		try
		{
			return Priv::CreateVulkanFrameBuffer(vid_fullscreen);
		}
		catch (const CVulkanError& error)
		{
			if (Priv::window != nullptr)
				Priv::DestroyWindow();
			Printf("\x1cGInitialization of Vulkan failed: %s\n", error.what());
		}
	}
	if (Priv::CreateOpenGLFrameBuffer == nullptr)
		I_FatalError("No renderer backend in this program");
	return Priv::CreateOpenGLFrameBuffer(vid_fullscreen);
}

void SDLVideo::DumpAdapters()
{
	Priv::updateDisplayInfo();
	for (int i = 0; i < Priv::numDisplays; i++)
	{
		int x = 0, y = 0, w = 0, h = 0;
		if (!Priv::displayBounds(i, x, y, w, h))
			break;
		Printf("%s%d. [%dx%d @ (%d,%d)]\n", i == *vid_adapter ? "\x1c+" : "", i, w, h, x, y);
	}
}

IVideo* gl_CreateVideo()
{
	return new SDLVideo;
}

SystemNoDrawFrameBuffer::SystemNoDrawFrameBuffer(int clientWidth, int clientHeight)
	: DFrameBuffer(clientWidth, clientHeight), clientWidth(clientWidth), clientHeight(clientHeight)
{
}

void SystemNoDrawFrameBuffer::InitializeState()
{
	SetViewportRects(nullptr);
}

void SystemNoDrawFrameBuffer::GetWindowSize(int& windowWidth, int& windowHeight)
{
	windowWidth = clientWidth;
	windowHeight = clientHeight;
}

DFrameBuffer* NoDrawVideo::CreateFrameBuffer()
{
	// The size and the window settings are the ones the window would have
	// had, so that a run without drawing lays out its screen and stores its
	// configuration as a drawn one does.
	int width = 0;
	int height = 0;
	ios_get_screen_width_height(&width, &height);
	win_w = width;
	win_h = height;
	return new SystemNoDrawFrameBuffer(width, height);
}

void I_InitGraphics()
{
	// Nothing is drawn: a window and a GPU context would only cost the
	// start-up its time and memory (loading the driver and its compiler was
	// most of both).
	if (Args != nullptr && Args->CheckParm("-nodraw") > 0)
	{
		Printf("Using no video driver: nothing is drawn\n");
		videoDevice = new NoDrawVideo;
		return;
	}
	SDL_SetHint(SDL_HINT_VIDEO_MAC_FULLSCREEN_SPACES, "0");
	SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
		I_FatalError("Could not initialize SDL video:\n%s\n", SDL_GetError());
	Printf("Using video driver %s\n", SDL_GetCurrentVideoDriver());
	// A timed demo may run unseen: it measures the drawing, not a picture.
	const std::string unseen = I_UnseenVideoReason();
	if (!unseen.empty() && (Args == nullptr || Args->CheckParm("-timedemo") == 0))
		I_FatalError("%s", I_NoDisplayMessage(unseen).c_str());
	videoDevice = gl_CreateVideo();
	if (videoDevice == nullptr)
		I_FatalError("Failed to initialize display");
}

void I_ShutdownGraphics()
{
	if (activeFrameBuffer != nullptr)
	{
		DFrameBuffer* frameBuffer = activeFrameBuffer;
		activeFrameBuffer = nullptr;
		delete frameBuffer;
	}
	delete videoDevice;
	videoDevice = nullptr;
	Priv::DestroyWindow();
	if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
