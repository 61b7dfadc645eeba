#pragma once
// The program's configuration object and its saving.

#include "utility/fstring.h"

class FGameConfigFile;

// The one configuration of the run: created by M_LoadDefaults, destroyed by
// M_SaveDefaultsFinal; null outside that time.
extern FGameConfigFile* GameConfig;
// The running game's configuration name (the chosen base game's "Config");
// when empty only the global sections are saved.
extern FString GameConfigName;

void M_LoadDefaults();
// Writes the configuration; a path writes there once without changing where
// later saves go. False (errno set) when the file could not be written.
bool M_SaveDefaults(const char* path);
// The last save of the run, then the configuration object goes.
void M_SaveDefaultsFinal();
