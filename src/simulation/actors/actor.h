#pragma once
// Actors: the thinkers that occupy a map. Registered as "Actor", the base
// every actor class descends from.

#include "dthinker.h"

class AActor : public DThinker
{
	DECLARE_CLASS(AActor, DThinker)
};
