#pragma once
// Where the program keeps its files. On Linux these are XDG-style folders
// under the user's home:
//   home           $VELMOR_HOME when set and not empty (the XDG variables
//                  are then ignored, which keeps a portable install or a
//                  test run away from the user's real settings), else $HOME
//   configuration  $XDG_CONFIG_HOME/velmor  (<home>/.config/velmor)
//   data           $XDG_DATA_HOME/velmor    (<home>/.local/share/velmor):
//                  autoexec.cfg, Savegames/, Screenshots/, Demos/
//   application    $XDG_DATA_HOME           (<home>/.local/share)
//   cache          $XDG_CACHE_HOME/velmor   (<home>/.cache/velmor)
// An XDG variable counts only when it holds an absolute path. With no home
// at all the configuration is a plain "velmor.ini" in the current folder and
// the savegame and demo folders are empty (the current folder).

#include "utility/fstring.h"

// velmor.ini in the configuration folder (created when missing); just
// "velmor.ini" when that folder cannot be had. The flag is not read.
FString M_GetConfigPath(bool forReading);
// The data folder with a trailing '/', created; empty without a home.
FString M_GetDocumentsPath();
// autoexec.cfg in the data folder; empty without a home.
FString M_GetAutoexecPath();
// The data folder's Savegames/ and Demos/; empty without a home. Not
// created here.
FString M_GetSavegamesPath();
FString M_GetDemoPath();
// The data folder's Screenshots/, created; "~/" without a home.
FString M_GetScreenshotsPath();
// The folder where the user's applications keep their data (created when
// asked); empty without a home.
FString M_GetMacAppSupportPath(bool create);
// The program's own data folder (the program folder's "velmor" without a
// home), and its cache folder; no trailing '/'. Created when asked.
FString M_GetAppDataPath(bool create);
FString M_GetCachePath(bool create);
// The three folders searched for game data: the user's data folder and the
// distribution's shared folder of base games with its twin under /usr/local.
void M_GetMacSearchDirectories(FString& documents, FString& userSupport, FString& localSupport);
// The path as it exists on disk when its components differ from the disk's
// names in letter case only; the path unchanged when nothing matches.
FString M_GetNormalizedPath(const char* path);

// What of the user's folders this run cannot use, for the player to be told
// at start: a line for each of the configuration, data and cache folders
// that neither exists nor can be made, or cannot be written, with the
// system's reason, and where the settings go instead when the configuration
// folder is one of them. Empty when every folder serves, and without a home
// (the current folder then serves by design). The folders are made as far as
// they can be.
FString M_UnusableUserFolders();

// The folder of the running program, with a trailing '/', as the system
// names it (on Linux /proc/self/exe), whatever the working folder is now;
// where the system cannot say, the folder of the program's name.
FString ProgramDirectory(const char* argument0);
// The folder of the program's name, with a trailing '/': "./" for a name
// without one; a path realpath cannot resolve is cut after its last '/'.
// Relative names are read against the current working folder.
FString ProgramDirectoryFromName(const char* argument0);
