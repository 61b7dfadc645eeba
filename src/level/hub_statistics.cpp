#include "level/hub_statistics.h"

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "objects/serializer.h"
#include "utility/string_table.h"

TArray<FHubInfo> hubdata;

namespace
{

// Eight values of a fixed array: a longer saved array is read only up to
// eight, a shorter one leaves the rest as they were.
template<class T>
void SerializeEight(FSerializer& arc, const char* key, T (&values)[8])
{
	if (!arc.BeginArray(key))
	{
		return;
	}
	const unsigned count = arc.isReading() ? (arc.ArraySize() < 8 ? arc.ArraySize() : 8) : 8;
	for (unsigned i = 0; i < count; i++)
	{
		Serialize(arc, nullptr, values[i], (T*)nullptr);
	}
	arc.EndArray();
}

int LevelNumber(const FLevelLocals* level)
{
	return level->info != nullptr ? level->info->levelnum : 0;
}

} // namespace

FSerializer& Serialize(FSerializer& arc, const char* key, wbplayerstruct_t& h, wbplayerstruct_t*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "kills", h.skills, nullptr);
		Serialize(arc, "items", h.sitems, nullptr);
		Serialize(arc, "secrets", h.ssecret, nullptr);
		Serialize(arc, "time", h.stime, nullptr);
		Serialize(arc, "fragcount", h.fragcount, nullptr);
		SerializeEight(arc, "frags", h.frags);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FHubInfo& h, FHubInfo*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "levelnum", h.levelnum, nullptr);
		Serialize(arc, "totalkills", h.totalkills, nullptr);
		Serialize(arc, "maxkills", h.maxkills, nullptr);
		Serialize(arc, "maxitems", h.maxitems, nullptr);
		Serialize(arc, "maxsecret", h.maxsecret, nullptr);
		Serialize(arc, "maxfrags", h.maxfrags, nullptr);
		SerializeEight(arc, "players", h.plyr);
		arc.EndObject();
	}
	return arc;
}

void G_ClearHubInfo()
{
	hubdata.Clear();
}

void G_SerializeHub(FSerializer& arc)
{
	// The array form writes nothing for no records and empties them when
	// the key is missing.
	Serialize(arc, "hubinfo", hubdata, (TArray<FHubInfo>*)nullptr);
}

void G_LeavingHub(FLevelLocals* level, int mode, cluster_info_t* cluster, wbstartstruct_t* wbs)
{
	if (cluster != nullptr && (cluster->flags & CLUSTER_HUB))
	{
		const int levelnum = LevelNumber(level);
		FHubInfo* record = nullptr;
		for (FHubInfo& entry : hubdata)
		{
			if (entry.levelnum == levelnum)
			{
				record = &entry;
				break;
			}
		}
		if (record == nullptr)
		{
			record = &hubdata[hubdata.Reserve(1)];
		}
		record->levelnum = levelnum;
		record->totalkills = wbs->totalkills;
		record->maxkills = wbs->maxkills;
		record->maxitems = wbs->maxitems;
		record->maxsecret = wbs->maxsecret;
		record->maxfrags = wbs->maxfrags;
		for (int i = 0; i < 8; i++)
		{
			record->plyr[i] = wbs->plyr[i];
		}
		if (!multiplayer && deathmatch == 0)
		{
			record->plyr[0].skills = level->killed_monsters;
			record->plyr[0].sitems = level->found_items;
			record->plyr[0].ssecret = level->found_secrets;
		}

		if (mode != 0)
		{
			wbs->totalkills = level->killed_monsters;
			wbs->maxkills = wbs->maxitems = wbs->maxsecret = 0;
			for (wbplayerstruct_t& player : wbs->plyr)
			{
				player.skills = player.sitems = player.ssecret = 0;
			}
			for (const FHubInfo& entry : hubdata)
			{
				wbs->maxkills += entry.maxkills;
				wbs->maxitems += entry.maxitems;
				wbs->maxsecret += entry.maxsecret;
				for (int i = 0; i < 8; i++)
				{
					wbs->plyr[i].skills += entry.plyr[i].skills;
					wbs->plyr[i].sitems += entry.plyr[i].sitems;
					wbs->plyr[i].ssecret += entry.plyr[i].ssecret;
				}
			}
			if (cluster->ClusterName.IsNotEmpty())
			{
				if (cluster->flags & CLUSTER_LOOKUPCLUSTERNAME)
				{
					wbs->thisname = LocalStrings.GetString(cluster->ClusterName.GetChars());
				}
				else
				{
					wbs->thisname = cluster->ClusterName;
					wbs->thisauthor = "";
				}
				// Without a name graphic the intermission shows the text.
				wbs->LName0.SetInvalid();
			}
		}
	}
	if (mode != 0)
	{
		hubdata.Clear();
	}
}
