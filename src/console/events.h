#pragma once
// Input events as they travel through the engine's event queue, and the
// codes of GUI events (keys, characters, the mouse wheel) that the console
// and menus read.

#include <cstdint>

#include "utility/fstring.h"

enum EGenericEvent : uint8_t
{
	EV_None = 0,
	EV_KeyDown = 1,
	EV_KeyUp = 2,
	EV_Mouse = 3,
	EV_GUI_Event = 4,
	EV_DeviceChange = 5,
};

// Sub-types of EV_GUI_Event. The pointer events carry the pointer position
// in frame-buffer coordinates in data1 and data2.
enum EGUIEvent : uint8_t
{
	EV_GUI_None = 0,
	EV_GUI_KeyDown = 1,
	EV_GUI_KeyRepeat = 2,
	EV_GUI_KeyUp = 3,
	EV_GUI_Char = 4,
	EV_GUI_FirstMouseEvent = 6,
	EV_GUI_MouseMove = 6,
	EV_GUI_LButtonDown = 7,
	EV_GUI_LButtonUp = 8,
	EV_GUI_LButtonDblClick = 9,
	EV_GUI_MButtonDown = 10,
	EV_GUI_MButtonUp = 11,
	EV_GUI_MButtonDblClick = 12,
	EV_GUI_RButtonDown = 13,
	EV_GUI_RButtonUp = 14,
	EV_GUI_RButtonDblClick = 15,
	EV_GUI_WheelUp = 16,
	EV_GUI_WheelDown = 17,
	EV_GUI_WheelRight = 18,
	EV_GUI_WheelLeft = 19,
	EV_GUI_BackButtonDown = 20,
	EV_GUI_BackButtonUp = 21,
	EV_GUI_FwdButtonDown = 22,
	EV_GUI_FwdButtonUp = 23,
};

// Key codes of GUI key events; letters arrive as their upper-case codes.
enum EGUIKey : int
{
	GK_PGDN = 1,
	GK_PGUP = 2,
	GK_HOME = 3,
	GK_END = 4,
	GK_LEFT = 5,
	GK_RIGHT = 6,
	GK_ALERT = 7,
	GK_BACKSPACE = 8,
	GK_TAB = 9,
	GK_LINEFEED = 10,
	GK_DOWN = 10,
	GK_VTAB = 11,
	GK_UP = 11,
	GK_FORMFEED = 12,
	GK_RETURN = 13,
	GK_F1 = 14,
	GK_F12 = 25,
	GK_DEL = 26,
	GK_ESCAPE = 27,
	GK_FREE1 = 28,
	GK_FREE2 = 29,
	GK_BACK = 30,
	GK_CESCAPE = 31,
};

// Modifier bits in data3 of GUI events.
enum EGUIModifier : int16_t
{
	GKM_SHIFT = 1,
	GKM_CTRL = 2,
	GKM_ALT = 4,
	// No input source of this platform sets it; copy and paste keys wait for
	// one that does.
	GKM_META = 8,
	GKM_LBUTTON = 16,
};

// One input event, 16 bytes as scripts see it (InputEventData).
struct event_t
{
	uint8_t type = EV_None;
	uint8_t subtype = EV_GUI_None;
	// Key events: the engine key code (0 up to NUM_KEYS of the bindings).
	// GUI events: the key code or the character, or the pointer's x.
	int16_t data1 = 0;
	// Key events: the key's character (keyboard keys only). GUI character
	// events: non-zero while Alt is held. GUI pointer events: the pointer's y.
	int16_t data2 = 0;
	// GUI events: the modifier bits.
	int16_t data3 = 0;
	// Mouse motion, already scaled; y grows upward.
	float x = 0;
	float y = 0;
};
static_assert(sizeof(event_t) == 16, "scripts read the event as 16 bytes");

// The records that scripts receive for an event: FUiEvent for the UI
// processors (GUI events), FInputEvent for the game's input handlers.
struct FUiEvent
{
	explicit FUiEvent(const event_t* event);

	int Type = 0;
	FString KeyString;
	int KeyChar = 0;
	int MouseX = 0;
	int MouseY = 0;
	bool IsShift = false;
	bool IsCtrl = false;
	bool IsAlt = false;
};

struct FInputEvent
{
	explicit FInputEvent(const event_t* event);

	int Type = 0;
	int KeyScan = 0;
	FString KeyString;
	int KeyChar = 0;
	int MouseX = 0;
	int MouseY = 0;
};
