#pragma once
// The world's shared state: the game state word (kept by the console, which
// reads it most), the pending game action with its parameters, the level
// scripts act on, pausing (its flags kept by the session, which the sound
// system reads too), demos, savegame loading, the network game's
// globals and the server's game-rule flag words. World code reads these; the
// game flow sets most of them.

#include <cstdio>

#include "console/cvars.h"
#include "console/game_state.h"
#include "session/session_state.h"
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

// More than one player takes part (network game or bots).
extern bool multiplayer;
extern bool demorecording;
extern bool demoplayback;
// The running game is one the user started and may save.
extern bool usergame;

// The local player's index.
extern int consoleplayer;
// Turning and looking collected since the last tic command, in angle units
// of 2^32 per full turn.
extern int LocalViewAngle;
extern int LocalViewPitch;
// The last turn came from keys rather than the mouse: the view interpolation
// then follows the command instead of the pointer.
extern bool KeyboardTurnedView;
// Set while the game tics run and until they advanced the game: a frame
// drawn then shows the newest tic without interpolation.
extern bool InterpolationSuspended;
// The player who decides the game settings.
extern int Net_Arbitrator;
// Local game tics whose command has been built.
extern int maketic;
// Time demos run one tic per frame.
extern bool singletics;
// Game tics covered by one tic command (1 to 5).
extern int ticdup;
// Game tics run.
extern int gametic;
// The network game's debug log (-debugfile), or null.
extern FILE* debugfile;

// Start-up without step messages and without the main loop.
extern bool batchrun;

// The number of the last resource file that belongs to the base game (the
// engine's own archives included); files after it are add-ons. -1 before
// the files are loaded.
extern int BaseGameLastFile;

// True while the automap is shown.
extern bool automapactive;
// True while the 3D view is shown: with automapactive the map is an overlay
// on the view, without it the map covers the screen above the status bar.
extern bool viewactive;
// Closes the automap: the full 3D view again. The world closes it when the
// console player's view dies, the game at a level's completion.
void AM_Stop();

// The player class each player chose for games without deathmatch: an index
// into PlayerClasses, set when a game starts; a negative entry asks for a
// random class and is resolved before a player spawns.
extern int PlayerClassChoice[8];

// Bits of dmflags.
enum : int
{
	// Exits are closed; whoever tries one in deathmatch pays.
	DF_NO_EXIT = 0x400,
	// The server flag "sv_nomonsters".
	DF_NO_MONSTERS = 0x1000,
	DF_MONSTERS_RESPAWN = 0x2000,
	DF_FAST_MONSTERS = 0x8000,
	// Monsters attack at once instead of waiting out their reaction time.
	DF_INSTANT_REACTION = int(0x80000000u),
};

// Bits of dmflags2.
enum : int
{
	DF2_YES_DOUBLEAMMO = 0x40,
	// No autoaim for anyone, whatever the players' settings.
	DF2_NOAUTOAIM = 0x800000,
	// A killed player loses a frag as well.
	DF2_YES_LOSEFRAG = 0x8000,
	// The kill command without an argument does nothing.
	DF2_NOSUICIDE = 0x400000,
};

EXTERN_CVAR(Int, dmflags)
EXTERN_CVAR(Int, fraglimit)
EXTERN_CVAR(Bool, teamplay)
EXTERN_CVAR(Int, dmflags2)
// Chase camera allowed to every player (a bit of dmflags2).
EXTERN_CVAR(Flag, sv_chasecam)
// Monster infighting: -1 none, 0 normal, 1 total.
EXTERN_CVAR(Int, infighting)
EXTERN_CVAR(Int, disableautosave)
EXTERN_CVAR(Int, autosavecount)
EXTERN_CVAR(Int, deathmatch)
EXTERN_CVAR(Flag, sv_spawnfarthest)
EXTERN_CVAR(Flag, sv_nofreelook)
EXTERN_CVAR(Flag, sv_allowfreelook)

// The server forbids the automap (a bit of dmflags2).
EXTERN_CVAR(Flag, sv_noautomap)
EXTERN_CVAR(Flag, sv_noautomapallies)
EXTERN_CVAR(Flag, sv_disallowspying)
EXTERN_CVAR(Flag, sv_dontcheckammo)
EXTERN_CVAR(Float, timelimit)
EXTERN_CVAR(Int, dmflags3)
