#pragma once
// Starting new games and loading levels into the primary level: the deferred
// request, the reset of everything a new game must not inherit, the start of
// a game on a map and the per-level game-flow state of each load.

#include "level/level_exits.h"
#include "level/mapload/map_data.h"
#include "level/mapinfo/level_info.h"
#include "utility/fstring.h"
#include "utility/random.h"
#include "world/new_game_startup.h"

class AActor;
struct FLevelLocals;
struct player_t;

// The requested new game: its map and skill (-1 keeps `skill`).
extern FString deferredmap;
extern int deferredskill;
// Who named deferredmap. A map file ("file:") opens only when the local user
// named it, never when a peer, a savegame or an add-on's commands did.
extern EMapNameOrigin deferredmapOrigin;
// The origin of the map the level set-up is opening.
extern EMapNameOrigin loadingMapOrigin;
// The next new game is a multiplayer game ("coop" or "dm" given to map,
// recordmap or open).
extern bool multiplayernext;
// 1 when the skill asks for fast monsters.
extern int GameSpeed;
// The player class index each slot plays outside deathmatch.
extern int SinglePlayerClass[8];

extern FRandom pr_classchoice;

// Records a new game on the map with the skill (-1 keeps `skill`); the game
// ticker starts it at the next tic.
void G_DeferedInitNew(const char* mapname, int skill = -1);
// Records a new game from the menu's choice; an episode with an intro
// cutscene starts only when the cutscene ends.
void G_DeferedInitNew(FNewGameStartup* startup);
// Clears what a new game must not inherit: travelling pawns, players,
// network and demo flags.
void G_NewInit();
// A new record for the player: only its user info, its chase camera and
// its settings-controller mark stay.
void G_ResetPlayerRecord(player_t& player);
// The handler of the new-game action.
void G_DoNewGame();
// Starts (or, while a savegame is restored, rebuilds) a game on the map; a
// title level runs behind the title screen. A map that does not exist is a
// recoverable error.
void G_InitNew(const char* mapname, bool titleLevel, EMapNameOrigin origin = EMapNameOrigin::GameData);
// Loads the map into the primary level; position -1 repeats the last one.
void G_DoLoadLevel(const FString& mapname, int position, bool autosave, bool newGame);
