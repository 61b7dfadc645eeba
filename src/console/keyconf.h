#pragma once
// KEYCONF: console scripts in the game data that set up a mod's controls.
// They run in a restricted mode and may add key sections to the controls
// menu, default bindings, aliases, weapon slots and player classes (the
// last two are commands of the subsystems that keep them).

#include "utility/fstring.h"
#include "utility/tarray.h"

class FConfigFile;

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

// What KEYCONF needs of the game above the console; the game fills it at
// start-up. An unset entry is skipped: no slot commands to drop, no saved
// bindings to load.
struct KeyConfCallbacks
{
	// Runs before the lumps are read: drops the weapon-slot commands of an
	// earlier load.
	void (*beginLoad)();
	// The user's configuration, or null before it is loaded.
	FConfigFile* (*userConfig)();
	// The game's name in the configuration's section names.
	FString (*gameConfigName)();
};
extern KeyConfCallbacks KeyConfHooks;
