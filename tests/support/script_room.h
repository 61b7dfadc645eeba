#pragma once
// A square room that engine scripts play in, and player 0 taking part in
// it. While a ScriptRoom lives, the level and the script machine's level are
// the room's and the machine runs; at its end the room's thinkers go and the
// earlier levels come back, with the touching lists' side tables emptied. A PlayerInGame puts player 0 in the game and, at
// its end, takes it out with everything a test gave it dropped.

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "world/player.h"
#include "world/world_state.h"

namespace testsupport
{

class ScriptRoom
{
public:
	explicit ScriptRoom(double low = 0, double high = 256)
	{
		builder.AddSector(0, 128);
		builder.Box(low, low, high, high, 0);
		builder.Finish();
		savedLevel = Level;
		savedVMLevel = currentVMLevel;
		Level = currentVMLevel = &builder.level;
		PClass::bVMOperational = true;
	}

	~ScriptRoom()
	{
		builder.level.Thinkers.DestroyAllThinkers(false);
		P_ClearTouchingSideTables();
		Level = savedLevel;
		currentVMLevel = savedVMLevel;
	}

	ScriptRoom(const ScriptRoom&) = delete;
	ScriptRoom& operator=(const ScriptRoom&) = delete;

	FLevelLocals& level() { return builder.level; }

	LevelBuilder builder;

private:
	FLevelLocals* savedLevel = nullptr;
	FLevelLocals* savedVMLevel = nullptr;
};

class PlayerInGame
{
public:
	PlayerInGame() : savedInGame(playeringame[0]) { playeringame[0] = true; }

	~PlayerInGame()
	{
		player_t& player = players[0];
		player.DestroyPSprites();
		player.mo = nullptr;
		player.camera = nullptr;
		player.attacker = nullptr;
		player.ReadyWeapon = nullptr;
		player.PendingWeapon = nullptr;
		player.cmd = ticcmd_t{};
		player.playerstate = PST_LIVE;
		player.health = 0;
		player.WeaponState = 0;
		player.extralight = 0;
		player.bob = 0;
		playeringame[0] = savedInGame;
	}

	PlayerInGame(const PlayerInGame&) = delete;
	PlayerInGame& operator=(const PlayerInGame&) = delete;

	player_t& operator*() const { return players[0]; }
	player_t* operator->() const { return &players[0]; }

private:
	bool savedInGame;
};

}
