#pragma once
// The reverb editor's menus that list the environments: the script menus
// fill them through the ReverbEdit natives when they open.

#include "utility/fstring.h"

class DOptionMenuDescriptor;

// Replaces the menu's items by one command item per environment in list
// order, labelled "(primary, secondary) name", running `command "name"` and
// closing the menu.
void ReverbEditFillSelectMenu(const FString& command, DOptionMenuDescriptor* menu);
// Keeps the menu's first four items, starts the save list afresh and adds a
// save-selection item for each environment that is not built-in.
void ReverbEditFillSaveMenu(DOptionMenuDescriptor* menu);
