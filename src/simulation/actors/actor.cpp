#include "simulation/actors/actor.h"

IMPLEMENT_CLASS(AActor, false, false)

void AActor::SetDynamicLights()
{
	// No actor class defines lights until the light definitions are read,
	// so there is nothing to attach, keep or remove yet.
}
