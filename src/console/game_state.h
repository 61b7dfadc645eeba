#pragma once
// The game's state word. It lives with the console because the console reads
// it on every command and key: whether commands run now or wait for the end
// of start-up, whether latched settings queue, whether the pane may close.
// The game sets it.

enum gamestate_t : int
{
	GS_LEVEL = 0,
	GS_FINALE = 2,
	GS_DEMOSCREEN = 3,
	GS_FULLCONSOLE = 4,
	// The console is hidden while a game loads.
	GS_HIDECONSOLE = 5,
	GS_STARTUP = 6,
	// A level runs as the title screen.
	GS_TITLELEVEL = 7,
	GS_INTRO = 8,
	GS_CUTSCENE = 9,
};

// The engine is in start-up until the main loop begins.
extern gamestate_t gamestate;
