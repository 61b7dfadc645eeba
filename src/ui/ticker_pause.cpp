// The console or a pausing menu stops a game only this machine plays.

#include "ui/ticker_pause.h"

#include <cfloat>

#include "common/audio/music/sound_pausing.h"
#include "console/game_state.h"
#include "draw2d/wipes.h"
#include "level/level_locals.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// The level flag that lets menus pause the music too.
constexpr uint32_t LevelPauseMusicInMenus = 0x1000;

// A view height never set: the largest single-precision float.
constexpr double UnsetViewZ = FLT_MAX;

// The console or a pausing menu stops a game only this machine plays: in a
// network game or while a demo records or plays, time must go on.
bool TickerPauseCondition()
{
	if (netgame || gamestate == GS_TITLELEVEL || demoplayback || demorecording)
	{
		return false;
	}
	const bool menuPauses = menuactive != MENU_Off && menuactive != MENU_OnNoPause;
	const bool consoleOpen = ConsoleState == c_down || ConsoleState == c_falling;
	if (!menuPauses && !consoleOpen)
	{
		return false;
	}
	return players[consoleplayer].viewz != UnsetViewZ && wipegamestate == int(gamestate);
}

void PauseForMenus()
{
	const bool keepMusic = Level == nullptr || (Level->flags2 & LevelPauseMusicInMenus) == 0;
	S_PauseSound(keepMusic, false);
}

}

bool P_CheckTickerPaused()
{
	if (!TickerPauseCondition())
	{
		return false;
	}
	PauseForMenus();
	return true;
}
