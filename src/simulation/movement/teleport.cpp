#include "simulation/movement/teleport.h"

#include "simulation/movement/collision.h"

bool P_TeleportMove(AActor* actor, double x, double y, double z, bool telefrag, bool)
{
	return P_TeleportMove(actor, TVector3<double>(x, y, z), telefrag, true);
}
