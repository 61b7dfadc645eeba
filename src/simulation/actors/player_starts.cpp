// Player starts and rebirth: choosing the spot for a player's new pawn,
// resetting the player record around it, and the body queue.
#include "simulation/actors/player_starts.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "console/cvars.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "world/world_hooks.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "world/actor_info.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_hooks.h"
#include "world/player.h"
#include "world/skins.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/checks.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "simulation/actors/player_thinking.h"

CVAR(Bool, cl_restartondeath, false, Archived)

FRandom pr_dmspawn("DMSpawn");
FRandom pr_pspawn("PlayerSpawn");

namespace
{

// Level flags of the map's MAPINFO entry that placement reads.
constexpr uint32_t StartsUsePlayerStartZ = 0x8000000;
constexpr uint32_t StartsRandomPlayerStarts = 0x1;
constexpr uint32_t StartsAllowRespawn = 0x20000;

// Translation tables: the players' own colours and the copies that keep a
// corpse in the colours its player had when it died.
constexpr int PlayerTranslationTable = 1;
constexpr int PlayerSetupTranslationTable = 2;
constexpr int PlayerCorpseTranslationTable = 6;
constexpr int BodyQueueSize = 32;

}

void FLevelLocals::PlayerReborn(int playernum)
{
	VELMOR_CHECK_INDEX(playernum, MAXPLAYERS);
	player_t* player = &players[playernum];

	int frags[MAXPLAYERS];
	memcpy(frags, player->frags, sizeof(frags));
	const int fragcount = player->fragcount;
	const int killcount = player->killcount;
	const int itemcount = player->itemcount;
	const int secretcount = player->secretcount;
	const auto currentPlayerClass = player->CurrentPlayerClass;
	userinfo_t userinfo;
	userinfo.TransferFrom(player->userinfo);
	AActor* actor = player->mo;
	PClassActor* cls = player->cls;
	FString logText = std::move(player->LogText);
	const uint32_t chasecam = player->cheats & CF_CHASECAM;
	// A bot brain that is already destroyed counts as none.
	DBot* bot = player->Bot;
	if (bot != nullptr && (BotObject(bot)->Flags & FlagDestroyed)) bot = nullptr;
	const bool settingsController = player->settings_controller;

	player->~player_t();
	::new (player) player_t();

	memcpy(player->frags, frags, sizeof(frags));
	player->fragcount = fragcount;
	player->killcount = killcount;
	player->itemcount = itemcount;
	player->secretcount = secretcount;
	player->CurrentPlayerClass = currentPlayerClass;
	player->userinfo.TransferFrom(userinfo);
	player->mo = actor;
	player->cls = cls;
	player->LogText = std::move(logText);
	player->cheats |= chasecam;
	player->Bot = bot;
	player->settings_controller = settingsController;

	VELMOR_CHECK(actor != nullptr);
	player->health = actor->health;
	player->LastSafePos = actor->pos;
	// Every button counts as held, so none fires on the new pawn's first tic.
	player->oldbuttons = ~0u;
	player->original_oldbuttons = ~0u;
	player->attackdown = true;
	player->usedown = true;
	player->playerstate = PST_LIVE;
	NetworkEntityManager::SetClientNetworkEntity(actor, uint32_t(playernum));

	if (gamestate != GS_TITLELEVEL)
	{
		static FActorHook giveDefaultInventory("GiveDefaultInventory", "PlayerPawn");
		// Cleared however the script leaves, or every later spawn would be
		// spared too.
		struct StartInventory
		{
			FLevelLocals* level;
			~StartInventory() { level->GivingStartInventory = false; }
		} giving{ actor->Level };
		giving.level->GivingStartInventory = true;
		giveDefaultInventory.Call(actor, nullptr, 0, nullptr, 0);
		// The pending weapon is a weapon or the no-change marker, which is
		// no weapon to hold.
		DObject* pending = player->PendingWeapon;
		player->ReadyWeapon = pending != WP_NOCHANGE ? static_cast<AActor*>(pending) : nullptr;
	}
}

