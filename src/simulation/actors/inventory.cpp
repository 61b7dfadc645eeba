#include "simulation/actors/inventory.h"

// Inventory items arrive with the actor classes that carry them.
void P_UseAllInventory(AActor*)
{
}

bool P_UseInventory(AActor*, int)
{
	return false;
}

void P_DropInventory(AActor*, int, int)
{
}
