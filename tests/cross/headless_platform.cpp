// The platform services of a headless game, for the cross-built demo
// checker (scripts/demo_cross_check): the platform files that need SDL have
// no aarch64 build here, and a demo played with no drawing, no sound and no
// player needs none of what they do. The video device is the stand-in
// frame buffer the start-up uses before the real one exists; there are no
// input events, no joysticks, no window and no clipboard. The platform files
// that need no SDL (time, the event queue, the start-up screen, ...) are
// built as they are.

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "platform/app_bridge.h"
#include "platform/clipboard.h"
#include "platform/input.h"
#include "platform/joysticks.h"
#include "platform/quit_signals.h"
#include "platform/sdl_video.h"
#include "platform/system_services.h"
#include "platform/touch_layer.h"
#include "platform/window_focus.h"
#include "probe_hooks.h"
#include "support/linked_hooks.h"

CVARD(Bool, use_joystick, false, Archived | GlobalSection, "enables input from the joystick if it is present")

namespace
{

class FHeadlessVideo final : public IVideo
{
public:
	DFrameBuffer* CreateFrameBuffer() override { return new DDummyFrameBuffer(vid_defwidth, vid_defheight); }
};

}

// The platform's own installer is built in (platform/hook_fills.cpp) and
// hands the drawing layer this file's I_InitGraphics.
void InstallProbeHooks()
{
	InstallLinkedHooks();
}

bool shiftState = false;
bool ApplicationActive = true;

void I_InitGraphics()
{
	videoDevice = new FHeadlessVideo;
}

void I_ShutdownGraphics()
{
	delete activeFrameBuffer;
	activeFrameBuffer = nullptr;
	delete videoDevice;
	videoDevice = nullptr;
}

void I_SetWindowTitle(const char* title)
{
}

void I_StartTic()
{
	I_CheckQuitSignal();
}

void I_GetEvent()
{
}

void I_StartFrame()
{
}

void I_SetMouseCapture()
{
}

void I_ReleaseMouseCapture()
{
}

bool I_SetCursor(FGameTexture* cursor)
{
	return false;
}

bool I_GUICaptured()
{
	return false;
}

bool I_NativeMouse()
{
	return true;
}

void I_StartupJoysticks()
{
}

void I_ShutdownInput()
{
}

void I_GetJoysticks(TArray<IJoystickConfig*>& sticks)
{
	sticks.Clear();
}

void I_GetAxes(float axes[NUM_JOYAXIS])
{
	for (int i = 0; i < NUM_JOYAXIS; i++)
	{
		axes[i] = 0;
	}
}

void I_ProcessJoysticks()
{
}

IJoystickConfig* I_UpdateDeviceList()
{
	return nullptr;
}

FString I_GetFromClipboard(bool useSelection)
{
	return FString();
}

void I_PutInClipboard(const char* text)
{
}

void I_ShowFatalError(const char* message)
{
	fprintf(stderr, "%s\n", message);
}

bool I_WriteIniFailed(const char* filename)
{
	return false;
}

TArray<FString> I_GetBethesdaPath()
{
	return {};
}

int I_PickIWad(WadStuff* wads, int count, bool showWindow, int defaultIndex, int& autoloadFlags, FString& extraArgs)
{
	return defaultIndex;
}

void I_SetIWADInfo()
{
}

// A demo brings its own seed; a game started without one differs from run
// to run as the real platform's does.
unsigned I_MakeRNGSeed()
{
	return unsigned(time(nullptr));
}

void I_OpenShellFolder(const char* path)
{
}

void I_InstallQuitSignals()
{
}

void I_CheckQuitSignal()
{
}

// The bridge to the application around the engine: no application, no
// modal messages, no announcements, and no data folder of the application's
// (the bots' files, the one thing looked for there, are not used).
bool ios_get_base_path(char* buffer, size_t size)
{
	return false;
}

bool IOS_GetGUICapture()
{
	return false;
}

void IOS_ShowSystemModal(const char* title, const char* message)
{
	fprintf(stderr, "%s: %s\n", title, message);
}

void IOS_SpinRunLoop()
{
}

bool IOS_DidCancelSystemModal()
{
	return false;
}

void IOS_DismissSystemModal()
{
}

void IOS_StartBonjourService(int port)
{
}

void IOS_StopBonjourService()
{
}

// No window, so no touch layer over it.
void I_DrawTouchLayer(F2DDrawer&)
{
}
