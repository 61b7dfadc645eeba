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

// Opens the main menu ("menu_main").
void M_StartControlPanel();
// Closes every menu.
void M_ClearMenus();
