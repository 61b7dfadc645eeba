// Sector types at level start: the type's bits become sector flags and
// damage, its low byte a light, door, scroller or property.
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "simulation/specials/sector_effects.h"

namespace
{

// A damage setting leaves a sector alone when something (ExtraData, a
// text-map key or an MBF21 exit bit) already gave it one.
void SetupSectorDamage(sector_t* sector, int amount, int interval, int leak, FName type, uint32_t flags)
{
	if (sector->damageamount != 0 || (sector->Flags & (SECF_EXIT1 | SECF_EXIT2))) return;
	sector->damageamount = amount;
	sector->damageinterval = int16_t(interval);
	sector->leakydamage = int16_t(leak);
	sector->damagetype = type;
	sector->Flags = (sector->Flags & ~uint32_t(SECF_DAMAGEFLAGS)) | flags;
}

// Floor scroll speeds of types 201 to 224 in halves of a unit per tic.
const int8_t FloorScrollSpeeds[24][2] = {
	{ 0, 1 }, { 0, 2 }, { 0, 4 }, { -1, 0 }, { -2, 0 }, { -4, 0 }, { 0, -1 }, { 0, -2 },
	{ 0, -4 }, { 1, 0 }, { 2, 0 }, { 4, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, { -1, 1 },
	{ -2, 2 }, { -4, 4 }, { -1, -1 }, { -2, -2 }, { -4, -4 }, { 1, -1 }, { 2, -2 }, { 4, -4 },
};

void FloorScroller(FLevelLocals* level, sector_t* sector, double dx, double dy)
{
	SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_floor, dx, dy, nullptr, sector, nullptr, 0, scw_all, 15);
}

}

void MapLoader::InitSectorSpecial(sector_t* sector)
{
	const int type = sector->special;
	const bool noMBF21 = (Level->i_compatflags2 & 0x4000) && Level->maptype == MAPTYPE_DOOM;

	if (type & 0x400)
	{
		sector->Flags |= SECF_SECRET | SECF_WASSECRET;
		Level->total_secrets++;
	}
	if (type & 0x800) sector->Flags |= SECF_FRICTION;
	if (type & 0x1000) sector->Flags |= SECF_PUSH;
	if ((type & 0x10000) && !noMBF21) sector->Flags |= SECF_KILLMONSTERS;

	const int damageBits = (type >> 8) & 3;
	if ((type & 0x8000) && !noMBF21)
	{
		switch (damageBits)
		{
		case 0: SetupSectorDamage(sector, 999999, 1, 0, FName("InstantDeath"), 0); break;
		case 1: SetupSectorDamage(sector, 1000000, 1, 256, FName("InstantDeath"), 0); break;
		case 2: sector->Flags |= SECF_EXIT1; break;
		case 3: sector->Flags |= SECF_EXIT2; break;
		}
	}
	else
	{
		switch (damageBits)
		{
		case 1: SetupSectorDamage(sector, 5, 32, 0, FName("Fire"), 0); break;
		case 2: SetupSectorDamage(sector, 10, 32, 0, FName("Slime"), 0); break;
		case 3: SetupSectorDamage(sector, 20, 32, 5, FName("Slime"), 0); break;
		default: break;
		}
	}

	sector->special = type & 0xFF;
	SpawnLights(sector);

	const int low = sector->special;
	bool keep = false;
	switch (low)
	{
	case 68: case 80: SetupSectorDamage(sector, 20, 32, 5, FName("Slime"), 0); break;
	case 69: SetupSectorDamage(sector, 10, 32, 0, FName("Slime"), 0); break;
	case 71: case 104: SetupSectorDamage(sector, 5, 32, 0, FName("Slime"), 0); break;
	case 74:
		SpawnLevelThinker<DDoor>(Level, STAT_SECTOREFFECT, sector, 5, 2.0, 0, 0, 1050);
		break;
	case 75: SetupSectorDamage(sector, 20, 32, 256, NAME_None, SECF_ENDGODMODE | SECF_ENDLEVEL); break;
	case 78:
		SpawnLevelThinker<DDoor>(Level, STAT_SECTOREFFECT, sector, 3, 2.0, 150, 0, 10500);
		break;
	case 79:
		sector->friction = 0.97265625;
		sector->movefactor = 0.0094146728515625;
		sector->Flags |= SECF_FRICTION;
		break;
	case 82: SetupSectorDamage(sector, 5, 16, 256, FName("Fire"), SECF_DMGTERRAINFX); break;
	case 83: SetupSectorDamage(sector, 8, 16, 256, FName("Fire"), SECF_DMGTERRAINFX); break;
	case 84:
		SetupSectorDamage(sector, 5, 16, 256, FName("Fire"), SECF_DMGTERRAINFX);
		FloorScroller(Level, sector, -4, 0);
		keep = true;
		break;
	case 85: SetupSectorDamage(sector, 4, 32, 0, FName("Slime"), 0); break;
	case 105: SetupSectorDamage(sector, 2, 32, 0, FName("Slime"), SECF_HAZARD); break;
	case 115: SetupSectorDamage(sector, 1000000, 1, 256, FName("InstantDeath"), 0); break;
	case 116: SetupSectorDamage(sector, 4, 32, 0, FName("Slime"), SECF_HAZARD); break;
	case 195: sector->MoreFlags |= SECMF_HIDDEN; break;
	case 196: SetupSectorDamage(sector, -1, 32, 0, NAME_None, 0); break;
	case 200: sector->sky = 0x40000000; break;
	default:
		if (low >= 201 && low <= 224)
		{
			const int8_t* speed = FloorScrollSpeeds[low - 201];
			FloorScroller(Level, sector, speed[0] / 2., speed[1] / 2.);
		}
		else if (low >= 225 && low <= 229)
		{
			CreateScroller(EScroll::sc_floor, -double(1 << (low - 225)) / 2, 0, sector, nullptr, 0);
		}
		// Types outside the table stay for play-time code to read.
		keep = true;
		break;
	}
	if (!keep) sector->special = 0;
}

void MapLoader::SpawnLights(sector_t* sector)
{
	switch (sector->special)
	{
	case 1:
		SpawnLevelThinker<DPhased>(Level, STAT_LIGHT, sector, 48, 63 - (sector->lightlevel & 63));
		break;
	case 2:
	{
		if (auto* light = SpawnLevelThinker<DPhased>(Level, STAT_LIGHT, sector, 0, 0)) light->Propagate();
		break;
	}
	case 65: SpawnLevelThinker<DLightFlash>(Level, STAT_LIGHT, sector); break;
	case 66: case 68: case 84: case 104:
		SpawnLevelThinker<DStrobe>(Level, STAT_LIGHT, sector, 5, 15, false);
		break;
	case 67: SpawnLevelThinker<DStrobe>(Level, STAT_LIGHT, sector, 5, 35, false); break;
	case 72: SpawnLevelThinker<DGlow>(Level, STAT_LIGHT, sector); break;
	case 76: SpawnLevelThinker<DStrobe>(Level, STAT_LIGHT, sector, 5, 35, true); break;
	case 77: SpawnLevelThinker<DStrobe>(Level, STAT_LIGHT, sector, 5, 15, true); break;
	case 81: SpawnLevelThinker<DFireFlicker>(Level, STAT_LIGHT, sector); break;
	default: break;
	}
}
