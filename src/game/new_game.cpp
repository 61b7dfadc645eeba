#include "game/new_game.h"

#include "console/game_state.h"
#include "level/level_locals.h"

// Until levels load, a new game only records which map it is on and which
// state the game is in, which is what the title loop and the window title
// read back.
void G_InitNew(const char* mapname, bool titleLevel)
{
	if (Level != nullptr)
		Level->MapName = mapname;
	gamestate = titleLevel ? GS_TITLELEVEL : GS_LEVEL;
}
