// Portals declared by marker things and line specials.
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "level/setup/line_action_numbers.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "level/tag_manager.h"
#include "textures/palette.h"
#include "utility/printf.h"

#include <algorithm>

namespace
{

enum
{
	PORTS_STACKEDSECTORTHING = SectorPortalType::StackedSector,
	PORTS_PORTAL = SectorPortalType::Portal,
	PORTS_LINKEDPORTAL = SectorPortalType::Linked,
	PORTS_PLANE = SectorPortalType::Plane,
	PORTS_HORIZON = SectorPortalType::Horizon,
};

bool IsDestroyed(const AActor* thing)
{
	return thing == nullptr || (thing->Flags & FlagDestroyed);
}

DVector2 LineCentre(const line_t* line)
{
	return { line->v1->fX() + line->delta.X / 2, line->v1->fY() + line->delta.Y / 2 };
}

// A stack marker and its partner, the marker of the other end with the same
// tid, make the plane of the marker's sector a stacked-sector portal; the
// marker's first argument gives an opaque plane its translucency.
void SetupStackPortal(FLevelLocals* level, AActor* point, int plane, FName partnerClass)
{
	if (point->tid == 0 || point->Sector == nullptr) return;
	AActor* partner = nullptr;
	TThinkerIterator<AActor> it(level);
	for (AActor* thing = it.Next(); thing != nullptr && partner == nullptr; thing = it.Next())
	{
		if (thing->tid == point->tid && thing->GetClass()->IsDescendantOf(partnerClass)) partner = thing;
	}
	if (partner == nullptr) return;
	partner->target = point;
	if (point->Sector->planes[plane].alpha == 1.0)
	{
		point->Sector->SetAlpha(plane, std::clamp(point->args[0], 0, 255) / 255.);
	}
	point->Sector->Portals[plane] = int(level->GetStackPortal(partner, plane));
}

}

void MapLoader::SetupFloorPortal(AActor* point)
{
	static const FName lowerClass("LowerStackLookOnly");
	SetupStackPortal(Level, point, sector_t::floor, lowerClass);
}

void MapLoader::SetupCeilingPortal(AActor* point)
{
	static const FName upperClass("UpperStackLookOnly");
	SetupStackPortal(Level, point, sector_t::ceiling, upperClass);
}

void MapLoader::SetupPortals()
{
	const PClass* stackPoint = PClass::FindClass("StackPoint");
	if (stackPoint != nullptr)
	{
		static const FName upper("UpperStackLookOnly"), lower("LowerStackLookOnly");
		FThinkerIterator it(Level, stackPoint);
		while (auto* point = static_cast<AActor*>(it.Next()))
		{
			if (point->GetClass()->IsDescendantOf(upper)) SetupFloorPortal(point);
			else if (point->GetClass()->IsDescendantOf(lower)) SetupCeilingPortal(point);
			point->special1 = 0;
		}
	}

	TArray<FSectorPortal>& portals = Level->sectorPortals;
	for (FSectorPortal& portal : portals)
	{
		if (portal.mType != PORTS_STACKEDSECTORTHING || portal.mSkybox == nullptr) continue;
		if (IsDestroyed(portal.mSkybox))
		{
			portal.mSkybox = nullptr;
			continue;
		}
		const AActor* target = portal.mSkybox->target;
		for (unsigned j = 0; j < portals.Size(); j++)
		{
			if (portals[j].mType == PORTS_STACKEDSECTORTHING && portals[j].mSkybox != nullptr && portals[j].mSkybox == target)
			{
				portal.mPartner = j;
			}
		}
	}
	for (FSectorPortal& portal : portals)
	{
		if (portal.mType != PORTS_STACKEDSECTORTHING || portal.mSkybox == nullptr) continue;
		if (IsDestroyed(portal.mSkybox))
		{
			portal.mSkybox = nullptr;
			continue;
		}
		const AActor* target = portal.mSkybox->target;
		if (target != nullptr)
		{
			portal.mDisplacement = { portal.mSkybox->pos.X - target->pos.X, portal.mSkybox->pos.Y - target->pos.Y };
		}
		portal.mSkybox = nullptr;
	}
}

void MapLoader::SetPortal(sector_t* sector, int plane, unsigned portalIndex, double alpha)
{
	const FSectorPortal& portal = Level->sectorPortals[portalIndex];
	const bool skyOnly = portal.mFlags & PORTSF_SKYFLATONLY;
	auto currentType = [&](int which) {
		const unsigned current = unsigned(sector->Portals[which]);
		return current < Level->sectorPortals.Size() ? Level->sectorPortals[current].mType : 0;
	};
	if (plane == 1 || plane == 2)
	{
		if (currentType(sector_t::ceiling) == PORTS_SKYVIEWPOINT)
		{
			sector->Portals[sector_t::ceiling] = int(portalIndex);
			if (sector->planes[sector_t::ceiling].alpha == 1.0) sector->SetAlpha(sector_t::ceiling, alpha);
			if (skyOnly) sector->SetTexture(sector_t::ceiling, skyflatnum);
		}
	}
	if (plane == 0 || plane == 2)
	{
		if (currentType(sector_t::floor) == PORTS_SKYVIEWPOINT) sector->Portals[sector_t::floor] = int(portalIndex);
		if (sector->planes[sector_t::floor].alpha == 1.0) sector->SetAlpha(sector_t::floor, alpha);
		if (skyOnly) sector->SetTexture(sector_t::floor, skyflatnum);
	}
}

