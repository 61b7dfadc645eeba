#include "simulation/movement/teleport.h"

bool P_TeleportMove(AActor*, double, double, double, bool, bool)
{
	// Positions and the blockmap arrive with the map loader.
	return false;
}