void FLevelLocals::DoReborn(int playernum, bool force)
{
	VELMOR_CHECK_INDEX(playernum, MAXPLAYERS);
	if (!multiplayer && !(flags2 & StartsAllowRespawn) && !sv_singleplayerrespawn
		&& !G_SkillProperty(SKILLP_PlayerRespawn))
	{
		if (!cl_restartondeath && LastSavegameName.Len() > 0 && FileExists(LastSavegameName))
		{
			savename = LastSavegameName;
			gameaction = ga_autoloadgame;
		}
		else
		{
			LastSavegameName = "";
			const bool playback = demoplayback;
			// The load refills MapName, so the name goes in as a copy.
			const FString mapname = MapName;
			if (WorldHooks.RestartMap != nullptr) WorldHooks.RestartMap(mapname.GetChars());
			demoplayback = playback;
		}
		return;
	}

	player_t* player = &players[playernum];
	if (!force && player->playerstate == PST_REBORN && !localEventManager.PlayerRespawning(playernum))
	{
		player->playerstate = PST_DEAD;
		return;
	}

	PlayerSpawnPickClass(playernum);

	bool unfriendly = false;
	if (player->cls != nullptr)
	{
		const AActor* defaults = GetDefaultByType(player->cls);
		unfriendly = defaults != nullptr && !(defaults->flags & MF_FRIENDLY);
		DPrintf(3, "Player class IS defined: unfriendly is %i\n", unfriendly);
	}
	else
	{
		unfriendly = player->mo != nullptr && !(player->mo->flags & MF_FRIENDLY);
		DPrintf(3, "Player class NOT defined: unfriendly is %i\n", unfriendly);
	}

	if (player->mo != nullptr)
	{
		QueueBody(player->mo);
		player->mo->player = nullptr;
	}

	if ((deathmatch != 0 || unfriendly) && deathmatchstarts.Size() > 0)
	{
		DeathMatchSpawnPlayer(playernum);
		return;
	}

	FPlayerStart* start = &playerstarts[playernum];
	if ((flags2 & StartsRandomPlayerStarts) || start->type == 0 || !CheckSpot(playernum, start))
	{
		start = PickPlayerStart(playernum, PPS_FORCERANDOM);
	}
	if (AActor* pawn = SpawnPlayer(start, playernum, 0))
	{
		P_PlayerStartStomp(pawn, true);
	}
}

bool FLevelLocals::CheckSpot(int playernum, FPlayerStart* start)
{
	VELMOR_CHECK_INDEX(playernum, MAXPLAYERS);
	if (start == nullptr || start->type == 0) return false;

	AActor* pawn = players[playernum].mo;
	if (pawn == nullptr)
	{
		for (int i = 0; i < playernum; i++)
		{
			const AActor* other = players[i].mo;
			if (other != nullptr && other->pos.X == start->pos.X && other->pos.Y == start->pos.Y) return false;
		}
		return true;
	}

	const double oldz = pawn->pos.Z;
	const subsector_t* sub = PointInSubsector(start->pos.X, start->pos.Y);
	double z = sub != nullptr && sub->sector != nullptr ? sub->sector->floorplane.ZatPoint(start->pos.X, start->pos.Y) : 0;
	if (flags & StartsUsePlayerStartZ) z += start->pos.Z;
	pawn->pos.Z = z;
	pawn->flags |= MF_SOLID;
	const bool fits = P_CheckPosition(pawn, DVector2(start->pos.X, start->pos.Y), false);
	// The pawn is not solid again, whatever it was: it is about to be
	// replaced or spawned anew, and its old state does not matter.
	pawn->flags &= ~MF_SOLID;
	pawn->pos.Z = oldz;
	return fits;
}

double FLevelLocals::PlayersRangeFromSpot(FPlayerStart* start)
{
	double closest = 2147483647.0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		const AActor* pawn = players[i].mo;
		if (!playeringame[i] || pawn == nullptr || pawn->health <= 0) continue;
		const double dx = pawn->pos.X - start->pos.X;
		const double dy = pawn->pos.Y - start->pos.Y;
		const double distance = std::sqrt(dx * dx + dy * dy);
		if (distance < closest) closest = distance;
	}
	return closest;
}

FPlayerStart* FLevelLocals::SelectFarthestDeathmatchSpot(size_t selections)
{
	double bestdistance = 0;
	FPlayerStart* best = nullptr;
	const size_t count = selections < deathmatchstarts.Size() ? selections : deathmatchstarts.Size();
	for (size_t i = 0; i < count; i++)
	{
		const double distance = PlayersRangeFromSpot(&deathmatchstarts[unsigned(i)]);
		if (distance > bestdistance)
		{
			bestdistance = distance;
			best = &deathmatchstarts[unsigned(i)];
		}
	}
	return best;
}

