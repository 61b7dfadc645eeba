#pragma once
// KEYCONF: console scripts in the game data that set up a mod's controls.
// They run in a restricted mode and may add key sections to the controls
// menu, default bindings, aliases, weapon slots and player classes.

#include "utility/fstring.h"
#include "utility/tarray.h"

class FConfigFile;
class PClass;

struct FKeyAction
{
	FString title;
	FString command;
};

// A titled group of commands whose keys the user can bind in the controls
// menu; the user's bindings for it are saved under "<game>.<iniName>.Bindings"
// and "<game>.<iniName>.DoubleBindings".
struct FKeySection
{
	FString title;
	FString iniName;
	TArray<FKeyAction> actions;
};

extern TArray<FKeySection> MenuKeySections;
// The section "addmenukey" adds to; -1 before the first "addkeysection".
extern int activeKeySection;

// Runs every KEYCONF lump in load order.
void D_LoadWadSettings();
// Writes each key section's bindings; the prefix is the game's configuration
// name and a dot.
void M_SaveCustomKeys(FConfigFile* config, const char* prefix);
void ClearIWADPlayerClasses(PClass* cls);
