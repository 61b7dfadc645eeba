// The level object's part of loading a map: the skill and start position
// it takes, the per-level rules and player records, the map set-up
// (P_SetupLevel), the hub snapshot and the travellers, and the scripts and
// events of entering the level. The game flow loads a level from here down:
// it calls the level's and the simulation's pieces, and nothing below calls
// back up into it.
#include <cstring>

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "game/flow/level_setup.h"
#include "hud/status_bar.h"
#include "level/behavior_container.h"
#include "level/events.h"
#include "level/gamedefs/game_info.h"
#include "level/level_exits.h"
#include "level/level_locals.h"
#include "level/level_object.h"
#include "level/mapinfo/skills.h"
#include "level/sky_setup.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/collision.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

constexpr uint32_t NewGameTeamplayOn = 0x40000;
constexpr uint32_t NewGameTeamplayOff = 0x80000;
constexpr uint32_t NewGameNoMonsters = 0x8000;
constexpr uint32_t NewGameWeaponRaised = 0x80;
constexpr int ChangeNoMonsters = 0x4;
constexpr int ChangeWeaponRaised = 0x40;
constexpr int DF2_KEEPFRAGS = 0x2000;

}

void FLevelLocals::DoLoadLevel(const FString& nextmapname, int position, bool autosave, bool newGame)
{
	MapName = nextmapname;
	if (NextSkill >= 0)
	{
		// Forced past the latch: the skill is the next level's.
		UCVarValue rep;
		rep.Int = NextSkill;
		skill->ForceSet(rep, ECVarType::Int);
		NextSkill = -1;
	}
	if (position == -1) position = laststartpos;
	else laststartpos = position;

	Init();

	if (StatusBar != nullptr) StatusBar->DetachAllMessages();
	if (flags2 & NewGameTeamplayOn) teamplay = true;
	if (flags2 & NewGameTeamplayOff) teamplay = false;

	skyflatnum = TexMan.GetTextureID(gameinfo.SkyFlatName.GetChars(), TexUse_Flat, TEXMAN_Overridable);
	InitSkyMap(this);

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		player_t& player = players[i];
		if (playeringame[i] && (deathmatch != 0 || player.playerstate == PST_DEAD)) player.playerstate = PST_ENTER;
		memset(player.frags, 0, sizeof(player.frags));
		if (!(dmflags2 & DF2_KEEPFRAGS) && (alwaysapplydmflags || deathmatch != 0)) player.fragcount = 0;
	}

	if (changeflags & ChangeNoMonsters) flags2 |= NewGameNoMonsters;
	else flags2 &= ~NewGameNoMonsters;
	if (changeflags & ChangeWeaponRaised) flags2 |= NewGameWeaponRaised;

	maptime = 0;
	if (newGame) staticEventManager.NewGame();

	P_SetupLevel(this, position, newGame);

	// After the map's set-up: a FraggleScript header in it may rename the
	// level.
	FString upper = MapName;
	upper.ToUpper();
	Printf(PRINT_HIGH | PRINT_NONOTIFY, "\n\x1c-%s\n\n\x1c+%s - %s\n\n", "----------------------------------------",
		upper.GetChars(), LevelName.GetChars());

	if (deathmatch != 0) bglobal.Init();
	starttime = gametic;

	UnSnapshotLevel(!savegamerestore);
	const int failnum = FinishTravel();

	if (!fromsnapshot)
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && players[i].mo != nullptr) P_PlayerStartStomp(players[i].mo, deathmatch == 0);
		}
	}

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i]) continue;
		player_t& player = players[i];
		AActor* camera = player.camera;
		bool someonesPawn = false;
		for (const player_t& other : players)
		{
			if (camera != nullptr && other.mo == camera) someonesPawn = true;
		}
		if (camera == nullptr || (camera->Flags & FlagDestroyed) || someonesPawn) player.camera = player.mo;
		if (savegamerestore) continue;
		localEventManager.PlayerEntered(i, finishstate == 0 ? fromsnapshot : false);
		if (fromsnapshot) Behaviors.StartTypedScripts(SCRIPT_Return, player.mo, true, 0, false);
	}

	if (fromsnapshot) Behaviors.StartTypedScripts(SCRIPT_Reopen, nullptr, false, 0, false);

	if (StatusBar != nullptr && consoleplayer >= 0 && consoleplayer < MAXPLAYERS)
		StatusBar->AttachToPlayer(&players[consoleplayer]);
	staticEventManager.WorldLoaded();
	localEventManager.WorldLoaded();
	DoDeferedScripts();

	if (autosave && !savegamerestore && disableautosave <= 0) CreateAutosaver(this);

	if (failnum > 0) I_Error("no start for player %d found.", failnum);
}
