#include "simulation/movement/decal_spray.h"

void SprayDecal(AActor*, const char*)
{
	// Decals arrive with the decal library and the wall geometry.
}
