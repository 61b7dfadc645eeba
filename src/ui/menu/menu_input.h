#pragma once
// Input of the menus: raw events turned into the nine menu keys, with the
// menus' own repeat of held direction keys.

#include "console/cvars.h"

class DMenu;

// Lets go of every menu key.
void M_ReleaseMenuKeys();
// Once per menu tic: held direction keys repeat 14 tics after the press,
// then every 3 tics.
void M_RepeatMenuKeys(DMenu* menu);
// Whether Escape and clicks may open the main menu.
bool M_MenuEnabled();

EXTERN_CVAR(Bool, m_blockcontrollers)
