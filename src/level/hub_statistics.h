#pragma once
// The end-of-level statistics the intermission shows, and the records of the
// levels visited in the current hub, whose totals the intermission reports
// when the hub is left. Savegames carry the records under "hubinfo".

#include <cstdint>

#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FSerializer;
struct FLevelLocals;
struct cluster_info_t;

// One player's statistics of a level.
struct wbplayerstruct_t
{
	int32_t skills = 0; // kills
	int32_t sitems = 0;
	int32_t ssecret = 0;
	int32_t stime = 0;
	int32_t frags[8] = {};
	int32_t fragcount = 0;
};

// The statistics of the level just finished, for the intermission.
struct wbstartstruct_t
{
	int32_t finished_ep = 0;
	int32_t next_ep = 0;
	FString current;
	FString next;
	FString nextname;
	FString thisname;
	FString nextauthor;
	FString thisauthor;
	FTextureID LName0;
	FTextureID LName1;
	int32_t totalkills = 0;
	int32_t maxkills = 0;
	int32_t maxitems = 0;
	int32_t maxsecret = 0;
	int32_t maxfrags = 0;
	int32_t partime = 0;
	int32_t sucktime = 0;
	int32_t totaltime = 0;
	int32_t pnum = 0;
	wbplayerstruct_t plyr[8];
};

// One visited level of the current hub.
struct FHubInfo
{
	int32_t levelnum = 0;
	int32_t totalkills = 0;
	int32_t maxkills = 0;
	int32_t maxitems = 0;
	int32_t maxsecret = 0;
	int32_t maxfrags = 0;
	wbplayerstruct_t plyr[8];
};

// The records of the current hub, one per visited level.
extern TArray<FHubInfo> hubdata;

// For the level being left: mode non-zero when the hub itself is left.
// Updates the level's record when its cluster is a hub and, leaving the hub,
// folds the records into the statistics and empties them.
void G_LeavingHub(FLevelLocals* level, int mode, cluster_info_t* cluster, wbstartstruct_t* wbs);
// Writes or reads "hubinfo"; empty records write nothing, and a savegame
// without the key empties them.
void G_SerializeHub(FSerializer& arc);
void G_ClearHubInfo();

FSerializer& Serialize(FSerializer& arc, const char* key, wbplayerstruct_t& h, wbplayerstruct_t* def);
FSerializer& Serialize(FSerializer& arc, const char* key, FHubInfo& h, FHubInfo* def);
