#include "game/statistics.h"

#include <strings.h>

#include "console/cvars.h"
#include "game/state.h"
#include "level/mapinfo/map_info.h"

EXTERN_CVAR(Int, deathmatch)

namespace
{
// An index, not a pointer: the episode list grows while MAPINFO is read
// again after a restart.
int StartEpisode = -1;
}

void STAT_StartNewGame(const char* mapname)
{
	StartEpisode = -1;
	if (*deathmatch || multiplayer || mapname == nullptr)
	{
		return;
	}
	for (unsigned i = 0; i < EpisodeList.Size(); i++)
	{
		if (strcasecmp(EpisodeList[i].EpisodeMap.GetChars(), mapname) == 0)
		{
			StartEpisode = int(i);
			return;
		}
	}
}

FString STAT_EpisodeName()
{
	if (StartEpisode < 0 || unsigned(StartEpisode) >= EpisodeList.Size())
	{
		return FString();
	}
	return EpisodeList[unsigned(StartEpisode)].EpisodeName;
}
