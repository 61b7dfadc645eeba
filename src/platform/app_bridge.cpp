#include "platform/app_bridge.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/application.h"
#include "platform/joysticks.h"
#include "platform/touch_layer.h"
#include "platform/x11_window_size.h"
#include "runloop/run_loop.h"
#include "utility/user_paths.h"
#include "utility/printf.h"

namespace
{

bool BridgeGUICapture = false;

constexpr int DefaultScreenWidth = 640;
constexpr int DefaultScreenHeight = 480;

// "<w>x<h>" with both sides positive; anything else leaves the outputs alone.
bool ParseScreenSize(const char* text, int& width, int& height)
{
	if (text == nullptr)
		return false;
	char* end = nullptr;
	const long w = strtol(text, &end, 10);
	if (end == text || (*end != 'x' && *end != 'X'))
		return false;
	const char* rest = end + 1;
	const long h = strtol(rest, &end, 10);
	if (end == rest || *end != '\0' || w <= 0 || h <= 0 || w > 65535 || h > 65535)
		return false;
	width = int(w);
	height = int(h);
	return true;
}

}

bool ios_get_base_path(char* buffer, size_t size)
{
	if (buffer == nullptr || size == 0)
		return false;
	// The data folder already ends in '/'.
	const FString folder = M_GetDocumentsPath();
	const int written = snprintf(buffer, size, "%s", folder.GetChars());
	if (written < 0 || size_t(written) >= size)
	{
		buffer[0] = '\0';
		return false;
	}
	return true;
}

void ios_get_screen_width_height(int* first, int* second)
{
	int width = DefaultScreenWidth;
	int height = DefaultScreenHeight;
	const char* setting = getenv("VELMOR_SCREEN");
	if (setting != nullptr && *setting != '\0' && !ParseScreenSize(setting, width, height))
		Printf("VELMOR_SCREEN \"%s\" is not <width>x<height>; using %dx%d\n", setting, width, height);
	if (first != nullptr)
		*first = width;
	if (second != nullptr)
		*second = height;
}

void SDLWindowAfterCreate(SDL_Window* window)
{
	if (window == nullptr)
		return;
	int width = 0, height = 0;
	if (!X11WindowSize(window, width, height))
		SDL_GetWindowSize(window, &width, &height);
	I_TouchLayerWindowCreated(width, height);
}

void SDLWindowAfterSurfaceCreate(SDL_Window*)
{
}

void InputUpdateGUICapture(bool capture)
{
	BridgeGUICapture = capture;
}

bool IOS_GetGUICapture()
{
	return BridgeGUICapture;
}

void IOS_HandleInput()
{
	I_Application().HandleControllerInput();
}

void IOS_HandleJoystickAxes(float* axes)
{
	IApplication& application = I_Application();
	float x = 0, y = 0;
	application.StickAxes(x, y);
	axes[2] = -y;
	axes[3] = BridgeGUICapture ? x : -x;
	const int buttons = Joy_XYAxesToButtons(double(axes[3]), double(y));
	uint8_t& keys = application.StickKeys();
	Joy_GenerateButtonEvents(keys, buttons, 4, 412);
	keys = uint8_t(buttons);
}

void IOS_GetMouseDeltas(int* dx, int* dy)
{
	int x = 0, y = 0;
	I_Application().AimDeltas(x, y);
	if (dx != nullptr)
		*dx = x;
	if (dy != nullptr)
		*dy = y;
}

void IOS_GetGyroDeltas(int* dx, int* dy)
{
	int x = 0, y = 0;
	I_Application().GyroDeltas(x, y);
	if (dx != nullptr)
		*dx = x;
	if (dy != nullptr)
		*dy = y;
}

void IOS_ShowSystemModal(const char* title, const char* message)
{
	I_Application().ShowModal(title, message);
}

void IOS_SpinRunLoop()
{
	// The window's events arrive through SDL (without video its event
	// functions do nothing useful); the application's queued work, timers
	// and announcement sockets through the main run loop, whose pass also
	// does the waiting. The touch layer takes its fingers and the pads their
	// events now, so the modal message answers a touch during the wait; the
	// rest stays queued for the engine's own pump.
	if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
	{
		SDL_PumpEvents();
		SDL_Event event;
		while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION) > 0)
			I_TouchLayerHandle(event);
		while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERSENSORUPDATE) > 0)
			I_Application().ControllerEvent(event);
	}
	RunLoop::main().runOnce(0.01);
	// The engine draws no frame of its own while it waits: the modal message
	// (presented by the pass just run) shows through the touch layer's own.
	I_TouchLayerDrawFrame();
}

bool IOS_DidCancelSystemModal()
{
	return I_Application().ModalCancelled();
}

void IOS_DismissSystemModal()
{
	I_Application().DismissModal();
}

void IOS_StartBonjourService(int port)
{
	I_Application().StartAnnouncing(port);
}

void IOS_StopBonjourService()
{
	I_Application().StopAnnouncing();
}

float IOS_GetAimSensitivity()
{
	return I_Application().AimSensitivity();
}

int IOS_GetAsciiFromSDLKeyCode(int keycode)
{
	if (keycode >= '0' && keycode <= '9')
		return keycode;
	if (keycode >= 'a' && keycode <= 'z')
		return keycode;
	if (keycode > 0 && keycode < 128 && strchr("-=.,; '_", keycode) != nullptr)
		return keycode;
	return 0;
}
