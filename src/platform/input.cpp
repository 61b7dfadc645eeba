#include "platform/input.h"
#include "platform/quit_signals.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "console/buttons.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "draw2d/video.h"
#include "platform/app_bridge.h"
#include "platform/application.h"
#include "platform/event_queue.h"
#include "platform/joysticks.h"
#include "platform/sdl_video.h"
#include "platform/touch_layer.h"
#include "runloop/run_loop.h"
#include "textures/bitmap.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/system_hooks.h"
#include "utility/utf8.h"

CVAR(Bool, use_mouse, true, Archived | GlobalSection)

bool shiftState = false;

namespace
{

bool GUICapture = false;
bool NativeMouse = true;
SDL_Surface* CursorSurface = nullptr;
SDL_Cursor* ColourCursor = nullptr;

struct KeyRow
{
	uint8_t engineKey;
	SDL_Keycode keycode;
	SDL_Scancode scancode;
};

// Engine key codes follow the PC keyboard's set-1 scan codes, with the
// extended keys at 128 + their code.
const KeyRow KeyRows[] = {
	{1, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
	{2, SDLK_1, SDL_SCANCODE_1},
	{3, SDLK_2, SDL_SCANCODE_2},
	{4, SDLK_3, SDL_SCANCODE_3},
	{5, SDLK_4, SDL_SCANCODE_4},
	{6, SDLK_5, SDL_SCANCODE_5},
	{7, SDLK_6, SDL_SCANCODE_6},
	{8, SDLK_7, SDL_SCANCODE_7},
	{9, SDLK_8, SDL_SCANCODE_8},
	{10, SDLK_9, SDL_SCANCODE_9},
	{11, SDLK_0, SDL_SCANCODE_0},
	{12, SDLK_MINUS, SDL_SCANCODE_MINUS},
	{13, SDLK_EQUALS, SDL_SCANCODE_EQUALS},
	{14, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
	{15, SDLK_TAB, SDL_SCANCODE_TAB},
	{16, SDLK_q, SDL_SCANCODE_Q},
	{17, SDLK_w, SDL_SCANCODE_W},
	{18, SDLK_e, SDL_SCANCODE_E},
	{19, SDLK_r, SDL_SCANCODE_R},
	{20, SDLK_t, SDL_SCANCODE_T},
	{21, SDLK_y, SDL_SCANCODE_Y},
	{22, SDLK_u, SDL_SCANCODE_U},
	{23, SDLK_i, SDL_SCANCODE_I},
	{24, SDLK_o, SDL_SCANCODE_O},
	{25, SDLK_p, SDL_SCANCODE_P},
	{26, SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
	{27, SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
	{28, SDLK_RETURN, SDL_SCANCODE_RETURN},
	{29, SDLK_LCTRL, SDL_SCANCODE_LCTRL},
	{30, SDLK_a, SDL_SCANCODE_A},
	{31, SDLK_s, SDL_SCANCODE_S},
	{32, SDLK_d, SDL_SCANCODE_D},
	{33, SDLK_f, SDL_SCANCODE_F},
	{34, SDLK_g, SDL_SCANCODE_G},
	{35, SDLK_h, SDL_SCANCODE_H},
	{36, SDLK_j, SDL_SCANCODE_J},
	{37, SDLK_k, SDL_SCANCODE_K},
	{38, SDLK_l, SDL_SCANCODE_L},
	{39, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
	{40, SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE},
	{41, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
	{42, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},
	{43, SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
	{44, SDLK_z, SDL_SCANCODE_Z},
	{45, SDLK_x, SDL_SCANCODE_X},
	{46, SDLK_c, SDL_SCANCODE_C},
	{47, SDLK_v, SDL_SCANCODE_V},
	{48, SDLK_b, SDL_SCANCODE_B},
	{49, SDLK_n, SDL_SCANCODE_N},
	{50, SDLK_m, SDL_SCANCODE_M},
	{51, SDLK_COMMA, SDL_SCANCODE_COMMA},
	{52, SDLK_PERIOD, SDL_SCANCODE_PERIOD},
	{53, SDLK_SLASH, SDL_SCANCODE_SLASH},
	{54, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT},
	{55, SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
	{56, SDLK_LALT, SDL_SCANCODE_LALT},
	{57, SDLK_SPACE, SDL_SCANCODE_SPACE},
	{58, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK},
	{59, SDLK_F1, SDL_SCANCODE_F1},
	{60, SDLK_F2, SDL_SCANCODE_F2},
	{61, SDLK_F3, SDL_SCANCODE_F3},
	{62, SDLK_F4, SDL_SCANCODE_F4},
	{63, SDLK_F5, SDL_SCANCODE_F5},
	{64, SDLK_F6, SDL_SCANCODE_F6},
	{65, SDLK_F7, SDL_SCANCODE_F7},
	{66, SDLK_F8, SDL_SCANCODE_F8},
	{67, SDLK_F9, SDL_SCANCODE_F9},
	{68, SDLK_F10, SDL_SCANCODE_F10},
	{69, SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR},
	{70, SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK},
	{71, SDLK_KP_7, SDL_SCANCODE_KP_7},
	{72, SDLK_KP_8, SDL_SCANCODE_KP_8},
	{73, SDLK_KP_9, SDL_SCANCODE_KP_9},
	{74, SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS},
	{75, SDLK_KP_4, SDL_SCANCODE_KP_4},
	{76, SDLK_KP_5, SDL_SCANCODE_KP_5},
	{77, SDLK_KP_6, SDL_SCANCODE_KP_6},
	{78, SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS},
	{79, SDLK_KP_1, SDL_SCANCODE_KP_1},
	{80, SDLK_KP_2, SDL_SCANCODE_KP_2},
	{81, SDLK_KP_3, SDL_SCANCODE_KP_3},
	{82, SDLK_KP_0, SDL_SCANCODE_KP_0},
	{83, SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD},
	{87, SDLK_F11, SDL_SCANCODE_F11},
	{88, SDLK_F12, SDL_SCANCODE_F12},
	{100, SDLK_F13, SDL_SCANCODE_F13},
	{101, SDLK_F14, SDL_SCANCODE_F14},
	{102, SDLK_F15, SDL_SCANCODE_F15},
	{103, SDLK_F16, SDL_SCANCODE_F16},
	{104, SDLK_F17, SDL_SCANCODE_F17},
	{105, SDLK_F18, SDL_SCANCODE_F18},
	{106, SDLK_F19, SDL_SCANCODE_F19},
	{107, SDLK_F20, SDL_SCANCODE_F20},
	{108, SDLK_F21, SDL_SCANCODE_F21},
	{109, SDLK_F22, SDL_SCANCODE_F22},
	{110, SDLK_F23, SDL_SCANCODE_F23},
	{111, SDLK_F24, SDL_SCANCODE_F24},
	{141, SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS},
	// Layouts with their own keys for these characters.
	{145, SDLK_AT, SDL_SCANCODE_UNKNOWN},
	{146, SDLK_COLON, SDL_SCANCODE_UNKNOWN},
	{156, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER},
	{157, SDLK_RCTRL, SDL_SCANCODE_RCTRL},
	{179, SDLK_KP_COMMA, SDL_SCANCODE_KP_COMMA},
	{181, SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
	{183, SDLK_SYSREQ, SDL_SCANCODE_SYSREQ},
	{184, SDLK_RALT, SDL_SCANCODE_RALT},
	{197, SDLK_PAUSE, SDL_SCANCODE_PAUSE},
	{199, SDLK_HOME, SDL_SCANCODE_HOME},
	{200, SDLK_UP, SDL_SCANCODE_UP},
	{201, SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
	{203, SDLK_LEFT, SDL_SCANCODE_LEFT},
	{205, SDLK_RIGHT, SDL_SCANCODE_RIGHT},
	{207, SDLK_END, SDL_SCANCODE_END},
	{208, SDLK_DOWN, SDL_SCANCODE_DOWN},
	{209, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
	{210, SDLK_INSERT, SDL_SCANCODE_INSERT},
	{211, SDLK_DELETE, SDL_SCANCODE_DELETE},
	{219, SDLK_LGUI, SDL_SCANCODE_LGUI},
	{220, SDLK_RGUI, SDL_SCANCODE_RGUI},
	{221, SDLK_MENU, SDL_SCANCODE_MENU},
	{222, SDLK_POWER, SDL_SCANCODE_POWER},
	{223, SDLK_SLEEP, SDL_SCANCODE_SLEEP},
	{229, SDLK_AC_SEARCH, SDL_SCANCODE_AC_SEARCH},
	{230, SDLK_AC_BOOKMARKS, SDL_SCANCODE_AC_BOOKMARKS},
	{231, SDLK_AC_REFRESH, SDL_SCANCODE_AC_REFRESH},
	{232, SDLK_AC_STOP, SDL_SCANCODE_AC_STOP},
	{233, SDLK_AC_FORWARD, SDL_SCANCODE_AC_FORWARD},
	{234, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK},
	{235, SDLK_COMPUTER, SDL_SCANCODE_COMPUTER},
	{236, SDLK_MAIL, SDL_SCANCODE_MAIL},
	{237, SDLK_MEDIASELECT, SDL_SCANCODE_MEDIASELECT},
};

struct KeyMaps
{
	std::unordered_map<int32_t, uint8_t> byKeycode;
	std::unordered_map<int32_t, uint8_t> byScancode;

	KeyMaps()
	{
		// Every engine code without a key leaves key code 0 and scan code 0
		// in its row; the last such row (255) would own them.
		byKeycode[0] = 255;
		for (const KeyRow& row : KeyRows)
			byKeycode[row.keycode] = row.engineKey;
		byKeycode[0] = 0;
		// The right-hand modifiers act as the left-hand ones.
		byKeycode[SDLK_RSHIFT] = 42;
		byKeycode[SDLK_RCTRL] = 29;
		byKeycode[SDLK_RALT] = 56;
		byKeycode[SDLK_PRINTSCREEN] = 183;
		// Scan code 0 stays out: a key SDL cannot place on the keyboard has
		// no engine code, and the empty rows would give it 255.
		for (const KeyRow& row : KeyRows)
		{
			if (row.scancode != SDL_SCANCODE_UNKNOWN)
				byScancode[row.scancode] = row.engineKey;
		}
	}
};

const KeyMaps& Maps()
{
	static const KeyMaps maps;
	return maps;
}

int GUIKeyCode(SDL_Keycode keycode)
{
	switch (keycode)
	{
	case SDLK_ESCAPE: return GK_ESCAPE;
	case SDLK_DELETE: return GK_DEL;
	case SDLK_HOME: return GK_HOME;
	case SDLK_PAGEUP: return GK_PGUP;
	case SDLK_END: return GK_END;
	case SDLK_PAGEDOWN: return GK_PGDN;
	case SDLK_RIGHT: return GK_RIGHT;
	case SDLK_LEFT: return GK_LEFT;
	case SDLK_DOWN: return GK_DOWN;
	case SDLK_UP: return GK_UP;
	case SDLK_KP_ENTER: return GK_RETURN;
	default: break;
	}
	if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
		return GK_F1 + (keycode - SDLK_F1);
	return keycode >= 0 && keycode < 256 ? keycode : 0;
}

int ShiftedCharacter(int character)
{
	switch (character)
	{
	case '\'': return '"';
	case ',': return '<';
	case '-': return '_';
	case '.': return '>';
	case '/': return '?';
	case '0': return ')';
	case '1': return '!';
	case '2': return '@';
	case '3': return '#';
	case '4': return '$';
	case '5': return '%';
	case '6': return '^';
	case '7': return '&';
	case '8': return '*';
	case '9': return '(';
	case ';': return ':';
	case '=': return '+';
	default: return toupper(character);
	}
}

int16_t ModifierBits()
{
	const SDL_Keymod state = SDL_GetModState();
	int16_t bits = 0;
	if (state & KMOD_SHIFT)
		bits |= GKM_SHIFT;
	if (state & KMOD_CTRL)
		bits |= GKM_CTRL;
	if (state & KMOD_ALT)
		bits |= GKM_ALT;
	return bits;
}

void ScaleToFrameBuffer(int16_t& x, int16_t& y)
{
	if (activeFrameBuffer != nullptr)
		activeFrameBuffer->ScaleCoordsFromWindow(x, y);
}

void PostGUIKey(const SDL_KeyboardEvent& key)
{
	event_t event;
	event.type = EV_GUI_Event;
	if (key.type == SDL_KEYUP)
		event.subtype = EV_GUI_KeyUp;
	else
		event.subtype = key.repeat ? EV_GUI_KeyRepeat : EV_GUI_KeyDown;
	event.data3 = ModifierBits();
	const int code = GUIKeyCode(key.keysym.sym);
	if (code <= 127)
	{
		event.data1 = int16_t(toupper(code));
		D_PostEvent(&event);
	}
	if (key.type == SDL_KEYUP || (event.data3 & GKM_CTRL))
		return;
	// While SDL turns key presses into text (always on a desktop) the text
	// event brings the character, in the keyboard's own layout; posting it
	// here as well typed every letter twice.
	if (SDL_IsTextInputActive())
		return;
	int character = IOS_GetAsciiFromSDLKeyCode(key.keysym.sym);
	if (character == 0)
		return;
	if (event.data3 & GKM_SHIFT)
		character = ShiftedCharacter(character);
	event.subtype = EV_GUI_Char;
	event.data1 = int16_t(character);
	D_PostEvent(&event);
}

void PostGameKey(const SDL_KeyboardEvent& key)
{
	if (key.repeat)
		return;
	const int code = I_TranslateSDLKey(key.keysym.sym, key.keysym.scancode);
	if (code == 0)
		return;
	event_t event;
	event.type = key.type == SDL_KEYDOWN ? EV_KeyDown : EV_KeyUp;
	event.data1 = int16_t(code);
	if (key.keysym.sym >= 0 && key.keysym.sym < 256)
		event.data2 = int16_t(key.keysym.sym);
	D_PostEvent(&event);
}

void PostText(const SDL_TextInputEvent& text)
{
	if (!GUICapture)
		return;
	int length = 1;
	const int character = utf8_decode(reinterpret_cast<const uint8_t*>(text.text), &length);
	// Event fields hold 16 bits; a four-byte sequence would not fit.
	if (character <= 0 || length == 4)
		return;
	event_t event;
	event.type = EV_GUI_Event;
	event.subtype = EV_GUI_Char;
	event.data1 = int16_t(character);
	event.data2 = (SDL_GetModState() & KMOD_ALT) ? 1 : 0;
	D_PostEvent(&event);
}

void PostGUIMouseButton(const SDL_MouseButtonEvent& button)
{
	static const uint8_t subtypes[5][2] = {
		{EV_GUI_LButtonDown, EV_GUI_LButtonUp},
		{EV_GUI_MButtonDown, EV_GUI_MButtonUp},
		{EV_GUI_RButtonDown, EV_GUI_RButtonUp},
		{EV_GUI_BackButtonDown, EV_GUI_BackButtonUp},
		{EV_GUI_FwdButtonDown, EV_GUI_FwdButtonUp},
	};
	if (button.button < 1 || button.button > 5)
		return;
	int x = 0;
	int y = 0;
	SDL_GetMouseState(&x, &y);
	event_t event;
	event.type = EV_GUI_Event;
	event.subtype = subtypes[button.button - 1][button.type == SDL_MOUSEBUTTONDOWN ? 0 : 1];
	event.data1 = int16_t(x);
	event.data2 = int16_t(y);
	ScaleToFrameBuffer(event.data1, event.data2);
	event.data3 = ModifierBits();
	D_PostEvent(&event);
}

void PostGameMouseButton(const SDL_MouseButtonEvent& button)
{
	// Engine codes of mouse buttons 1 to 8: the right button is the second.
	static const int16_t keys[8] = {256, 258, 257, 259, 260, 261, 262, 263};
	const bool down = button.type == SDL_MOUSEBUTTONDOWN;
	if (button.button < 1 || button.button > 8)
	{
		printf("SDL mouse button %s %d\n", down ? "down" : "up", button.button);
		return;
	}
	event_t event;
	event.type = down ? EV_KeyDown : EV_KeyUp;
	event.data1 = keys[button.button - 1];
	D_PostEvent(&event);
}

void PostWheel(const SDL_MouseWheelEvent& wheel)
{
	if (GUICapture)
	{
		event_t event;
		event.type = EV_GUI_Event;
		if (wheel.y != 0)
			event.subtype = wheel.y < 0 ? EV_GUI_WheelDown : EV_GUI_WheelUp;
		else
			event.subtype = wheel.x <= 0 ? EV_GUI_WheelLeft : EV_GUI_WheelRight;
		event.data3 = ModifierBits();
		D_PostEvent(&event);
		return;
	}
	int key = 0;
	if (wheel.y != 0)
		key = wheel.y < 0 ? 409 : 408;
	else
		key = wheel.x <= 0 ? 411 : 410;
	event_t event;
	event.type = EV_KeyDown;
	event.data1 = int16_t(key);
	D_PostEvent(&event);
	event.type = EV_KeyUp;
	D_PostEvent(&event);
}

void PostJoystickButton(const SDL_JoyButtonEvent& button)
{
	if (button.button >= JoystickButtonKeys || I_Application().DrivesJoystick(button.which))
		return;
	event_t event;
	event.type = button.type == SDL_JOYBUTTONDOWN ? EV_KeyDown : EV_KeyUp;
	event.data1 = int16_t(264 + button.button);
	D_PostEvent(&event);
}

bool WantNativeMouse()
{
	if (SDL_GetKeyboardFocus() == nullptr || !use_mouse || GUICapture)
		return true;
	if (SystemHooks.System_CaptureModeInGame == nullptr || !SystemHooks.System_CaptureModeInGame())
		return true;
	return SystemHooks.System_WantNativeMouse != nullptr && SystemHooks.System_WantNativeMouse();
}

}

int I_TranslateSDLKey(int32_t keycode, int32_t scancode)
{
	const KeyMaps& maps = Maps();
	auto found = maps.byKeycode.find(keycode);
	if (found != maps.byKeycode.end())
		return found->second;
	found = maps.byScancode.find(scancode);
	return found != maps.byScancode.end() ? found->second : 0;
}

bool I_GUICaptured()
{
	return GUICapture;
}

bool I_NativeMouse()
{
	return NativeMouse;
}

void I_SetMouseCapture()
{
	SDL_GetRelativeMouseState(nullptr, nullptr);
	SDL_SetRelativeMouseMode(SDL_TRUE);
}

void I_ReleaseMouseCapture()
{
	SDL_SetRelativeMouseMode(SDL_FALSE);
}

void I_StartTic()
{
	const bool wantCapture = SystemHooks.System_WantGuiCapture != nullptr && SystemHooks.System_WantGuiCapture();
	if (wantCapture != GUICapture)
	{
		GUICapture = wantCapture;
		InputUpdateGUICapture(wantCapture);
		// No game button may stay held while the interface has the input.
		if (wantCapture)
			buttonMap.ResetButtonStates();
	}
	const bool native = WantNativeMouse();
	if (native != NativeMouse)
	{
		NativeMouse = native;
		SDL_ShowCursor(native ? SDL_ENABLE : SDL_DISABLE);
		if (native)
			I_ReleaseMouseCapture();
		else
			I_SetMouseCapture();
	}
	I_GetEvent();
}

void I_GetEvent()
{
	I_CheckQuitSignal();
	// A window manager may have resized the window without an event SDL
	// passes on.
	Priv::WindowChanged();
	SDL_Event event;
	while (SDL_PollEvent(&event))
		MessagePump(event);
	// The application's timers and queued work run with the system's
	// events, before the deltas they may clear are read below.
	RunLoop::main().runOnce(0);
	if (!use_mouse || NativeMouse)
		return;
	int dx = 0;
	int dy = 0;
	SDL_GetRelativeMouseState(&dx, &dy);
	const double sensitivity = IOS_GetAimSensitivity();
	PostMouseMove(int(dx * sensitivity), int(dy * sensitivity));
	IOS_GetMouseDeltas(&dx, &dy);
	PostMouseMove(dx, dy);
	IOS_GetGyroDeltas(&dx, &dy);
	PostMouseMove(dx, dy);
}

void MessagePump(const SDL_Event& sev)
{
	switch (sev.type)
	{
	case SDL_QUIT:
		throw CExitEvent(0);
	case SDL_WINDOWEVENT:
		// A lost focus also lets go of every finger on the touch layer.
		I_TouchLayerHandle(sev);
		ProcessSDLWindowEvent(sev.window);
		break;
	case SDL_FINGERDOWN:
	case SDL_FINGERUP:
	case SDL_FINGERMOTION:
		I_TouchLayerHandle(sev);
		break;
	case SDL_CONTROLLERAXISMOTION:
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
	case SDL_CONTROLLERDEVICEADDED:
	case SDL_CONTROLLERDEVICEREMOVED:
	case SDL_CONTROLLERDEVICEREMAPPED:
	case SDL_CONTROLLERTOUCHPADDOWN:
	case SDL_CONTROLLERTOUCHPADMOTION:
	case SDL_CONTROLLERTOUCHPADUP:
	case SDL_CONTROLLERSENSORUPDATE:
		I_Application().ControllerEvent(sev);
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		// Typing into a shown alert's field is the alert's alone.
		if (I_TouchLayerHandle(sev))
			break;
		shiftState = (sev.key.keysym.mod & KMOD_SHIFT) != 0;
		if (sev.type == SDL_KEYDOWN && sev.key.repeat == 0)
			I_Application().HardwareKeyPressed();
		// Alt+F4 reaches the game only where no window manager takes it to
		// close the window: the player means to leave, not F4's menu. The
		// game asks, as its quit key does.
		if (sev.key.keysym.sym == SDLK_F4 && (sev.key.keysym.mod & KMOD_ALT) != 0)
		{
			if (sev.type == SDL_KEYDOWN && sev.key.repeat == 0)
				AddCommandString("menu_quit");
			break;
		}
		if (GUICapture)
			PostGUIKey(sev.key);
		else
			PostGameKey(sev.key);
		break;
	case SDL_TEXTINPUT:
		if (I_TouchLayerHandle(sev))
			break;
		PostText(sev.text);
		break;
	case SDL_MOUSEMOTION:
		if (GUICapture)
		{
			event_t event;
			event.type = EV_GUI_Event;
			event.subtype = EV_GUI_MouseMove;
			event.data1 = int16_t(sev.motion.x);
			event.data2 = int16_t(sev.motion.y);
			ScaleToFrameBuffer(event.data1, event.data2);
			event.data3 = ModifierBits();
			D_PostEvent(&event);
		}
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		if (GUICapture)
			PostGUIMouseButton(sev.button);
		else
			PostGameMouseButton(sev.button);
		break;
	case SDL_MOUSEWHEEL:
		PostWheel(sev.wheel);
		break;
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		PostJoystickButton(sev.jbutton);
		break;
	default:
		break;
	}
}

void I_StartFrame()
{
	// Work the application queued since the last tic (its HTTP replies, its
	// timers) runs before the frame, as it does before each tic.
	RunLoop::main().runOnce(0);
	I_ProcessJoysticks();
	IOS_HandleInput();
}

bool I_SetCursor(FGameTexture* cursor)
{
	if (cursor == nullptr || cursor->GetUseType() == ETextureType::Null)
	{
		if (ColourCursor != nullptr)
		{
			SDL_SetCursor(nullptr);
			SDL_FreeCursor(ColourCursor);
			ColourCursor = nullptr;
		}
		if (CursorSurface != nullptr)
		{
			SDL_FreeSurface(CursorSurface);
			CursorSurface = nullptr;
		}
		return true;
	}
	// A placeholder without pixels cannot be shown; the old cursor stays.
	if (cursor->GetTexture() == nullptr)
		return false;
	FBitmap source = cursor->GetTexture()->GetBgraBitmap(nullptr);
	if (source.GetWidth() > 32 || source.GetHeight() > 32)
		return false;
	SDL_ShowCursor(SDL_DISABLE);
	if (CursorSurface == nullptr)
		CursorSurface = SDL_CreateRGBSurface(0, 32, 32, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
	if (CursorSurface == nullptr)
		return false;
	FBitmap padded;
	padded.Create(32, 32);
	padded.CopyPixelDataRGB(0, 0, source.GetPixels(), source.GetWidth(), source.GetHeight(), 4, source.GetPitch(), 0, cBGRA);
	SDL_LockSurface(CursorSurface);
	for (int row = 0; row < 32; row++)
		memcpy(static_cast<uint8_t*>(CursorSurface->pixels) + row * CursorSurface->pitch, padded.GetPixels() + row * padded.GetPitch(), 32 * 4);
	SDL_UnlockSurface(CursorSurface);
	if (ColourCursor != nullptr)
		SDL_FreeCursor(ColourCursor);
	ColourCursor = SDL_CreateColorCursor(CursorSurface, 0, 0);
	SDL_SetCursor(ColourCursor);
	SDL_ShowCursor(SDL_ENABLE);
	return true;
}
