#include "simulation/actors/actor.h"

IMPLEMENT_CLASS(AActor, false, false)
