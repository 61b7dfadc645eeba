#include "simulation/actors/inventory.h"

#include "world/actor_hooks.h"
#include "world/actor.h"

namespace
{
// Items are named across the network by their id, which a late or hostile
// command may give for an item already gone: such an id finds nothing.
AActor* HeldItem(AActor* pawn, int itemId)
{
	for (AActor* item = pawn->Inv; item != nullptr; item = item->Inv)
	{
		if (item->InventoryID == uint32_t(itemId))
		{
			return item;
		}
	}
	return nullptr;
}
} // namespace

void P_UseAllInventory(AActor* pawn)
{
	static FActorHook useAll("UseAll", "PlayerPawn");
	if (pawn != nullptr)
	{
		useAll.Call(pawn, nullptr, 0, nullptr, 0);
	}
}

bool P_UseInventory(AActor* pawn, int itemId)
{
	if (pawn == nullptr)
	{
		return false;
	}
	AActor* item = HeldItem(pawn, itemId);
	return item != nullptr && pawn->UseInventory(item);
}

void P_DropInventory(AActor* pawn, int itemId, int amount)
{
	if (pawn == nullptr)
	{
		return;
	}
	if (AActor* item = HeldItem(pawn, itemId))
	{
		pawn->DropInventory(item, amount);
	}
}
