// The players' travel between levels: the living players' pawns and their
// items leave the old map on a separate thinker list and are placed at the
// starts of the new one, keeping their state.
#include "console/cvars.h"
#include "level/level_exits.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "objects/thinker_iterator.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/player_spawn.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/collision.h"
#include "utility/name.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// Thinker lists the travel moves actors between.
enum : int
{
	StatTravelling = StatnumTravel,
	StatPlayer = 33,
	StatInventory = 37,
};

enum : uint32_t
{
	// forcedbcompatflags: a travelling pawn gets its class's speed back.
	ResetPlayerSpeed = 0x2,
	// Actor flags2: knocked back by a blast.
	ActorBlasted = 0x8,
};

void CallTravelled(AActor* actor, FActorHook& hook)
{
	hook.Call(actor, nullptr, 0, nullptr, 0);
}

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

	// A travelling pawn stays out of the new map's sector and blockmap lists
	// until it is linked once below: a second link made its sector's list of
	// things a ring (every walk of it endless) and left blockmap nodes behind
	// that still name it.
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
				pawn->pos = oldPawn->pos;
			}
			else if (failNumber == 0)
			{
				failNumber = slot + 1;
			}
		}
		// A pawn spawned at the start only to read the spot's surroundings.
		AActor* placeholder = start != nullptr ? SpawnPlayer(start, slot, SPF_TEMPPLAYER) : nullptr;
		if (placeholder != nullptr)
		{
			if (!(levelchangeflags & LCF_KEEPFACING))
			{
				pawn->Angles = placeholder->Angles;
			}
			pawn->pos = placeholder->pos;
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
		// Without a spot the pawn keeps its old place, whose floor and
		// ceiling are found once it is linked into the new map's sectors.
		const bool findFloor = placeholder == nullptr && failNumber == 0;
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
		if (findFloor)
		{
			P_FindFloorCeiling(pawn);
		}
		pawn->Prev = pawn->pos;
		pawn->AddToHash();
		if (pawn->SpawnState != nullptr)
		{
			pawn->SetState(pawn->SpawnState);
		}
		// The placeholder's spawn cleared the record's view limits.
		player->SendPitchLimits();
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

void FLevelLocals::DestroyTravellers()
{
	// Out of the world first, so that their destruction touches no sector
	// or block.
	PClass* pawnClass = PClass::FindClass(FName("PlayerPawn"));
	TArray<AActor*> pawns;
	TThinkerIterator<AActor> it(this, StatTravelling);
	while (AActor* actor = it.Next())
	{
		if (pawnClass != nullptr && actor->IsKindOf(pawnClass))
		{
			pawns.Push(actor);
		}
	}
	for (AActor* pawn : pawns)
	{
		pawn->flags |= MF_NOSECTOR | MF_NOBLOCKMAP;
		pawn->Destroy();
	}
	Thinkers.NormalLists[StatTravelling].DestroyThinkers();
	Thinkers.FreshLists[StatTravelling].DestroyThinkers();
}
