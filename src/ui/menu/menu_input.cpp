// The menus' event handler: interface keys and controller buttons become
// menu keys, everything else goes to the open menu's script.

#include "ui/menu/menu_input.h"

#include "console/buttons.h"
#include "console/cvars.h"
#include "console/events.h"
#include "console/game_state.h"
#include "ui/chat.h"
#include "utility/clock.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"

CVAR(Int, m_use_mouse, 2, Archived | GlobalSection)
CVAR(Bool, m_blockcontrollers, false, Archived | GlobalSection)
CVAR(Int, m_showinputgrid, 0, Archived | GlobalSection)
CVAR(Int, m_show_backbutton, 0, Archived | GlobalSection)
CVAR(Bool, m_cleanscale, false, Archived | GlobalSection)
CVAR(Bool, os_isanyof, true, Archived | GlobalSection)

namespace
{
// The key codes of controller buttons as the bindings name them.
enum EControllerKey : int
{
	KEY_ESCAPE = 1,
	KEY_FIRSTJOYBUTTON = 264,
	KEY_JOY1 = 264,
	KEY_JOY2 = 265,
	KEY_JOY3 = 266,
	KEY_JOY4 = 267,
	KEY_JOY5 = 268,
	KEY_JOY6 = 269,
	KEY_JOY14 = 277,
	KEY_JOY15 = 278,
	KEY_POV1UP = 392,
	KEY_POV1RIGHT = 393,
	KEY_POV1DOWN = 394,
	KEY_POV1LEFT = 395,
	KEY_AXIS1PLUS = 412,
	KEY_AXIS1MINUS = 413,
	KEY_AXIS2PLUS = 414,
	KEY_AXIS2MINUS = 415,
	KEY_PAD_LTHUMB_RIGHT = 428,
	KEY_PAD_LTHUMB_LEFT = 429,
	KEY_PAD_LTHUMB_DOWN = 430,
	KEY_PAD_LTHUMB_UP = 431,
	KEY_PAD_DPAD_UP = 436,
	KEY_PAD_DPAD_DOWN = 437,
	KEY_PAD_DPAD_LEFT = 438,
	KEY_PAD_DPAD_RIGHT = 439,
	KEY_PAD_LSHOULDER = 444,
	KEY_PAD_RSHOULDER = 445,
	KEY_PAD_A = 448,
	KEY_PAD_B = 449,
	KEY_PAD_X = 450,
};

struct MenuKeyState
{
	FButtonStatus button;
	int repeatTics = 0;
	bool fromController = false;
};
MenuKeyState menuKeys[NUM_MKEYS];

int ControllerMenuKey(int code)
{
	switch (code)
	{
	case KEY_JOY1: case KEY_JOY3: case KEY_JOY15: case KEY_PAD_A:
		return MKEY_Enter;
	case KEY_JOY2: case KEY_JOY14: case KEY_PAD_B:
		return MKEY_Back;
	case KEY_JOY4: case KEY_PAD_X:
		return MKEY_Clear;
	case KEY_JOY5: case KEY_PAD_LSHOULDER:
		return MKEY_PageUp;
	case KEY_JOY6: case KEY_PAD_RSHOULDER:
		return MKEY_PageDown;
	case KEY_POV1UP: case KEY_AXIS2MINUS: case KEY_PAD_LTHUMB_UP: case KEY_PAD_DPAD_UP:
		return MKEY_Up;
	case KEY_POV1DOWN: case KEY_AXIS2PLUS: case KEY_PAD_LTHUMB_DOWN: case KEY_PAD_DPAD_DOWN:
		return MKEY_Down;
	case KEY_POV1LEFT: case KEY_AXIS1MINUS: case KEY_PAD_LTHUMB_LEFT: case KEY_PAD_DPAD_LEFT:
		return MKEY_Left;
	case KEY_POV1RIGHT: case KEY_AXIS1PLUS: case KEY_PAD_LTHUMB_RIGHT: case KEY_PAD_DPAD_RIGHT:
		return MKEY_Right;
	default:
		return NUM_MKEYS;
	}
}

int InterfaceMenuKey(int code)
{
	switch (code)
	{
	case GK_RETURN:
		return MKEY_Enter;
	case GK_ESCAPE: case GK_BACK:
		return MKEY_Back;
	case GK_UP:
		return MKEY_Up;
	case GK_DOWN:
		return MKEY_Down;
	case GK_LEFT:
		return MKEY_Left;
	case GK_RIGHT:
		return MKEY_Right;
	case GK_BACKSPACE:
		return MKEY_Clear;
	case GK_PGUP:
		return MKEY_PageUp;
	case GK_PGDN:
		return MKEY_PageDown;
	default:
		return NUM_MKEYS;
	}
}

// A menu key pressed or released by a key code; false for a release, which
// the key bindings must see too.
bool PressMenuKey(DMenu* menu, int menuKey, int code, bool down, bool fromController)
{
	MenuKeyState& state = menuKeys[menuKey];
	if (!down)
	{
		state.button.ReleaseKey(code);
		return false;
	}
	state.button.PressKey(code);
	state.fromController = fromController;
	if (menuKey <= MKEY_PageDown)
	{
		state.repeatTics = GameTicRate * 5 / 12;
	}
	menu->CallMenuEvent(menuKey, fromController);
	return true;
}

bool OpensMainMenu(const event_t* event)
{
	if (event->type == EV_KeyDown && event->data1 == KEY_ESCAPE)
	{
		return true;
	}
	return event->type == EV_GUI_Event && event->subtype == EV_GUI_LButtonDown && ConsoleState != c_down &&
		gamestate != GS_LEVEL && m_use_mouse != 0;
}
} // namespace

