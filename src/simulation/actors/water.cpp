// Floor clipping and water depth. Liquid floors and water volumes come
// with the terrain and 3D-floor reading of the actor's vertical movement;
// until then no floor sinks a sprite and no actor is in water.

#include <limits>

#include "simulation/actors/actor.h"

void AActor::AdjustFloorClip()
{
	Floorclip = 0;
}

double MeasureWaterDepth(AActor* actor, bool)
{
	actor->waterlevel = 0;
	actor->waterdepth = 0;
	return std::numeric_limits<double>::lowest();
}
