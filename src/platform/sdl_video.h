#pragma once
// The game window on SDL and the window-bound parts of the frame buffer:
// fullscreen, window size, drawable size, swap interval and buffer swap.
// The renderers' frame buffers derive from these classes.

#include <cstdint>
#include <memory>

#include "console/cvars.h"
#include "draw2d/video.h"

struct SDL_Window;
struct SDL_WindowEvent;

namespace Priv
{
// The game window; null when none.
extern SDL_Window* window;
// Displays found by the last updateDisplayInfo.
extern int numDisplays;
// Set while a switch out of fullscreen waits for its second step.
extern bool fullscreenSwitch;

enum : unsigned
{
	// Borderless, shown, with focus and high-density drawing.
	CommonWindowFlags = 0x00002614,
	VulkanWindowFlag = 0x10000000,
	OpenGLWindowFlag = 0x00000002,
};

void updateDisplayInfo();
// The window's size in points and its drawable's in pixels (of its OpenGL
// or its Vulkan surface), as the window has them: on X11 as the X server
// has it, elsewhere as SDL does; 0 x 0 without a window. SDL's own size on
// X11 is the one it asked for, which a full-screen request no window
// manager honours leaves at the display's size.
void WindowSize(int& width, int& height);
void DrawableSize(bool opengl, int& width, int& height);
// The window may have changed (an event, a pump of the events, a call that
// changes it): the next size is asked again.
void WindowChanged();
// Bounds of a display; false when there is none to read.
bool displayBounds(int index, int& x, int& y, int& w, int& h);
// Creates the window with the common flags plus the renderer's flag
// (VulkanWindowFlag or OpenGLWindowFlag), at the application's screen size,
// which win_w and win_h then hold; a fullscreen one covers the display and
// keeps that size for when it leaves fullscreen.
void CreateWindow(unsigned flags, bool fullscreen = false);
void DestroyWindow();
void SetupPixelFormat(int multisample, const int* glver);

// The OpenGL versions tried, newest first; the row to start at for a
// -glversion value (null: the first).
extern const int GLVersions[][2];
int FirstGLVersionRow(const char* requested);
// Tries the versions from that row on, in one window, until a context
// exists; false when none could be made (the window is then gone).
bool CreateGLWindow(const char* requested, void*& context, bool fullscreen = false);
// How a context is made; replaceable so that every attempt can be watched.
extern void* (*CreateGLContext)(SDL_Window* window);
}

class SystemBaseFrameBuffer : public DFrameBuffer
{
public:
	SystemBaseFrameBuffer(void* hMonitor, bool fullscreen);

	bool IsFullscreen() override;
	void ToggleFullscreen(bool yes) override;
	void SetWindowSize(int w, int h) override;
	int GetClientWidth() override;
	int GetClientHeight() override;
	void GetWindowSize(int& windowWidth, int& windowHeight) override;

protected:
	// Puts the game window, once made, in or out of fullscreen, shows it and
	// lays the touch layer over it; nothing without a window.
	void ShowWindow(bool fullscreen);
};

class SystemGLFrameBuffer : public SystemBaseFrameBuffer
{
public:
	SystemGLFrameBuffer(void* hMonitor, bool fullscreen);
	~SystemGLFrameBuffer() override;
	SystemGLFrameBuffer(const SystemGLFrameBuffer&) = delete;
	SystemGLFrameBuffer& operator=(const SystemGLFrameBuffer&) = delete;

	void SetVSync(bool vsync) override;
	int GetClientWidth() override;
	int GetClientHeight() override;
	void SwapBuffers();

protected:
	void* GLContext = nullptr;
};

// The video driver on SDL: Vulkan first, OpenGL when Vulkan fails.
class SDLVideo : public IVideo
{
public:
	SDLVideo();
	~SDLVideo() override;
	SDLVideo(const SDLVideo&) = delete;
	SDLVideo& operator=(const SDLVideo&) = delete;

	DFrameBuffer* CreateFrameBuffer() override;
	void DumpAdapters() override;

	bool VulkanEnabled() const { return vulkanEnabled; }

private:
	bool vulkanEnabled = false;
	bool videoStarted = false;
};

// The device of a run that draws nothing ("-nodraw"): it has the size of
// the window such a run would have had, but no window and no GPU context,
// and every drawing operation is the base's, which does nothing: a
// screenshot comes out empty and a savegame gets the blank picture.
class SystemNoDrawFrameBuffer : public DFrameBuffer
{
public:
	SystemNoDrawFrameBuffer(int clientWidth, int clientHeight);

	void InitializeState() override;
	bool IsFullscreen() override { return false; }
	int GetClientWidth() override { return clientWidth; }
	int GetClientHeight() override { return clientHeight; }
	void GetWindowSize(int& windowWidth, int& windowHeight) override;

private:
	int clientWidth;
	int clientHeight;
};

// The video driver of a run that draws nothing: SDL's video is not started.
class NoDrawVideo : public IVideo
{
public:
	DFrameBuffer* CreateFrameBuffer() override;
};

// Makes the video driver (videoDevice); V_Init2 calls it. With "-nodraw" it
// is the NoDrawVideo.
void I_InitGraphics();
void I_ShutdownGraphics();
IVideo* gl_CreateVideo();

namespace Priv
{
// The renderer backends' frame-buffer makers, filled at start-up by the one
// place that chooses the back end (InstallBackendHooks,
// render/backends/hook_fills.cpp) in the programs that link it. The Vulkan
// maker throws
// CVulkanError when it cannot make its device; the video driver then falls
// back to OpenGL.
extern DFrameBuffer* (*CreateVulkanFrameBuffer)(bool fullscreen);
extern DFrameBuffer* (*CreateOpenGLFrameBuffer)(bool fullscreen);
// Whether the user's settings ask for Vulkan, asked when the video driver
// starts; null asks for it whenever its maker is there.
extern bool (*VulkanPreferred)();
}

void ProcessSDLWindowEvent(const SDL_WindowEvent& event);
void I_SetWindowTitle(const char* title);
void I_GetVulkanDrawableSize(int* width, int* height);
bool I_GetVulkanPlatformExtensions(unsigned* count, const char** names);
// Handles of the Vulkan instance and surface, as void pointers so that this
// header needs no Vulkan header.
bool I_CreateVulkanSurface(void* instance, uint64_t* surface);

EXTERN_CVAR(Bool, gl_es)
EXTERN_CVAR(Int, vid_adapter)
