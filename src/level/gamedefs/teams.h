#pragma once
// The teams that TEAMINFO defines; an actor's designated team indexes them.

#include "utility/fstring.h"
#include "utility/tarray.h"

struct FTeam
{
	FString Name;
};

extern TArray<FTeam> Teams;