void M_ReleaseMenuKeys()
{
	for (MenuKeyState& state : menuKeys)
	{
		state.button.ReleaseKey(0);
		state.repeatTics = 0;
	}
}

void M_RepeatMenuKeys(DMenu* menu)
{
	for (int key = 0; key < NUM_MKEYS; key++)
	{
		MenuKeyState& state = menuKeys[key];
		if (!state.button.IsDown || state.repeatTics <= 0)
		{
			continue;
		}
		if (--state.repeatTics == 0)
		{
			state.repeatTics = 3;
			menu->CallMenuEvent(key, state.fromController);
			if (CurrentMenu() != menu)
			{
				// The key closed or replaced the menu; the rest repeat on
				// the next tic, on whatever menu is current then.
				return;
			}
		}
	}
}

bool M_Responder(event_t* event)
{
	if (ChatMode != 0)
	{
		return false;
	}
	const FMenuCleanScale scale;
	DMenu* menu = CurrentMenu();
	if (menu != nullptr && menuactive != MENU_Off)
	{
		if (event->type == EV_GUI_Event)
		{
			const int subtype = event->subtype;
			if (subtype == EV_GUI_KeyRepeat)
			{
				return menu->TranslateKeyboardEvents() ? true : menu->CallResponder(event);
			}
			if (subtype == EV_GUI_BackButtonDown || subtype == EV_GUI_BackButtonUp)
			{
				return PressMenuKey(menu, MKEY_Back, 0, subtype == EV_GUI_BackButtonDown, false);
			}
			if (subtype == EV_GUI_KeyDown || subtype == EV_GUI_KeyUp)
			{
				if (!menu->TranslateKeyboardEvents())
				{
					menu->CallResponder(event);
					return true;
				}
				const int menuKey = InterfaceMenuKey(event->data1);
				if (menuKey == NUM_MKEYS)
				{
					return menu->CallResponder(event);
				}
				return PressMenuKey(menu, menuKey, event->data1, subtype == EV_GUI_KeyDown, false);
			}
			if (subtype >= 5 && subtype <= 24 && m_use_mouse == 0)
			{
				return true;
			}
			return menu->CallResponder(event);
		}
		if ((event->type == EV_KeyDown || event->type == EV_KeyUp) && menuactive != MENU_WaitKey)
		{
			if (event->data1 >= KEY_FIRSTJOYBUTTON && m_blockcontrollers)
			{
				return true;
			}
			const int menuKey = ControllerMenuKey(event->data1);
			if (menuKey != NUM_MKEYS)
			{
				return PressMenuKey(menu, menuKey, event->data1, event->type == EV_KeyDown, true);
			}
			if (event->type == EV_KeyUp)
			{
				return menu->CallResponder(event);
			}
		}
		menu->CallResponder(event);
		return true;
	}
	if (M_MenuEnabled() && OpensMainMenu(event))
	{
		M_StartControlPanel(true, false);
		M_SetMenu(FName("Mainmenu"), -1);
		return true;
	}
	return false;
}
