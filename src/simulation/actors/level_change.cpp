// Leaving a level: the change toward another map or an end sequence, with
// its unloading scripts and events, and the completion that fills the
// intermission's statistics, finishes the players and keeps or drops the
// hub's state. The game flow runs the actions around them (the intermission
// and the next load, game/flow/level_exit.cpp).
#include <cstring>

#include "console/cvars.h"
#include "level/events.h"
#include "level/gamedefs/game_info.h"
#include "level/hub_statistics.h"
#include "level/level_exits.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "level/script_starts.h"
#include "level/statistics.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/player_starts.h"
#include "simulation/actors/player_thinking.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_hooks.h"
#include "world/world_state.h"

namespace
{

enum : uint32_t
{
	LevelNoIntermission = 0x1,
	LevelAllowRespawn = 0x20000,
	LevelResetInventory = 0x4000000,
	LevelResetHealth = 0x8000000,
	LevelForgetState = 0x80000000,
	// compatflags2: every exit in one tic counts, as in the original games.
	CompatMultiExit = 0x10,
	// dmflags: deathmatch stays on the same map.
	DeathmatchSameLevel = 0x40,
	// dmflags3: every map starts with the starting inventory and health.
	PistolStart = 0x80,
};

FString EndSequenceName(FName sequence)
{
	return FStringf("%s%04x", EndSequencePrefix, unsigned(sequence.GetIndex()));
}

bool IsHub(const cluster_info_t* cluster)
{
	return cluster != nullptr && (cluster->flags & CLUSTER_HUB);
}

FTextureID TitlePatch(const level_info_t* info)
{
	if (info == nullptr || info->TitlePatch.IsEmpty())
	{
		return FTextureID();
	}
	return TexMan.CheckForTexture(info->TitlePatch.GetChars(), ETextureType::MiscPatch, TEXMAN_TryAny);
}

void UncrouchPlayer(player_t* player)
{
	if (player->crouchfactor != 1)
	{
		player->crouching = 0;
		player->crouchdir = 0;
		player->crouchoffset = 0;
		player->crouchviewdelta = 0;
		player->crouchfactor = 1;
		player->viewheight = player->mo != nullptr ? ActorScriptDouble(player->mo, NAME_ViewHeight, 41) : 0;
	}
}

}

void FLevelLocals::ChangeLevel(const char* levelName, int position, int inflags, int nextSkill)
{
	if (unloadingscripts)
	{
		Printf("\x1cGUnloading scripts cannot exit the level again.\n");
		return;
	}
	if (gameaction == ga_completed && !(i_compatflags2 & CompatMultiExit))
	{
		return;
	}
	// Under the intermission of a completed level its destination is
	// chosen: an exit typed or scripted then would leave the level twice.
	if (completed)
	{
		return;
	}

	FString nextLevel;
	level_info_t* nextInfo = nullptr;
	if (levelName == nullptr || levelName[0] == '\0')
	{
		// No destination: the end of the game.
		nextLevel = IsEndSequence(NextMap.GetChars()) ? NextMap : EndSequenceName(gameinfo.defaultendsequence);
	}
	else if (IsEndSequence(levelName))
	{
		nextLevel = levelName;
	}
	else
	{
		nextLevel = levelName;
		CheckWarpTransMap(nextLevel, true);
		nextInfo = FindLevelInfo(nextLevel.GetChars(), false);
		if (nextInfo != nullptr)
		{
			if (level_info_t* redirect = nextInfo->CheckLevelRedirect())
			{
				nextInfo = redirect;
			}
			nextLevel = nextInfo->MapName;
		}
	}

	if (nextSkill != -1)
	{
		// Unsigned, so that a negative skill is refused too.
		NextSkill = unsigned(nextSkill) < SkillList.Size() ? nextSkill : -1;
	}
	if (inflags & LCF_NOINTERMISSION)
	{
		flags |= LevelNoIntermission;
	}

	cluster_info_t* thisCluster = FindClusterInfo(cluster);
	cluster_info_t* nextCluster = nextInfo != nullptr ? FindClusterInfo(nextInfo->cluster) : nullptr;
	startpos = position;
	SetMusicVolume(1.f);

	if (nextInfo != nullptr && (thisCluster != nextCluster || !IsHub(thisCluster)))
	{
		const bool pistolStart = (dmflags3 & PistolStart) != 0;
		if (pistolStart || (nextInfo->flags2 & LevelResetInventory))
		{
			inflags |= LCF_RESETINVENTORY;
		}
		if (pistolStart || (nextInfo->flags2 & LevelResetHealth))
		{
			inflags |= LCF_RESETHEALTH;
		}
	}
	levelchangeflags = inflags;

	unloadingscripts = true;
	// 13: the unloading scripts.
	Behaviors.StartTypedScripts(13, nullptr, false, 0, true);
	localEventManager.WorldUnloaded(nextLevel);
	staticEventManager.WorldUnloaded(nextLevel);
	unloadingscripts = false;
	STAT_ChangeLevel(nextLevel.GetChars(), this);

	if (IsHub(thisCluster) && WorldHooks.ShowHubTravel != nullptr)
	{
		WorldHooks.ShowHubTravel(!ShouldDoIntermission(nextCluster, thisCluster));
	}

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		player_t* player = &players[i];
		UncrouchPlayer(player);
		const bool mayRespawn = multiplayer || (flags2 & LevelAllowRespawn) || *sv_singleplayerrespawn ||
			G_SkillProperty(SKILLP_PlayerRespawn) != 0;
		if (mayRespawn && deathmatch == 0 && player->playerstate == PST_DEAD)
		{
			// The dead travel with a new pawn from a start of this level.
			player->cls = nullptr;
			player->playerstate = PST_REBORN;
			if (player->mo != nullptr && player->mo->special1 > 2)
			{
				player->mo->special1 = 0;
			}
			DoReborn(i, true);
		}
	}

	gameaction = ga_completed;
	pendinglevel = nextLevel;
}

