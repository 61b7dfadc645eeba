// The console's cheats: numbered cheats, inventory changes, morphing and
// warping travel as net commands so every node applies them in the same tic;
// the level warps of the cheat words start a new game on this node only.

#include <cstdlib>
#include <cstring>

#include "common/audio/music/music.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "game/cheats/cheat_permission.h"
#include "game/cheats/cheats.h"
#include "game/flow/game_ticker.h"
#include "game/flow/new_game.h"
#include "level/gamedefs/game_info.h"
#include "level/interpolation_path.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/map_data.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/world_state.h"

// Demo playback follows the recorded player with the chase camera.
CVAR(Bool, chasedemo, false, 0)

namespace
{

void SendCheat(int cheat)
{
	if (CheckCheatmode())
	{
		return;
	}
	Net_WriteInt8(NETCMD_GENERICCHEAT);
	Net_WriteInt8(uint8_t(cheat));
}

// "give", "take": the item and an amount, 0 when none was typed.
void SendInventoryChange(FCommandLine& argv, uint8_t code)
{
	if (CheckCheatmode() || argv.argc() < 2)
	{
		return;
	}
	Net_WriteInt8(code);
	Net_WriteString(argv[1]);
	Net_WriteInt32(argv.argc() > 2 ? atoi(argv[2]) : 0);
}

bool MapsNamedMAPxx()
{
	return (gameinfo.flags & 1) != 0;
}

// The map of a two-digit cheat word: MAPxy, or episode x map y.
FString TwoDigitMapName(const char* digits)
{
	const int first = digits[0] - '0';
	const int second = digits[1] - '0';
	return MapsNamedMAPxx() ? CalcMapName(1, first * 10 + second) : CalcMapName(first, second);
}

void WarpToNewGame(const FString& map)
{
	Printf("%s\n", LocalStrings.GetString("STSTR_CLEV"));
	G_DeferedInitNew(map.GetChars(), -1);
}

}

CCMD(god) { SendCheat(CHT_GOD); }
CCMD(god2) { SendCheat(CHT_GOD2); }
CCMD(iddqd) { SendCheat(CHT_GODWITHHEALTH); }
CCMD(buddha) { SendCheat(CHT_BUDDHA); }
CCMD(buddha2) { SendCheat(CHT_BUDDHA2); }
CCMD(notarget) { SendCheat(CHT_NOTARGET); }
CCMD(fly) { SendCheat(CHT_FLY); }
CCMD(noclip) { SendCheat(CHT_NOCLIP); }
CCMD(noclip2) { SendCheat(CHT_NOCLIP2); }
CCMD(powerup) { SendCheat(CHT_WEAPONLEVEL2); }
CCMD(anubis) { SendCheat(CHT_ANUBIS); }
CCMD(resurrect) { SendCheat(CHT_RESURRECT); }
CCMD(thaw) { SendCheat(CHT_THAW); }

CCMD(morphme)
{
	if (CheckCheatmode())
	{
		return;
	}
	if (argv.argc() == 1)
	{
		Net_WriteInt8(NETCMD_GENERICCHEAT);
		Net_WriteInt8(CHT_MORPH);
		return;
	}
	Net_WriteInt8(NETCMD_MORPH);
	Net_WriteString(argv[1]);
}

CCMD(chase)
{
	if (demoplayback)
	{
		chasedemo = !*chasedemo;
		for (player_t& player : players)
		{
			if (*chasedemo)
			{
				player.cheats |= CF_CHASECAM;
			}
			else
			{
				player.cheats &= ~CF_CHASECAM;
			}
		}
		R_ResetViewInterpolation();
		return;
	}
	if (gamestate != GS_LEVEL)
	{
		return;
	}
	// The server may allow the chase camera without allowing cheats.
	if (!*sv_chasecam && CheckCheatmode())
	{
		return;
	}
	Net_WriteInt8(NETCMD_GENERICCHEAT);
	Net_WriteInt8(CHT_CHASECAM);
}

CCMD(give)
{
	SendInventoryChange(argv, NETCMD_GIVECHEAT);
}

CCMD(take)
{
	SendInventoryChange(argv, NETCMD_TAKECHEAT);
}

CCMD(setinv)
{
	if (CheckCheatmode() || argv.argc() < 2)
	{
		return;
	}
	Net_WriteInt8(NETCMD_SETINV);
	Net_WriteString(argv[1]);
	Net_WriteInt32(argv.argc() > 2 ? atoi(argv[2]) : 0);
	Net_WriteInt8(argv.argc() > 3 && atoi(argv[3]) != 0 ? 1 : 0);
}

CCMD(warp)
{
	if (gamestate != GS_LEVEL)
	{
		Printf("You can only warp inside a level.\n");
		return;
	}
	if (argv.argc() < 3 || argv.argc() > 4)
	{
		Printf("Usage: warp <x> <y> [z]\n");
		return;
	}
	if (CheckCheatmode())
	{
		return;
	}
	Net_WriteInt8(NETCMD_WARP);
	Net_WriteInt16(int16_t(atoi(argv[1])));
	Net_WriteInt16(int16_t(atoi(argv[2])));
	// The lowest value stands for "keep to the floor".
	Net_WriteInt16(argv.argc() == 4 ? int16_t(atoi(argv[3])) : INT16_MIN);
}

CCMD(idclev)
{
	if (netgame || argv.argc() < 2 || strlen(argv[1]) != 2)
	{
		return;
	}
	const FString map = TwoDigitMapName(argv[1]);
	if (P_CheckMapData(map.GetChars()))
	{
		WarpToNewGame(map);
	}
}

CCMD(hxvisit)
{
	if (netgame || argv.argc() < 2 || strlen(argv[1]) != 2)
	{
		return;
	}
	FString map = FStringf("&wt@%c%c", argv[1][0], argv[1][1]);
	if (CheckWarpTransMap(map, false) && P_CheckMapData(map.GetChars()))
	{
		WarpToNewGame(map);
		return;
	}
	Printf("No such map found\n");
}

CCMD(idmus)
{
	if (!MusicEnabled())
	{
		Printf("Music is disabled\n");
		return;
	}
	if (argv.argc() < 2)
	{
		return;
	}
	FString map;
	if (MapsNamedMAPxx())
	{
		const int number = atoi(argv[1]);
		if (number > 99)
		{
			Printf("%s\n", LocalStrings.GetString("STSTR_NOMUS"));
			return;
		}
		map = CalcMapName(1, number);
	}
	else if (strlen(argv[1]) >= 2)
	{
		map = TwoDigitMapName(argv[1]);
	}
	else
	{
		Printf("%s\n", LocalStrings.GetString("STSTR_NOMUS"));
		return;
	}
	level_info_t* info = FindLevelInfo(map.GetChars(), false);
	if (info == nullptr)
	{
		Printf("%s\n", LocalStrings.GetString("STSTR_NOMUS"));
		return;
	}
	if (info->Music.IsEmpty())
	{
		return;
	}
	S_ChangeMusic(info->Music.GetChars(), info->musicorder, true, false);
	Printf("%s\n", LocalStrings.GetString("STSTR_MUS"));
}
