#pragma once
// The menu state as the console and the input handlers see it.

enum EMenuState : int
{
	MENU_Off = 0,      // no menu open
	MENU_On = 1,       // a menu is open and pauses the game
	MENU_OnNoPause = 2,// a menu is open, the game goes on
	MENU_WaitKey = 3,  // a menu waits for a key press (binding a control)
};

// Non-zero while a menu is open: the console then ignores input, cannot be
// opened and draws no text.
extern int menuactive;

// The menus as scripts and the configuration natives see them.
class DMenu
{
public:
	// How many menus are open. Natives that change the configuration act only
	// while this is non-zero, so that a script cannot rewrite the user's
	// settings or bindings behind their back.
	static int InMenu;
};

class DObject;
class FName;

// The game's hooks into every menu: an object of the class the game's
// settings name (MenuDelegateClass), made at start-up; null before.
extern DObject* menuDelegate;
// Makes it (none for no name); a named class that is missing or not derived
// from MenuDelegateBase is a fatal error.
void M_CreateMenuDelegate(FName className);

// Opens the main menu ("menu_main").
void M_StartControlPanel();
// Sets the menus up for a start-up pass: none is open.
void M_Init();
// Closes every menu.
void M_ClearMenus();

struct event_t;
class IJoystickConfig;

// The menus' event handler: true when the open menu used the event.
bool M_Responder(event_t* event);
// Rebuilds the joystick options menu after the set of controllers changed;
// null when no controller is selected.
void UpdateJoystickMenu(IJoystickConfig* selected);
