// The game actions around leaving a level: the completed level's
// statistics screen and intermission, and the load of the next level when
// the intermission is done.
#include "game/flow/level_exit.h"

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "game/flow/intermission.h"
#include "game/flow/new_game.h"
#include "game/flow/title_sequence.h"
#include "level/hub_statistics.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "simulation/movement/bots/bots.h"
#include "ui/automap/automap.h"
#include "ui/intermission.h"
#include "utility/printf.h"
#include "world/world_state.h"

namespace
{

// The intermission statistics, handed to the statistics screen.
wbstartstruct_t wminfo;

}

void G_DoCompleted()
{
	gameaction = ga_nothing;
	if (gamestate == GS_DEMOSCREEN || gamestate == GS_FULLCONSOLE || gamestate == GS_STARTUP)
	{
		return;
	}
	if (gamestate == GS_TITLELEVEL)
	{
		G_DoLoadLevel(pendinglevel, startpos, false, false);
		viewactive = true;
		return;
	}
	if (automapactive)
	{
		AM_Stop();
	}

	FLevelLocals* level = Level;
	// A deathmatch's bots are named now, while they still play, so that they
	// rejoin on the next level.
	bglobal.End();
	const bool showStatistics = level->DoCompleted(pendinglevel, wminfo);
	GlobalSoundEngine->StopAllChannels();

	DObject* statusScreen = showStatistics ? WI_Start(&wminfo) : nullptr;
	const bool endOfGame = IsEndSequence(pendinglevel.GetChars());
	DObject* controller = level->CreateIntermission();
	level_info_t* nextInfo = showStatistics && !endOfGame ? FindLevelInfo(pendinglevel.GetChars(), false) : nullptr;
	RunIntermission(level->info, nextInfo, controller, statusScreen, [endOfGame](bool) {
		if (endOfGame)
		{
			D_StartTitle();
		}
		else if (Level != nullptr)
		{
			Level->WorldDone();
		}
	});
}

void G_DoWorldDone()
{
	gamestate = GS_LEVEL;
	FLevelLocals* level = Level;
	if (pendinglevel.IsEmpty())
	{
		Printf("No next map specified.\n");
		pendinglevel = level->MapName;
	}
	// Deathmatch bots leave and rejoin one by one; the others travel with
	// their bodies.
	if (deathmatch != 0) bglobal.RemoveAllBots(level, false);
	else bglobal.StartTravel();
	level->StartTravel();
	G_DoLoadLevel(pendinglevel, startpos, true, false);
	gameaction = ga_nothing;
	viewactive = true;
}
