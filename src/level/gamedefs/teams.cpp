#include "level/gamedefs/teams.h"

TArray<FTeam> Teams;
