#pragma once
// Sets a player's own user-info copies directly, past the rules that the
// network's user-info changes go through (random teams in team play, skin
// names), so that tests can put any value a peer or savegame could hold.

#include "console/cvars.h"
#include "world/player.h"

namespace testsupport
{

inline FBaseCVar* PlayerSetting(player_t& player, const char* key)
{
	if (player.userinfo.Find(FName(key)) == nullptr)
	{
		int slot = 0;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (&players[i] == &player)
			{
				slot = i;
			}
		}
		player.userinfo.Reset(slot);
	}
	return player.userinfo.Find(FName(key));
}

inline void SetPlayerInt(player_t& player, const char* key, int value)
{
	UCVarValue rep;
	rep.Int = value;
	PlayerSetting(player, key)->ForceSet(rep, ECVarType::Int, true);
}

inline void SetPlayerText(player_t& player, const char* key, const char* value)
{
	UCVarValue rep;
	rep.String = value;
	PlayerSetting(player, key)->ForceSet(rep, ECVarType::String, true);
}

inline void SetPlayerTeam(player_t& player, int team) { SetPlayerInt(player, "team", team); }
inline void SetPlayerSkin(player_t& player, int skin) { SetPlayerInt(player, "skin", skin); }
inline void SetPlayerName(player_t& player, const char* name) { SetPlayerText(player, "name", name); }

}
