#include "menu.h"

#include "c_dispatch.h"

int menuactive = MENU_Off;

void M_StartControlPanel()
{
	// The menu screens arrive with the menu system; until then opening the
	// main menu is the state change the console and input handlers react to.
	menuactive = MENU_On;
}

void M_ClearMenus()
{
	menuactive = MENU_Off;
}

CCMD(menu_main)
{
	M_StartControlPanel();
}
