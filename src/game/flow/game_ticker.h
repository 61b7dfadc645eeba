#pragma once
// The game's tic: the pending game action, every player's agreed command,
// demo recording and playback, the consistency check and the tic of the
// current game state; and the game's share of input events.

#include "console/cvars.h"
#include "utility/fstring.h"

struct event_t;
struct ticcmd_t;
struct FLevelLocals;
struct FPlayerStart;
class AActor;

// The screenshot's file name (game action 15); the parameters of the other
// actions are in game/state.h.
extern FString shotfile;
// A full-screen toggle asked for; the next tic runs "toggle vid_fullscreen".
extern bool ToggleFullscreen;


// One game tic.
void G_Ticker();
// Offers one input event to the game; true when it was used.
bool G_Responder(event_t* event);
// Takes a player who left the game out of it.
void G_DoPlayerPop(int playerNumber);
// Asks for a screenshot at the next tic, unless another action is pending.
void G_ScreenShot(const char* fileName);
// Asks for an autosave at the next tic, unless another action is pending.
void G_MakeAutoSave();
// The map lump name of an episode and level number.
FString CalcMapName(int episode, int level);

EXTERN_CVAR(Bool, enablescriptscreenshot)
