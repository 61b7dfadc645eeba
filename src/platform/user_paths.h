#pragma once
// Where the program keeps its files. On Linux these are XDG-style folders
// under the user's home:
//   configuration  $XDG_CONFIG_HOME/velmor   (~/.config/velmor)
//   data           $XDG_DATA_HOME/velmor     (~/.local/share/velmor)
//   system-wide    /usr/local/share/velmor
// When the environment variable VELMOR_HOME is set, all three lie below it
// instead ("config", "data", "system"), which keeps a portable install or a
// test run away from the user's real settings.

#include "utility/fstring.h"

// The configuration file velmor.ini in the configuration folder (created if
// missing); just "velmor.ini" when that folder cannot be had.
FString M_GetConfigPath(bool forReading);

// autoexec.cfg in the configuration folder; empty when there is no home.
FString M_GetAutoexecPath();

// The three folders searched for game data: the user's data folder, the
// user's configuration folder and the system-wide folder.
void M_GetMacSearchDirectories(FString& documents, FString& userSupport, FString& localSupport);
