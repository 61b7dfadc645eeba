#pragma once
// The game's state: the state word (kept by the console, which reads it
// most), the pending game action with its parameters, the level scripts act
// on, pausing, demos and savegame loading.

#include "console/game_state.h"
#include "utility/fstring.h"

struct FLevelLocals;

// The level that script natives act on at the moment.
extern FLevelLocals* currentVMLevel;
// True while a savegame is being loaded.
extern bool savegamerestore;

// Game actions: requested by setting gameaction, carried out by the game
// ticker at the start of the next tic.
enum gameaction_t : int
{
	ga_nothing = 0,
	ga_newgame = 2,
	// A new game at the next tic: the current tic still runs as it was.
	ga_newgame2 = 3,
	ga_recordgame = 4,
	ga_loadgame = 5,
	ga_loadgamehidecon = 6,
	ga_loadgameplaydemo = 7,
	// Loads the last savegame after the player died.
	ga_autoloadgame = 8,
	ga_savegame = 9,
	ga_autosave = 10,
	ga_playdemo = 11,
	ga_completed = 12,
	ga_worlddone = 14,
	ga_screenshot = 15,
	ga_togglemap = 16,
	ga_fullconsole = 17,
	ga_resumeconversation = 18,
	ga_intro = 19,
	ga_intermission = 20,
	ga_titleloop = 21,
};
extern gameaction_t gameaction;
// The file name and description of the pending save (ga_savegame).
extern FString savegamefile;
extern FString savedescription;
// The savegame that the load actions (5 to 8) read.
extern FString savename;
// The file the game was last saved to or loaded from; a single-player
// death reloads it.
extern FString LastSavegameName;
// The demo file and the map of a pending ga_recordgame.
extern FString newdemoname;
extern FString newdemomap;
// The skill to force when the next level loads, -1 for none.
extern int NextSkill;

// 0 runs; otherwise the number of the player who paused, plus 1.
extern int paused;
// More than one player takes part (network game or bots).
extern bool multiplayer;
extern bool demorecording;
extern bool demoplayback;
// The running game is one the user started and may save.
extern bool usergame;
