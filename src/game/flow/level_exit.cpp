#include "game/flow/level_exit.h"
#include "simulation/movement/bots/bots.h"

#include <cstring>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "game/display/display.h"
#include "level/events.h"
#include "game/flow/intermission.h"
#include "game/flow/game_ticker.h"
#include "game/flow/hub_statistics.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "world/world_state.h"
#include "game/flow/statistics.h"
#include "game/flow/title_sequence.h"
#include "game/display/wipes.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "level/mapload/map_data.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "objects/thinker.h"
#include "world/actor.h"
#include "simulation/actors/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/player_starts.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "textures/textures.h"
#include "ui/automap/automap.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "ui/intermission.h"
#include "utility/name.h"
#include "utility/printf.h"

EXTERN_CVAR(Int, deathmatch)
EXTERN_CVAR(Int, dmflags)
EXTERN_CVAR(Int, dmflags3)
EXTERN_CVAR(Bool, sv_singleplayerrespawn)

EXTERN_CVAR(Int, sv_alwaystally)

FString pendinglevel;
bool unloadingscripts = false;
int levelchangeflags = 0;

namespace
{

// The intermission statistics, handed to the statistics screen.
wbstartstruct_t wminfo;

// Thinker lists a level change moves actors between.
enum : int
{
	StatTravelling = StatnumTravel,
	StatPlayer = 33,
	StatInventory = 37,
};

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
	// forcedbcompatflags: a travelling pawn gets its class's speed back.
	ResetPlayerSpeed = 0x2,
	// Actor flags2: knocked back by a blast.
	ActorBlasted = 0x8,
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

void CallTravelled(AActor* actor, FActorHook& hook)
{
	hook.Call(actor, nullptr, 0, nullptr, 0);
}

}

