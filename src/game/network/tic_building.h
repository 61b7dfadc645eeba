#pragma once
// The local player's tic command: what the held action buttons, the joystick
// axes, the mouse and the turning collected since the last command add up
// to, and the requests of the player commands ("pause", "land", "invuse"...)
// that ride along with it.

#include <cstdint>

#include "game/network/tic_command.h"
#include "world/world_state.h"
#include "world/save_requests.h"
#include "console/cvars.h"

class AActor;
class FBaseCVar;

// LocalViewAngle, LocalViewPitch and KeyboardTurnedView live with the world
// state, where the view set-up reads them.
// Tics during which a turn key has been held.
extern int turnheld;

// Walking (0) and running (1) speeds, set by the "turbo" variable from the
// game's normal speeds; the running forward speed is the largest move.
extern int forwardmove[2];
extern int sidemove[2];
extern const int lookspeed[2];
extern const int flyspeed[2];

// Requests for the next command; each is cleared when the command carries it
// (the save request is world/save_requests.h).
extern bool sendpause;
extern bool sendturn180;
extern bool SendLand;
// The item to use: an inventory item or SendItemUseAll.
extern AActor* SendItemUse;
extern AActor* SendItemDrop;
// -1 drops the item's default amount.
extern int SendItemDropAmount;
// Stands in SendItemUse for "use every item that can be used".
inline AActor* const SendItemUseAll = reinterpret_cast<AActor*>(uintptr_t(1));

// Mouse motion collected by the game responder since the last command.
extern float mousex;
extern float mousey;

// Fills cmd for the console player.
void G_BuildTiccmd(ticcmd_t* cmd);
// The all-zero command every command starts from.
ticcmd_t* G_BaseTiccmd();
// Turning and looking from the mouse (mouse true) or keys and axes, scaled by
// the ready weapon's view scales; nothing on the title level.
void G_AddViewAngle(int yaw, bool mouse);
void G_AddViewPitch(int look, bool mouse);
// Forgets the pending requests, items, mouse motion and view turning: a new
// level starts with none.
void G_ClearTicRequests();

// A player's own copy of a user-info variable; null for a player number
// outside 0-7, a player not in the game, a name that is no known name, a
// variable the player lacks or one marked ignored.
FBaseCVar* G_GetUserCVar(int playernum, const char* cvarname);

// The spying commands' work: direction 1 the next player, 2 the previous, 0
// back to the console player's own view.
void ChangeSpy(int direction);
// Shows the item's tag as a fading HUD message when the name-tag setting
// asks for weapon tags.
void DisplayWeaponNameTag(AActor* weapon);

EXTERN_CVAR(Int, displaynametags)
EXTERN_CVAR(Bool, cl_run)
EXTERN_CVAR(Bool, freelook)
EXTERN_CVAR(Bool, lookstrafe)
EXTERN_CVAR(Float, turbo)
EXTERN_CVAR(Int, turnspeedwalkfast)
EXTERN_CVAR(Int, turnspeedsprintfast)
EXTERN_CVAR(Int, turnspeedwalkslow)
EXTERN_CVAR(Int, turnspeedsprintslow)
