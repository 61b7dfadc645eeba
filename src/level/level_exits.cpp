// The level's own rules for leaving it: where the secret exit leads, whether
// the statistics screen follows, and the request for the next level once
// the intermission is over.
#include "level/level_exits.h"

#include <cstring>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/level_object.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/map_data.h"
#include "world/world_state.h"

FString pendinglevel;
int levelchangeflags = 0;
int startpos = 0;
int laststartpos = 0;
int finishstate = 2;
bool unloadingscripts = false;

namespace
{

// The level's flags bit of MAPINFO "nointermission".
constexpr uint32_t LevelNoIntermission = 0x1;

bool IsHub(const cluster_info_t* cluster)
{
	return cluster != nullptr && (cluster->flags & CLUSTER_HUB);
}

}

bool IsEndSequence(const char* levelName)
{
	return levelName != nullptr && strncmp(levelName, EndSequencePrefix, 6) == 0;
}

FString FLevelLocals::GetSecretExitMap()
{
	if (NextSecretMap.IsNotEmpty() &&
		(IsEndSequence(NextSecretMap.GetChars()) || P_CheckMapData(NextSecretMap.GetChars())))
	{
		return NextSecretMap;
	}
	return NextMap;
}

bool FLevelLocals::ShouldDoIntermission(cluster_info_t* nextCluster, cluster_info_t* thisCluster)
{
	if (sv_alwaystally == 2 || deathmatch != 0)
	{
		return true;
	}
	if (sv_alwaystally == 0 && (flags & LevelNoIntermission))
	{
		return false;
	}
	return !(nextCluster == thisCluster && IsHub(thisCluster) && !(thisCluster->flags & CLUSTER_ALLOWINTERMISSION));
}

void FLevelLocals::WorldDone()
{
	gameaction = ga_worlddone;
}
