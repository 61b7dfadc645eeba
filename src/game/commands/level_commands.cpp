// The console's level changes: the map and skill of a running game (sent to
// every node), the single-player next-map shortcuts, and the sky settings of
// the current level.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "game/flow/new_game.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "level/mapload/map_data.h"
#include "level/sky_setup.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// A level's next map names an end sequence instead of a map.
bool IsEndSequence(const FString& next)
{
	return next.Left(6).CompareNoCase("enDSeQ") == 0;
}

const char* UsableNextMap(const FString& next)
{
	return next.IsNotEmpty() && !IsEndSequence(next) ? next.GetChars() : nullptr;
}

// Map and skill changes need a game the user runs; in a network game only
// the players who control the settings may change them.
bool MayChangeGame(const char* notInGame, const char* notController)
{
	if (players[consoleplayer].mo == nullptr || !usergame)
	{
		Printf("%s", notInGame);
		return false;
	}
	if (netgame && !players[consoleplayer].settings_controller)
	{
		Printf("%s", notController);
		return false;
	}
	return true;
}

// The map a "changemap" word stands for: "*" the current map, "+" and "+$"
// the level's next and secret next maps; anything else as typed.
FString ChangemapTarget(const char* word)
{
	if (Level != nullptr)
	{
		if (strcmp(word, "*") == 0)
		{
			return Level->MapName;
		}
		if (strcmp(word, "+") == 0)
		{
			if (const char* next = UsableNextMap(Level->NextMap))
			{
				return next;
			}
		}
		if (strcmp(word, "+$") == 0)
		{
			if (const char* next = UsableNextMap(Level->NextSecretMap))
			{
				return next;
			}
		}
	}
	return word;
}

void StartNextMap(FCommandLine& argv, bool secret)
{
	if (netgame)
	{
		Printf("Use \x1c+changemap\x1c- instead. \x1c+%s\x1c- is for single-player only.\n",
			secret ? "Nextsecret" : "Nextmap");
		return;
	}
	const char* next = Level != nullptr ? UsableNextMap(secret ? Level->NextSecretMap : Level->NextMap) : nullptr;
	if (next == nullptr)
	{
		Printf(secret ? "no next secret map!\n" : "no next map!\n");
		return;
	}
	G_DeferedInitNew(next, -1);
}

}

CCMD(changemap)
{
	if (!MayChangeGame("Use the map command when not in a game.\n", "Only setting controllers can change the map.\n"))
	{
		return;
	}
	if (argv.argc() < 2)
	{
		Printf("Usage: changemap <map name> [position]\n");
		return;
	}
	try
	{
		const FString map = ChangemapTarget(argv[1]);
		if (!P_CheckMapData(map.GetChars()))
		{
			Printf("No map %s\n", map.GetChars());
			return;
		}
		if (argv.argc() > 2)
		{
			Net_WriteInt8(NETCMD_CHANGEMAP);
			Net_WriteInt8(uint8_t(atoi(argv[2])));
		}
		else
		{
			Net_WriteInt8(NETCMD_CHANGEMAPSTART);
		}
		Net_WriteString(map.GetChars());
	}
	catch (const CRecoverableError& error)
	{
		Printf("%s", error.GetMessage());
	}
}

CCMD(changeskill)
{
	if (!MayChangeGame("Cannot change skills while not in a game.\n", "Only setting controllers can change the skill.\n"))
	{
		return;
	}
	if (argv.argc() != 2)
	{
		Printf("Usage: changeskill <skill>\n");
		return;
	}
	const int skill = atoi(argv[1]);
	if (unsigned(skill) >= SkillList.Size())
	{
		Printf("Skill %d is out of range.\n", skill);
		return;
	}
	Net_WriteInt8(NETCMD_CHANGESKILL);
	Net_WriteInt32(skill);
	Printf("Skill %d will take effect on the next map.\n", skill);
}

CCMD(nextmap)
{
	StartNextMap(argv, false);
}

CCMD(nextsecret)
{
	StartNextMap(argv, true);
}

CCMD(changesky)
{
	if (netgame || argv.argc() < 2 || Level == nullptr)
	{
		return;
	}
	const char* name = argv[1];
	if (name[0] != '\0')
	{
		const FTextureID sky = TexMan.GetTextureID(name, ETextureType::Wall, TEXMAN_Overridable | TEXMAN_ReturnFirst);
		if (sky.Exists())
		{
			Level->skytexture1 = sky;
		}
		else
		{
			Printf("changesky: Texture '%s' not found\n", name);
		}
	}
	InitSkyMap(Level);
}

CCMD(skyfog)
{
	if (argv.argc() < 2 || Level == nullptr)
	{
		return;
	}
	// Base 0: "0x10" is hexadecimal, "010" octal.
	Level->skyfog = std::max(0, int(strtol(argv[1], nullptr, 0)));
}
