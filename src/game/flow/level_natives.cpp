// The level object as scripts see it: its fields, the single-bit views of
// its flag words, and its natives.

#include "game/flow/level_exit.h"
#include "level/statistics.h"
#include "level/level_locals.h"
#include "simulation/movement/world_links.h"
#include "level/mapinfo/level_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "utility/string_table.h"

VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, time, time)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, starttime, starttime)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, partime, partime)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, sucktime, sucktime)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, cluster, cluster)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, clusterflags, clusterflags)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, levelnum, levelnum)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, LevelName, LevelName)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, NextMap, NextMap)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, NextSecretMap, NextSecretMap)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, F1Pic, F1Pic)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, AuthorName, AuthorName)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, maptype, maptype)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, LightningSound, LightningSound)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, Music, Music)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, musicorder, musicorder)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, skytexture1, skytexture1)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, skytexture2, skytexture2)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, skyspeed1, skyspeed1)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, skyspeed2, skyspeed2)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, found_secrets, found_secrets)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, found_items, found_items)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, killed_monsters, killed_monsters)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, gravity, gravity)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, aircontrol, aircontrol)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, airfriction, airfriction)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, airsupply, airsupply)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, teamdamage, teamdamage)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, fogdensity, fogdensity)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, outsidefogdensity, outsidefogdensity)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, skyfog, skyfog)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, pixelstretch, pixelstretch)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, MusicVolume, MusicVolume)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, deathsequence, deathsequence)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, i_compatflags, compatflags)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, i_compatflags2, compatflags2)

VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, frozenstate, frozen, 0x1)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags, noinventorybar, 0x2)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags, monsterstelefrag, 0x400)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags, actownspecial, 0x800)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags, sndseqtotalctrl, 0x1000)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags, useplayerstartz, 0x8000000)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, allmap, 0x2)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, missilesactivateimpact, 0x10)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, keepfullinventory, 0x40)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, monsterfallingdamage, 0x100)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, checkswitchrange, 0x800)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, nomonsters, 0x8000)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, infinite_flight, 0x10000)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, allowrespawn, 0x20000)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, no_dlg_freeze, 0x100000)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags2, polygrind, 0x2000000)
VELMOR_NATIVE_FLAG_AS(FLevelLocals, _LevelLocals, flags3, removeitems, 0x2)

VELMOR_NATIVE(FLevelLocals, ChangeLevel)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const FString& levelname = NativeStringParam(param, 1);
	const int position = paramCount > 2 ? param[2].i : 0;
	const int flags = paramCount > 3 ? param[3].i : 0;
	const int skill = paramCount > 4 ? param[4].i : -1;
	self->ChangeLevel(levelname.GetChars(), position, flags, skill);
	return 0;
}

VELMOR_NATIVE(FLevelLocals, ExitLevel)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const int position = paramCount > 1 ? param[1].i : 0;
	const bool keepFacing = paramCount > 2 && param[2].i != 0;
	self->ExitLevel(position, keepFacing);
	return 0;
}

// The intermission's end reaches the game through its own path; scripts
// calling this get nothing done, as they always have.
VELMOR_NATIVE(FLevelLocals, WorldDone)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	(void)self;
	return 0;
}

VELMOR_NATIVE(FLevelLocals, SetInterMusic)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	self->SetInterMusic(NativeStringParam(param, 1).GetChars());
	return 0;
}

VELMOR_NATIVE(FLevelLocals, GetClusterName)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const cluster_info_t* cluster = FindClusterInfo(self->cluster);
	FString name = cluster->ClusterName;
	if (cluster->flags & CLUSTER_LOOKUPCLUSTERNAME)
	{
		name = LocalStrings.GetString(name.GetChars());
	}
	return NativeReturnString(ret, returnCount, name);
}

VELMOR_NATIVE(FLevelLocals, GetEpisodeName)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	(void)self;
	FString name = STAT_EpisodeName();
	if (name.Len() > 0 && name[0] == '$')
	{
		name = LocalStrings.GetString(name.GetChars() + 1);
	}
	return NativeReturnString(ret, returnCount, name);
}

VELMOR_NATIVE(FLevelLocals, IsPointInLevel)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (paramCount < 4) return 0;
	return NativeReturnInt(ret, returnCount, IsPointInMap(self, param[1].f, param[2].f, param[3].f) ? 1 : 0);
}
