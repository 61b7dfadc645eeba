// The THINGS lump of binary maps in the Doom and the Hexen layout, read into
// the loader's converted-thing list.
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"

uint16_t MakeSkill(int flags)
{
	uint16_t skills = 0;
	if (flags & 1) skills |= 1 | 2;
	if (flags & 2) skills |= 4;
	if (flags & 4) skills |= 8 | 16;
	return skills;
}

void MapLoader::LoadThings(MapData* map)
{
	const TArray<uint8_t> data = map->Read(ML_THINGS);
	const unsigned count = data.Size() / MapThingSize;
	MapThingsConverted.Clear();
	MapThingsConverted.Resize(count);

	for (unsigned i = 0; i < count; i++)
	{
		const uint8_t* record = &data[i * MapThingSize];
		FMapThing* mti = &MapThingsConverted[i];
		*mti = FMapThing();
		int flags = LittleS16(record + 8);

		mti->SkillFilter = MakeSkill(flags);
		mti->ClassFilter = 0xFFFF;
		mti->RenderStyle = 19;
		mti->FloatbobPhase = -1;
		mti->Gravity = 1;
		mti->Alpha = -1;
		mti->Health = 1;
		mti->pos.X = LittleS16(record);
		mti->pos.Y = LittleS16(record + 2);
		mti->angle = LittleS16(record + 4);
		mti->EdNum = LittleS16(record + 6);
		mti->info = FindEditorNumber(mti->EdNum);

		// An ExtraData thing's flag word is the number of the record that
		// supplies everything else.
		if (mti->info != nullptr && mti->info->Special == SMT_EDThing)
		{
			ProcessEDMapthing(mti, uint16_t(flags));
			continue;
		}

		mti->flags = uint32_t(flags & MTF_AMBUSH) | 0x7E0;
		if (gameinfo.gametype == GAME_Strife)
		{
			mti->flags &= ~MTF_AMBUSH;
			if (flags & 0x008) mti->flags |= MTF_STANDSTILL;
			if (flags & 0x020) mti->flags |= MTF_AMBUSH;
			if (flags & 0x040) mti->flags |= MTF_FRIENDLY;
			if (flags & 0x100) mti->flags |= MTF_SHADOW;
			if (flags & 0x200) mti->flags |= MTF_ALTSHADOW;
		}
		else
		{
			// Bit 0x100 marks a map written for an engine without the mode
			// bits; their values are junk then.
			if (flags & 0x100) flags &= 0x18;
			if (flags & 0x020) mti->flags &= ~MTF_DEATHMATCH;
			if (flags & 0x040) mti->flags &= ~MTF_COOPERATIVE;
			if (flags & 0x080) mti->flags |= MTF_FRIENDLY;
		}
		if (flags & 0x010) mti->flags &= ~MTF_SINGLE;
	}
}

void MapLoader::LoadThings2(MapData* map)
{
	const TArray<uint8_t> data = map->Read(ML_THINGS);
	const unsigned count = data.Size() / MapThing2Size;
	MapThingsConverted.Clear();
	MapThingsConverted.Resize(count);

	for (unsigned i = 0; i < count; i++)
	{
		const uint8_t* record = &data[i * MapThing2Size];
		FMapThing* mti = &MapThingsConverted[i];
		*mti = FMapThing();
		mti->thingid = LittleS16(record);
		mti->pos.X = LittleS16(record + 2);
		mti->pos.Y = LittleS16(record + 4);
		mti->pos.Z = LittleS16(record + 6);
		mti->angle = LittleS16(record + 8);
		mti->EdNum = LittleS16(record + 10);
		mti->info = FindEditorNumber(mti->EdNum);
		const uint16_t flags = LittleU16(record + 12);
		mti->flags = flags;
		mti->special = record[14];
		for (int k = 0; k < 5; k++) mti->args[k] = record[15 + k];

		mti->SkillFilter = MakeSkill(flags);
		mti->ClassFilter = (flags >> 5) & 7;
		mti->flags &= ~(0x7u | 0xE0u);
		if (Level->flags2 & LEVEL2_HEXENHACK) mti->flags &= 0x7FF;
		mti->Gravity = 1;
		mti->RenderStyle = 19;
		mti->Alpha = -1;
		mti->Health = 1;
		mti->FloatbobPhase = -1;
		mti->friendlyseeblocks = -1;
	}
}

void MapLoader::GetPolySpots(MapData*, TArray<FNodeBuilder::FPolyStart>& spots, TArray<FNodeBuilder::FPolyStart>& anchors)
{
	for (const FMapThing& thing : MapThingsConverted)
	{
		const EditorNumberEntry* info = thing.info;
		if (info == nullptr || info->Type != nullptr) continue;
		if (info->Special < SMT_PolyAnchor || info->Special > SMT_PolySpawnHurt) continue;
		FNodeBuilder::FPolyStart spot;
		spot.PolyNum = thing.angle;
		spot.X = int(thing.pos.X * 65536);
		spot.Y = int(thing.pos.Y * 65536);
		(info->Special == SMT_PolyAnchor ? anchors : spots).Push(spot);
	}
}
