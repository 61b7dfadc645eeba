#include "world/save_requests.h"

#include "console/game_state.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/player.h"
#include "world/world_state.h"

bool sendsave = false;

void G_SaveGame(const char* filename, const char* description)
{
	const char* refusal = nullptr;
	if (sendsave || gameaction == ga_savegame)
	{
		refusal = "TXT_SAVEPENDING";
	}
	else if (!usergame)
	{
		refusal = "TXT_NOTSAVEABLE";
	}
	else if (gamestate != GS_LEVEL)
	{
		refusal = "TXT_NOTINLEVEL";
	}
	else if (players[consoleplayer].health <= 0 && !multiplayer)
	{
		refusal = "TXT_SPPLAYERDEAD";
	}
	if (refusal != nullptr)
	{
		Printf("%s\n", LocalStrings.GetString(refusal));
		return;
	}
	savegamefile = filename;
	savedescription = description;
	sendsave = true;
}

void G_LoadGame(const char* name, bool hidecon)
{
	if (name == nullptr)
	{
		return;
	}
	savename = name;
	gameaction = hidecon ? ga_loadgamehidecon : ga_loadgame;
}