bool IsEndSequence(const char* levelName)
{
	return levelName != nullptr && strncmp(levelName, EndSequencePrefix, 6) == 0;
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

	if (IsHub(thisCluster))
	{
		if (!ShouldDoIntermission(nextCluster, thisCluster))
		{
			NoWipe = 35;
		}
		IconName = "TELEICON";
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

FString FLevelLocals::GetSecretExitMap()
{
	if (NextSecretMap.IsNotEmpty() &&
		(IsEndSequence(NextSecretMap.GetChars()) || P_CheckMapData(NextSecretMap.GetChars())))
	{
		return NextSecretMap;
	}
	return NextMap;
}

bool FLevelLocals::ShouldDoIntermission(cluster_info_t* nextCluster, cluster_info_t* thisCluster)
{
	if (sv_alwaystally == 2 || deathmatch != 0)
	{
		return true;
	}
	if (sv_alwaystally == 0 && (flags & LevelNoIntermission))
	{
		return false;
	}
	return !(nextCluster == thisCluster && IsHub(thisCluster) && !(thisCluster->flags & CLUSTER_ALLOWINTERMISSION));
}

void G_ExitLevel(FLevelLocals* level, int position, bool keepFacing)
{
	if (level != nullptr)
	{
		level->ExitLevel(position, keepFacing);
	}
}

void G_SecretExitLevel(FLevelLocals* level, int position)
{
	if (level != nullptr)
	{
		level->SecretExitLevel(position);
	}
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

bool FLevelLocals::DoCompleted(FString& nextLevel, wbstartstruct_t& statistics)
{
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
	nextLevel = statistics.next;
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

DObject* FLevelLocals::CreateIntermission()
{
	if (flags & LEVEL_CHANGEMAPCHEAT)
	{
		return nullptr;
	}
	cluster_info_t* thisCluster = FindClusterInfo(cluster);
	const bool secretExit = (flags3 & LEVEL3_EXITSECRETUSED) != 0;
	FExitTextEntry* exitText = nullptr;
	auto finaleFromEntry = [](const FExitTextEntry* entry, bool ending, FName sequence) -> DObject* {
		if (!(entry->mDefined & FExitTextEntry::DEF_TEXT))
		{
			return nullptr;
		}
		const bool ownMusic = (entry->mDefined & FExitTextEntry::DEF_MUSIC) != 0;
		const bool ownBackdrop = (entry->mDefined & FExitTextEntry::DEF_BACKDROP) != 0;
		return F_StartFinale(ownMusic ? entry->mMusic.GetChars() : gameinfo.finaleMusic.GetChars(),
			ownMusic ? entry->mOrder : gameinfo.finaleOrder, -1, 0,
			ownBackdrop ? entry->mBackdrop.GetChars() : gameinfo.finaleFlat.GetChars(), entry->mText.GetChars(), false,
			(entry->mDefined & FExitTextEntry::DEF_PIC) != 0, (entry->mDefined & FExitTextEntry::DEF_LOOKUP) != 0,
			ending, sequence);
	};

	if (IsEndSequence(pendinglevel.GetChars()))
	{
		FName sequence = FName(ENamedName(strtoll(pendinglevel.GetChars() + 6, nullptr, 16)));
		if (sequence == FName("Inter_Strife"))
		{
			AActor* pawn = players[0].mo;
			const bool good = pawn != nullptr &&
				(pawn->FindInventory(FName("QuestItem25")) != nullptr || pawn->FindInventory(FName("QuestItem28")) != nullptr);
			sequence = FName(good ? "Inter_Strife_Good" : "Inter_Strife_Sad");
		}
		if (info != nullptr)
		{
			exitText = info->ExitTexts.CheckKey(FName(secretExit ? "Secret" : "Normal"));
		}
		if (exitText != nullptr)
		{
			return finaleFromEntry(exitText, true, sequence);
		}
		if (thisCluster == nullptr || (flags2 & LEVEL2_NOCLUSTERTEXT))
		{
			return nullptr;
		}
		return F_StartFinale(thisCluster->MessageMusic.GetChars(), thisCluster->musicorder, thisCluster->cdtrack,
			thisCluster->CdId, thisCluster->FinaleFlat.GetChars(), thisCluster->ExitText.GetChars(),
			(thisCluster->flags & CLUSTER_EXITTEXTINLUMP) != 0, (thisCluster->flags & CLUSTER_FINALEPIC) != 0,
			(thisCluster->flags & CLUSTER_LOOKUPEXITTEXT) != 0, true, sequence);
	}

	if (deathmatch != 0)
	{
		return nullptr;
	}
	level_info_t* nextInfo = FindLevelInfo(pendinglevel.GetChars(), false);
	if (info != nullptr)
	{
		if (secretExit)
		{
			exitText = info->ExitTexts.CheckKey(FName("Secret"));
		}
		else if (flags3 & LEVEL3_EXITNORMALUSED)
		{
			exitText = info->ExitTexts.CheckKey(FName("Normal"));
		}
		if (exitText == nullptr && nextInfo != nullptr)
		{
			exitText = info->ExitTexts.CheckKey(FName(nextInfo->MapName.GetChars()));
		}
	}
	if (exitText != nullptr)
	{
		return finaleFromEntry(exitText, false, NAME_None);
	}
	if (nextInfo == nullptr)
	{
		return nullptr;
	}
	cluster_info_t* nextCluster = FindClusterInfo(nextInfo->cluster);
	if (nextCluster == thisCluster || (flags2 & LEVEL2_NOCLUSTERTEXT))
	{
		return nullptr;
	}
	if (nextCluster != nullptr && nextCluster->EnterText.IsNotEmpty())
	{
		return F_StartFinale(nextCluster->MessageMusic.GetChars(), nextCluster->musicorder, nextCluster->cdtrack,
			nextCluster->CdId, nextCluster->FinaleFlat.GetChars(), nextCluster->EnterText.GetChars(),
			(nextCluster->flags & CLUSTER_ENTERTEXTINLUMP) != 0, (nextCluster->flags & CLUSTER_FINALEPIC) != 0,
			(nextCluster->flags & CLUSTER_LOOKUPENTERTEXT) != 0, false, NAME_None);
	}
	if (thisCluster != nullptr && thisCluster->ExitText.IsNotEmpty())
	{
		return F_StartFinale(thisCluster->MessageMusic.GetChars(), thisCluster->musicorder, thisCluster->cdtrack,
			thisCluster->CdId, thisCluster->FinaleFlat.GetChars(), thisCluster->ExitText.GetChars(),
			(thisCluster->flags & CLUSTER_EXITTEXTINLUMP) != 0, (thisCluster->flags & CLUSTER_FINALEPIC) != 0,
			(thisCluster->flags & CLUSTER_LOOKUPEXITTEXT) != 0, false, NAME_None);
	}
	return nullptr;
}

void FLevelLocals::WorldDone()
{
	gameaction = ga_worlddone;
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

void FLevelLocals::StartTravel()
{
	if (deathmatch != 0)
	{
		return;
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		player_t& player = players[i];
		player.camera = nullptr;
		AActor* pawn = player.mo;
		if (pawn == nullptr || player.health <= 0)
		{
			continue;
		}
		// The pawn leaves the map but keeps its thing id for the next one.
		pawn->UnlinkFromWorld(nullptr);
		const int tid = pawn->tid;
		pawn->RemoveFromHash();
		pawn->tid = tid;
		pawn->ChangeStatNum(StatTravelling);
		pawn->DeleteAttachedLights();
		for (AActor* item = pawn->Inv; item != nullptr; item = item->Inv)
		{
			item->ChangeStatNum(StatTravelling);
			item->UnlinkFromWorld(nullptr);
			item->DeleteAttachedLights();
		}
	}
}

int FLevelLocals::FinishTravel()
{
	static FActorHook inventoryTravelled("Travelled", "Inventory");
	static FActorHook pawnTravelled("Travelled", "PlayerPawn");
	int failNumber = 0;

	TArray<AActor*> travellers;
	PClass* pawnClass = PClass::FindClass("PlayerPawn");
	FThinkerList& travelling = Thinkers.NormalLists[StatTravelling];
	for (DThinker* thinker = travelling.GetHead(); thinker != nullptr && thinker != travelling.RingHead;
		 thinker = thinker->ListNext)
	{
		AActor* actor = dynamic_cast<AActor*>(thinker);
		if (actor != nullptr && actor->player != nullptr && pawnClass != nullptr && actor->IsKindOf(pawnClass))
		{
			travellers.Push(actor);
		}
	}

	for (AActor* pawn : travellers)
	{
		player_t* player = pawn->player;
		const int slot = int(player - players);
		pawn->ChangeStatNum(StatPlayer);
		AActor* oldPawn = player->mo != pawn ? player->mo : nullptr;
		FPlayerStart* start = PickPlayerStart(slot, 0);
		if (start == nullptr)
		{
			if (oldPawn != nullptr)
			{
				Printf("\x1cGNo player %d start to travel to!\n", slot + 1);
				pawn->SetOrigin(oldPawn->pos.X, oldPawn->pos.Y, oldPawn->pos.Z, false);
			}
			else if (failNumber == 0)
			{
				failNumber = slot + 1;
			}
		}
		// A pawn spawned at the start only to read the spot's surroundings.
		AActor* placeholder = start != nullptr ? RebirthCalls.SpawnPlayer(this, start, slot, 1) : nullptr;
		if (placeholder != nullptr)
		{
			if (!(levelchangeflags & LCF_KEEPFACING))
			{
				pawn->Angles = placeholder->Angles;
			}
			pawn->SetOrigin(placeholder->pos.X, placeholder->pos.Y, placeholder->pos.Z, false);
			pawn->Vel = placeholder->Vel;
			pawn->Sector = placeholder->Sector;
			pawn->floorz = placeholder->floorz;
			pawn->ceilingz = placeholder->ceilingz;
			pawn->dropoffz = placeholder->dropoffz;
			pawn->floorsector = placeholder->floorsector;
			pawn->floorpic = placeholder->floorpic;
			pawn->floorterrain = placeholder->floorterrain;
			pawn->ceilingsector = placeholder->ceilingsector;
			pawn->ceilingpic = placeholder->ceilingpic;
			pawn->Floorclip = placeholder->Floorclip;
			pawn->waterlevel = placeholder->waterlevel;
			pawn->waterdepth = placeholder->waterdepth;
		}
		else if (failNumber == 0)
		{
			P_FindFloorCeiling(pawn);
		}
		pawn->target = nullptr;
		pawn->lastenemy = nullptr;
		player->mo = pawn;
		player->camera = pawn;
		player->viewheight = ActorScriptDouble(pawn, NAME_ViewHeight, 41);
		pawn->flags2 &= ~ActorBlasted;
		if (oldPawn != nullptr)
		{
			PlayerPointerSubstitution(oldPawn, pawn, true);
			oldPawn->Destroy();
		}
		if (placeholder != nullptr)
		{
			placeholder->Destroy();
		}
		pawn->LinkToWorld(nullptr);
		pawn->Prev = pawn->pos;
		pawn->AddToHash();
		if (pawn->SpawnState != nullptr)
		{
			pawn->SetState(pawn->SpawnState);
		}
		for (AActor* item = pawn->Inv; item != nullptr; item = item->Inv)
		{
			item->ChangeStatNum(StatInventory);
			item->LinkToWorld(nullptr);
			P_FindFloorCeiling(item, 1);
			CallTravelled(item, inventoryTravelled);
		}
		if (forcedbcompatflags & ResetPlayerSpeed)
		{
			if (const uint8_t* defaults = pawn->GetClass()->DefaultsBlock)
			{
				pawn->Speed = reinterpret_cast<const AActor*>(defaults)->Speed;
			}
		}
		CallTravelled(pawn, pawnTravelled);
	}

	bglobal.FinishTravel(this);
	// Whatever did not find its player (a dead player's items, a pawn of a
	// player who left) has no place in the new level.
	Thinkers.NormalLists[StatTravelling].DestroyThinkers();
	Thinkers.FreshLists[StatTravelling].DestroyThinkers();
	return failNumber;
}