void FLevelLocals::ExitLevel(int position, bool keepFacing)
{
	flags3 |= LEVEL3_EXITNORMALUSED;
	ChangeLevel(NextMap.GetChars(), position, keepFacing ? LCF_KEEPFACING : 0, -1);
}

void FLevelLocals::SecretExitLevel(int position)
{
	flags3 |= LEVEL3_EXITSECRETUSED;
	ChangeLevel(GetSecretExitMap().GetChars(), position, 0, -1);
}

bool FLevelLocals::DoCompleted(FString& nextLevel, wbstartstruct_t& statistics)
{
	completed = true;
	if (info != nullptr && !(flags & LEVEL_CHANGEMAPCHEAT))
	{
		info->flags |= LEVEL_VISITED;
	}

	uint32_t langTable[2] = {};
	statistics.finished_ep = cluster - 1;
	statistics.LName0 = TitlePatch(info);
	statistics.thisname = info != nullptr ? info->LookupLevelName(&langTable[0]) : LevelName;
	statistics.thisauthor =
		statistics.LName0.isValid() && (info != nullptr && (info->flags3 & LEVEL3_HIDEAUTHORNAME)) ? FString()
																								   : AuthorName;
	statistics.current = MapName;

	if (deathmatch != 0 && (dmflags & DeathmatchSameLevel) && !(flags & LEVEL_CHANGEMAPCHEAT))
	{
		statistics.next = MapName;
		statistics.LName1 = statistics.LName0;
		statistics.nextname = statistics.thisname;
		statistics.nextauthor = statistics.thisauthor;
	}
	else
	{
		level_info_t* nextInfo = IsEndSequence(nextLevel.GetChars()) ? nullptr : FindLevelInfo(nextLevel.GetChars(), false);
		if (nextInfo == nullptr)
		{
			statistics.next = "";
			statistics.LName1.SetInvalid();
			statistics.nextname = "";
			statistics.nextauthor = "";
		}
		else
		{
			statistics.next = nextInfo->MapName;
			statistics.LName1 = TitlePatch(nextInfo);
			statistics.nextname = nextInfo->LookupLevelName(&langTable[1]);
			statistics.nextauthor =
				statistics.LName1.isValid() && (nextInfo->flags3 & LEVEL3_HIDEAUTHORNAME) ? FString() : nextInfo->AuthorName;
		}
	}

	CheckWarpTransMap(statistics.next, true);
	// An end sequence has no next level for the statistics; the ending
	// itself stays the destination, or the exit would load this map again.
	if (!IsEndSequence(nextLevel.GetChars()) || statistics.next.IsNotEmpty())
	{
		nextLevel = statistics.next;
	}
	level_info_t* nextRecord = FindLevelInfo(statistics.next.GetChars(), true);
	statistics.next_ep = (nextRecord != nullptr ? nextRecord->cluster : 0) - 1;

	statistics.totalkills = killed_monsters;
	statistics.maxkills = total_monsters;
	statistics.maxitems = total_items;
	statistics.maxsecret = total_secrets;
	statistics.maxfrags = 0;
	statistics.partime = partime * 35;
	statistics.sucktime = sucktime;
	statistics.pnum = consoleplayer;
	statistics.totaltime = totaltime;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		const player_t& player = players[i];
		wbplayerstruct_t& record = statistics.plyr[i];
		record.skills = player.killcount;
		record.sitems = player.itemcount;
		record.ssecret = player.secretcount;
		record.stime = time;
		memcpy(record.frags, player.frags, sizeof(record.frags));
		record.fragcount = player.fragcount;
	}

	cluster_info_t* thisCluster = FindClusterInfo(cluster);
	cluster_info_t* nextCluster = FindClusterInfo(statistics.next_ep + 1);
	int mode;
	if (thisCluster != nullptr && thisCluster == nextCluster && deathmatch == 0 && IsHub(thisCluster))
	{
		mode = 0;
	}
	else
	{
		mode = IsHub(nextCluster) ? 1 : 2;
	}

	G_LeavingHub(this, mode, thisCluster, &statistics);

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i])
		{
			G_PlayerFinishLevel(i, EFinishLevelType(mode), levelchangeflags);
		}
	}

	if (mode == 0)
	{
		if (info != nullptr && (flags2 & LevelForgetState))
		{
			info->Snapshot.Clean();
		}
		else
		{
			SnapshotLevel();
		}
	}
	else
	{
		G_ClearSnapshots();
		// A new hub starts with cleared world variables.
		P_ClearACSVars(false);
		time = 0;
		maptime = 0;
		spawnindex = 0;
	}
	finishstate = mode;
	return ShouldDoIntermission(nextCluster, thisCluster);
}
