// Map set-up from specials: the sequence that turns line specials and
// sector types into thinkers, links and flags once the map is loaded, with
// the "static" line specials that only the loader interprets.
#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "level/setup/line_action_numbers.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "simulation/movement/midtex_3d.h"
#include "simulation/specials/sector_effects.h"
#include "utility/dmath.h"
#include "level/level_object.h"

namespace
{

enum
{
	Init_Gravity = 0,
	Init_Damage = 2,
	Init_SectorLink = 3,
	Init_TransferSky = 255,
};

double LineLength(const line_t& line)
{
	return dm_sqrt(line.delta.X * line.delta.X + line.delta.Y * line.delta.Y);
}

// Lifts that repeat are marked so that things standing on them are carried
// smoothly; one-shot lifts never move again after their trip.
void MarkLift(FLevelLocals* level, const line_t& line)
{
	if (!(line.flags & 0x200)) return;
	if (line.args[0] != 0)
	{
		for (int index : SectorsTagged(level, line.args[0])) level->sectors[unsigned(index)].MoreFlags |= SECMF_LIFT;
	}
	else if (line.backsector != nullptr)
	{
		line.backsector->MoreFlags |= SECMF_LIFT;
	}
}

}

void MapLoader::SpawnFriction()
{
	for (line_t& line : Level->lines)
	{
		if (line.special != Sector_SetFriction) continue;
		int amount = line.args[1];
		if (amount != 0)
		{
			if (amount > 200) amount = 200;
		}
		else
		{
			amount = int(LineLength(line));
		}
		P_SetSectorFriction(Level, line.args[0], amount, false);
		line.special = 0;
	}
}

void MapLoader::SpawnSpecials()
{
	SetupPortals();

	for (sector_t& sector : Level->sectors)
	{
		if (sector.special != 0) InitSectorSpecial(&sector);
	}

	// After the sector types, so that the ExtraData records' damage and
	// flags win.
	ProcessEDSectors();

	SpawnScrollers();
	SpawnFriction();
	SpawnPushers();

	if (const PClass* skyCam = PClass::FindClass("SkyCamCompat"))
	{
		FThinkerIterator it(Level, skyCam);
		while (auto* thing = static_cast<AActor*>(it.Next())) SpawnSkybox(thing);
	}

	for (line_t& line : Level->lines)
	{
		switch (line.special)
		{
		case Transfer_WallLight:
			SpawnLevelThinker<DWallLightTransfer>(Level, STAT_LIGHTTRANSFER, line.frontsector, line.args[0], uint8_t(line.args[1]));
			break;
		case Sector_Attach3dMidtex:
			P_Attach3dMidtexLinesToSector(line.frontsector, line.args[0], line.args[1], line.args[2] != 0);
			break;
		case Sector_SetLink:
			if (line.args[0] == 0) P_AddSectorLinks(line.frontsector, line.args[1], line.args[2], line.args[3]);
			break;
		case Sector_SetPortal:
			SpawnSectorPortalLine(&line);
			break;
		case Line_SetPortal:
		case Line_QuickPortal:
			SpawnLinePortal(&line);
			break;
		case Static_Init:
			SpawnStaticInit(line);
			break;
		case Transfer_Heights:
			SpawnTransferHeights(line);
			break;
		case Transfer_FloorLight:
			SpawnLevelThinker<DLightTransfer>(Level, STAT_LIGHTTRANSFER, line.frontsector, line.args[0], true);
			break;
		case Transfer_CeilingLight:
			SpawnLevelThinker<DLightTransfer>(Level, STAT_LIGHTTRANSFER, line.frontsector, line.args[0], false);
			break;
		case Plat_DownWaitUpStay:
		case Plat_UpWaitDownStay:
		case Plat_UpNearestWaitDownStay:
		case Plat_DownWaitUpStayLip:
			MarkLift(Level, line);
			break;
		case Generic_Lift:
			if (line.args[3] == 1) MarkLift(Level, line);
			break;
		default:
			break;
		}
	}

	Level->Behaviors.StartTypedScripts(1, nullptr, false, 0, false);
}

void MapLoader::SpawnStaticInit(line_t& line)
{
	switch (line.args[1])
	{
	case Init_Gravity:
	{
		const double gravity = LineLength(line) / 100;
		for (int index : SectorsTagged(Level, line.args[0])) Level->sectors[unsigned(index)].gravity = gravity;
		break;
	}
	case Init_Damage:
	{
		const int amount = int(LineLength(line));
		for (int index : SectorsTagged(Level, line.args[0]))
		{
			sector_t& sector = Level->sectors[unsigned(index)];
			sector.damageamount = amount;
			sector.damagetype = NAME_None;
			// Short lines hurt slowly, long ones kill at once through armour.
			if (amount < 20)
			{
				sector.damageinterval = 32;
				sector.leakydamage = 0;
			}
			else if (amount < 50)
			{
				sector.damageinterval = 32;
				sector.leakydamage = 5;
			}
			else
			{
				sector.damageinterval = 1;
				sector.leakydamage = 256;
			}
		}
		break;
	}
	case Init_SectorLink:
		if (line.args[3] == 0) P_AddSectorLinksByID(line.frontsector, line.args[0], line.args[2]);
		break;
	case Init_TransferSky:
		for (int index : SectorsTagged(Level, line.args[0]))
		{
			Level->sectors[unsigned(index)].sky = (line.Index() + 1) | 0x40000000;
		}
		break;
	default:
		break;
	}
}

void MapLoader::SpawnTransferHeights(line_t& line)
{
	sector_t* control = line.frontsector;
	if (control == nullptr) return;
	const int flags = line.args[1];
	if (flags & 2) control->MoreFlags |= SECMF_FAKEFLOORONLY;
	if (flags & 4) control->MoreFlags |= SECMF_CLIPFAKEPLANES;
	if (flags & 8) control->MoreFlags |= SECMF_UNDERWATER;
	else if (forcewater) control->MoreFlags |= SECMF_FORCEDUNDERWATER;
	if (flags & 16) control->MoreFlags |= SECMF_IGNOREHEIGHTSEC;
	else Level->hasheightsecs = true;
	if (flags & 32) control->MoreFlags |= SECMF_NOFAKELIGHT;
	for (int index : SectorsTagged(Level, line.args[0]))
	{
		sector_t& sector = Level->sectors[unsigned(index)];
		sector.heightsec = control;
		if (control->e != nullptr) control->e->fakefloor_sectors.Push(&sector);
		sector.MoreFlags |= control->MoreFlags & SECMF_IGNOREHEIGHTSEC;
	}
}
