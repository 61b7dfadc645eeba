#pragma once
// Message boxes: a text the player reads and dismisses, or answers yes or
// no to. The box is a script menu; the engine makes it and opens it.

#include "utility/name.h"

class DMenu;

// What a native question does when the player answers yes.
using MessageBoxHandler = void (*)();

// Makes the box (of the game's message-box class) without opening it.
DMenu* CreateMessageBoxMenu(DMenu* parent, const char* text, int mode, bool playSound, FName action = NAME_None,
	MessageBoxHandler handler = nullptr);
// Opens a box over the current menu, opening the menu system first when no
// menu is open. Mode 0 asks yes or no, 1 waits for any key.
void M_StartMessage(const char* text, int mode, FName action = NAME_None);