FPlayerStart* FLevelLocals::SelectRandomDeathmatchSpot(int playernum, unsigned selections)
{
	if (selections == 0 || deathmatchstarts.Size() == 0) return nullptr;
	if (selections > deathmatchstarts.Size()) selections = deathmatchstarts.Size();
	unsigned i = 0;
	for (int tries = 0; tries < 20; tries++)
	{
		i = unsigned(pr_dmspawn()) % selections;
		if (CheckSpot(playernum, &deathmatchstarts[i])) return &deathmatchstarts[i];
	}
	// Every try was blocked: the last one is taken anyway, and the stomp
	// that follows the spawn clears it.
	return &deathmatchstarts[i];
}

void FLevelLocals::DeathMatchSpawnPlayer(int playernum)
{
	VELMOR_CHECK_INDEX(playernum, MAXPLAYERS);
	const unsigned selections = deathmatchstarts.Size();
	if (selections == 0) I_Error("No deathmatch starts");

	bool someoneAlive = false;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].mo != nullptr && players[i].mo->health > 0)
		{
			someoneAlive = true;
			break;
		}
	}

	FPlayerStart* spot;
	if (someoneAlive && sv_spawnfarthest)
	{
		spot = SelectFarthestDeathmatchSpot(selections);
	}
	else
	{
		spot = SelectRandomDeathmatchSpot(playernum, selections);
	}

	if (spot == nullptr)
	{
		spot = PickPlayerStart(playernum, PPS_FORCERANDOM);
		if (!CheckSpot(playernum, spot))
		{
			spot = SelectRandomDeathmatchSpot(playernum, selections);
		}
	}

	if (AActor* pawn = SpawnPlayer(spot, playernum, 0))
	{
		P_PlayerStartStomp(pawn, false);
	}
}

FPlayerStart* FLevelLocals::PickPlayerStart(int playernum, int pickFlags)
{
	VELMOR_CHECK_INDEX(playernum, MAXPLAYERS);
	if (AllPlayerStarts.Size() == 0) return nullptr;

	if (!(flags2 & StartsRandomPlayerStarts) && !(pickFlags & PPS_FORCERANDOM) && playerstarts[playernum].type != 0)
	{
		return &playerstarts[playernum];
	}

	if (!(pickFlags & PPS_NOBLOCKINGCHECK))
	{
		TArray<FPlayerStart*> good;
		for (FPlayerStart& start : AllPlayerStarts)
		{
			if (CheckSpot(playernum, &start)) good.Push(&start);
		}
		if (good.Size() > 0) return good[unsigned(pr_pspawn(int(good.Size())))];
	}
	return &AllPlayerStarts[unsigned(pr_pspawn(int(AllPlayerStarts.Size())))];
}

void FLevelLocals::QueueBody(AActor* body)
{
	const int slot = bodyqueslot % BodyQueueSize;
	bodyqueslot = slot + 1;

	// Only the last slot's old body goes; the others are left in the level
	// when their slot is reused.
	if (slot == BodyQueueSize - 1 && bodyque[slot] != nullptr && !(bodyque[slot]->Flags & FlagDestroyed))
	{
		bodyque[slot]->Destroy();
	}
	bodyque[slot] = body;

	const int table = int(body->Translation >> 16);
	if (table == PlayerTranslationTable || table == PlayerSetupTranslationTable)
	{
		const FTranslationID corpse = FTranslationID::Make(PlayerCorpseTranslationTable, slot);
		GPalette.CopyTranslation(corpse, FTranslationID::fromInt(int(body->Translation)));
		body->Translation = uint32_t(TRANSLATION(PlayerCorpseTranslationTable, slot));
	}

	if (body->player == nullptr) return;
	// The skin number comes from peers and savegames: one past the loaded
	// skins has no scale to take.
	const int skin = body->player->userinfo.GetSkin();
	if (skin != 0 && unsigned(skin) < PlayerSkins.Size() && !(body->flags4 & MF4_NOSKIN))
	{
		const AActor* defaults = GetDefaultByType(body->GetClass());
		if (defaults != nullptr && defaults->Scale.X != 0 && defaults->Scale.Y != 0)
		{
			body->Scale.X *= PlayerSkins[unsigned(skin)].Scale.X / defaults->Scale.X;
			body->Scale.Y *= PlayerSkins[unsigned(skin)].Scale.Y / defaults->Scale.Y;
		}
	}
}

void G_PlayerFinishLevel(int playernum, EFinishLevelType mode, int flags)
{
	VELMOR_CHECK_INDEX(playernum, MAXPLAYERS);
	AActor* pawn = players[playernum].mo;
	if (pawn == nullptr) return;
	static FActorHook playerFinishLevel("PlayerFinishLevel", "PlayerPawn");
	VMValue args[] = { VMValue(int(mode)), VMValue(flags) };
	playerFinishLevel.Call(pawn, args, 2, nullptr, 0);
}
