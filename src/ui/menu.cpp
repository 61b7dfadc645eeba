#include "ui/menu.h"

#include "console/dispatch.h"

int menuactive = MENU_Off;
int DMenu::InMenu = 0;

void M_StartControlPanel()
{
	// The menu screens arrive with the menu system; until then opening the
	// main menu is the state change the console and input handlers react to.
	menuactive = MENU_On;
	// The main menu is the one menu open until the menu screens arrive.
	if (DMenu::InMenu == 0)
	{
		DMenu::InMenu = 1;
	}
}

void M_Init()
{
	M_ClearMenus();
}

void M_ClearMenus()
{
	menuactive = MENU_Off;
	DMenu::InMenu = 0;
}

CCMD(menu_main)
{
	M_StartControlPanel();
}

bool M_Responder(event_t*)
{
	// The menu screens that would read input arrive with the menu system.
	return false;
}

void UpdateJoystickMenu(IJoystickConfig*)
{
	// No joystick options menu exists yet to rebuild.
}
