#pragma once
// The engine's whole run: the set-up, the start-up passes (one more after
// each restart request), the main loop and the shut-down.

#include <string>
#include <vector>

#include "console/cvars.h"
#include "utility/fstring.h"

namespace FileSys { struct LumpFilterInfo; }

// The number of completed D_Cleanup runs; 0 on the first start.
extern int restart;
// Set by "debug_restart"; the main loop returns when it sees it.
extern bool wantToRestart;
extern FString startmap;
extern bool autostart;
extern bool devparm;
// Set by an add-on's GAMEINFO; keeps the sprite renaming of the game-data
// fix-ups from running.
extern bool nospriterename;

class FStartupScreen;
// The start-up window: progress of the start-up and network waits; null shows
// nothing and gives a network wait up at once.
extern FStartupScreen* StartWindow;

// Runs the engine over the argument list Args; returns the exit code: the
// reason of a CExitEvent, -1 after a fatal error, 1337 after -norun.
int GameMain();
// Partial shut-down between restarts and at exit.
void D_Cleanup();
// Runs the tics that are due until a restart is requested; a quit request
// leaves it by exception.
void D_DoomLoop();

// Whether the tic runner waits for the next tic before it draws again: with
// the view interpolated between tics, frames come as fast as the frame
// limit allows.
bool D_WantTicWait();

// Back to the full console after an error or an ended game: demos and
// menus end, and the first player is alone and alive.
void D_ErrorCleanup();
// The start map of -warp: MAPxx games number only maps; episode games take
// "episode map", and a single value outside 1..9 is read as a map of
// episode 1.
FString D_WarpMapName(bool mapsNamedMAPxx, const char* first, const char* second);
// Reads the GAMEINFO of the add-ons: their LOAD files join the front of the
// list; the result is the base game they name, or empty.
FString D_CheckAddOnGameInfo(std::vector<std::string>& addOns);
// The archive folders of game-specific content that apply to a game type
// and its filter name ("doom.id.doom2."), widest family first.
void D_AddGameFilters(FileSys::LumpFilterInfo& filter, int gameType, const FString& gameFilterName);

EXTERN_CVAR(Bool, vid_dontdowait)
EXTERN_CVAR(Bool, vid_lowerinbackground)
