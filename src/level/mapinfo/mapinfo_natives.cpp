// What scripts see of the MAPINFO tables: the level record's fields (the
// script structure LevelInfo), the level lookup by number, the game
// description as the global "gameinfo" and the skill queries.

#include <cstddef>

#include "level/gamedefs/game_info.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

namespace
{

level_info_t* FindLevelByNumDirect(int num)
{
	return FindLevelByNum(num);
}

} // namespace

// The script side reads these fields at the offsets and widths of the record.
#define LEVELINFO_FIELD(field) \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
	static NativeFieldRecord LevelInfo_##field##_FieldRecord = { "ALevelInfo", #field, \
		offsetof(level_info_t, field), uint32_t(sizeof(level_info_t::field)), 0 }; \
	_Pragma("GCC diagnostic pop") \
	static NativeFieldRecord* LevelInfo_##field##_FieldSlot VELMOR_REGISTRATION(freg) = &LevelInfo_##field##_FieldRecord;

LEVELINFO_FIELD(levelnum)
LEVELINFO_FIELD(MapName)
LEVELINFO_FIELD(NextMap)
LEVELINFO_FIELD(NextSecretMap)
LEVELINFO_FIELD(SkyPic1)
LEVELINFO_FIELD(SkyPic2)
LEVELINFO_FIELD(F1Pic)
LEVELINFO_FIELD(cluster)
LEVELINFO_FIELD(partime)
LEVELINFO_FIELD(sucktime)
LEVELINFO_FIELD(flags)
LEVELINFO_FIELD(flags2)
LEVELINFO_FIELD(flags3)
LEVELINFO_FIELD(Music)
LEVELINFO_FIELD(LightningSound)
LEVELINFO_FIELD(LevelName)
LEVELINFO_FIELD(AuthorName)
LEVELINFO_FIELD(MapLabel)
LEVELINFO_FIELD(musicorder)
LEVELINFO_FIELD(skyspeed1)
LEVELINFO_FIELD(skyspeed2)
LEVELINFO_FIELD(cdtrack)
LEVELINFO_FIELD(gravity)
LEVELINFO_FIELD(aircontrol)
LEVELINFO_FIELD(airsupply)
LEVELINFO_FIELD(compatflags)
LEVELINFO_FIELD(compatflags2)
LEVELINFO_FIELD(deathsequence)
LEVELINFO_FIELD(fogdensity)
LEVELINFO_FIELD(outsidefogdensity)
LEVELINFO_FIELD(skyfog)
LEVELINFO_FIELD(pixelstretch)
LEVELINFO_FIELD(RedirectType)
LEVELINFO_FIELD(RedirectMapName)
LEVELINFO_FIELD(teamdamage)

VELMOR_NATIVE_DIRECT(_LevelInfo, FindLevelByNum, FindLevelByNumDirect)
{
	return NativeReturnPointer(ret, returnCount, FindLevelByNum(paramCount > 0 ? param[0].i : 0));
}

VELMOR_NATIVE_GLOBAL(gameinfo, gameinfo)
VELMOR_NATIVE_FIELD_AS(gameinfo_t, _GameInfoStruct, intermissionMusic, intermissionMusic)
VELMOR_NATIVE_FIELD_AS(gameinfo_t, _GameInfoStruct, intermissionOrder, intermissionOrder)

VELMOR_NATIVE(DObject, G_SkillPropertyInt)
{
	return NativeReturnInt(ret, returnCount, G_SkillProperty(ESkillProperty(paramCount > 0 ? param[0].i : -1)));
}

VELMOR_NATIVE(DObject, G_SkillPropertyFloat)
{
	return NativeReturnFloat(ret, returnCount, G_SkillProperty(EFSkillProperty(paramCount > 0 ? param[0].i : -1)));
}

VELMOR_NATIVE(DObject, G_SkillName)
{
	return NativeReturnString(ret, returnCount, FString(G_SkillName()));
}
