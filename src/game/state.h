#pragma once
// The game's state word. The console reads it to decide whether commands run
// now or wait for the end of start-up, and whether latched settings queue.

struct FLevelLocals;

enum gamestate_t : int
{
	GS_LEVEL = 0,
	GS_DEMOSCREEN = 3,
	GS_FULLCONSOLE = 4,
	GS_STARTUP = 6,
	// A level runs as the title screen.
	GS_TITLELEVEL = 7,
	GS_INTRO = 8,
};

// The engine is in start-up until the main loop begins.
extern gamestate_t gamestate;

// The level that script natives act on at the moment.
extern FLevelLocals* currentVMLevel;
// True while a savegame is being loaded.
extern bool savegamerestore;