void MapLoader::CopyPortal(int sectortag, int plane, unsigned portalIndex, double alpha, bool tolines)
{
	for (int index : SectorsTagged(Level, sectortag)) SetPortal(&Level->sectors[unsigned(index)], plane, portalIndex, alpha);

	for (line_t& line : Level->lines)
	{
		if (line.special != Sector_SetPortal || line.args[1] != 1 || line.args[3] != sectortag) continue;
		if (line.args[2] != 3 && line.args[2] != plane) continue;
		if (line.args[0] == 0)
		{
			if (line.frontsector != nullptr) SetPortal(line.frontsector, plane, portalIndex, alpha);
		}
		else
		{
			for (int index : SectorsTagged(Level, line.args[0]))
			{
				SetPortal(&Level->sectors[unsigned(index)], plane, portalIndex, alpha);
			}
		}
	}
	if (!tolines) return;
	for (line_t& line : Level->lines)
	{
		if (line.special != Sector_SetPortal || line.args[1] != 5 || line.args[3] != sectortag) continue;
		if (line.args[0] == 0)
		{
			line.portaltransferred = int(portalIndex);
		}
		else
		{
			for (int index : Level->tagManager.LinesWithID(line.args[0]))
			{
				Level->lines[unsigned(index)].portaltransferred = int(portalIndex);
			}
		}
	}
}

void MapLoader::SpawnPortal(line_t* line, int sectortag, int plane, int bytealpha, int linked)
{
	if (plane < 0 || plane > 2 || (linked && plane == 2)) return;
	for (line_t& partner : Level->lines)
	{
		if (partner.special != Sector_SetPortal || partner.args[0] != sectortag || partner.args[1] != linked
			|| partner.args[2] != plane || partner.args[3] != 1)
		{
			continue;
		}
		const DVector2 from = LineCentre(line), to = LineCentre(&partner);
		const unsigned index = Level->GetPortal(linked ? PORTS_LINKEDPORTAL : PORTS_PORTAL, plane, line->frontsector,
			partner.frontsector, { to.X - from.X, to.Y - from.Y });
		CopyPortal(sectortag, plane, index, bytealpha / 255., false);
		return;
	}
}

void MapLoader::SpawnSectorPortalLine(line_t* line)
{
	const int type = line->args[1];
	if ((type == 0 || type == 6) && line->args[3] == 0)
	{
		SpawnPortal(line, line->args[0], line->args[2], line->args[4], type);
	}
	else if (type == 3 || type == 4)
	{
		const unsigned index =
			Level->GetPortal(type == 3 ? PORTS_PLANE : PORTS_HORIZON, line->args[2], line->frontsector, nullptr, {});
		CopyPortal(line->args[0], line->args[2], index, 0, true);
	}
}

void MapLoader::SpawnLinePortal(line_t* line)
{
	int type = line->args[2];
	if (line->special == Line_QuickPortal) type = line->args[0] == 0 ? 3 : 0;

	if ((type >= 0 && type <= 3) || line->special == Line_QuickPortal)
	{
		line_t* destination = line->special == Line_QuickPortal
			? Level->FindPortalDestination(line, Level->tagManager.GetFirstLineID(line->Index()), Line_QuickPortal)
			: Level->FindPortalDestination(line, line->args[0], -1);
		FLinePortal portal;
		portal.mOrigin = line;
		portal.mDestination = destination;
		portal.mType = uint8_t(type);
		if (type == 3 || line->special == Line_QuickPortal) portal.mAlign = 0;
		else portal.mAlign = uint8_t(line->args[3] < 3 && line->args[3] >= 0 ? line->args[3] : 0);
		if (portal.mType == 2 && portal.mAlign != 0)
		{
			Printf("\034GWarning: z-offsetting not allowed for interactive portals. Changing line %d to "
				   "teleport-portal!\n",
				line->Index());
			portal.mType = 1;
		}
		portal.mDefFlags = portal.mType == 0 ? 1 : portal.mType == 1 ? 7 : 15;
		line->portalindex = int(Level->linePortals.Push(portal));
		return;
	}
	if (type == 4 && line->args[0] == 0)
	{
		const int id = Level->tagManager.GetFirstLineID(line->Index());
		for (line_t& other : Level->lines)
		{
			if (&other == line || other.special != Line_SetPortal || other.args[0] != 1) continue;
			if (Level->tagManager.GetFirstLineID(other.Index()) != id) continue;
			FLinePortal there;
			there.mOrigin = line;
			there.mDestination = &other;
			there.mType = 3;
			there.mDefFlags = 15;
			line->portalindex = int(Level->linePortals.Push(there));
			FLinePortal back;
			back.mOrigin = &other;
			back.mDestination = line;
			back.mType = 3;
			back.mDefFlags = 15;
			other.portalindex = int(Level->linePortals.Push(back));
		}
	}
}

void MapLoader::SpawnSkybox(AActor* origin)
{
	if (origin->Sector == nullptr)
	{
		Printf("Sector not initialized for SkyCamCompat\n");
		subsector_t* sub = Level->PointInSubsector(origin->pos.X, origin->pos.Y);
		origin->Sector = sub != nullptr ? sub->sector : nullptr;
		if (origin->Sector == nullptr) return;
	}
	sector_t* sector = origin->Sector;
	for (int i = 0; i < sector->LinesCount; i++)
	{
		line_t* line = sector->Lines[i];
		if (line->special == Sector_SetPortal && line->args[1] == 2)
		{
			CopyPortal(line->args[0], line->args[2], Level->GetSkyboxPortal(origin), 0, true);
			return;
		}
	}
}
