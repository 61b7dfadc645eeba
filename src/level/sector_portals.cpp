// Usability of sector plane portals.

#include "level/sector_portals.h"

#include "world/actor.h"
#include "textures/palette.h"

FSectorPortal* sector_t::ValidatePortal(int which)
{
	if (Level == nullptr || unsigned(Portals[which]) >= Level->sectorPortals.Size())
	{
		return nullptr;
	}
	FSectorPortal* portal = &Level->sectorPortals[unsigned(Portals[which])];
	if (portal->mType == SectorPortalType::SkyViewpoint)
	{
		// The viewpoint may have been destroyed since; reading it any further
		// would touch an object the collector is about to free.
		if (portal->mSkybox != nullptr && (portal->mSkybox->Flags & FlagDestroyed))
		{
			portal->mSkybox = nullptr;
		}
		if (portal->mSkybox == nullptr)
		{
			return nullptr;
		}
	}
	if (portal->mType == SectorPortalType::Linked
		&& (planes[which].Flags & (PLANEF_NORENDER | PLANEF_DISABLED | PLANEF_OBSTRUCTED)))
	{
		return nullptr;
	}
	if ((portal->mFlags & PORTSF_SKYFLATONLY) && GetTexture(which) != skyflatnum)
	{
		return nullptr;
	}
	return portal;
}

void CheckPortalPlane(sector_t* sector, int plane)
{
	FLevelLocals* level = sector->Level;
	if (level == nullptr || unsigned(sector->Portals[plane]) >= level->sectorPortals.Size())
	{
		return;
	}
	const FSectorPortal& portal = level->sectorPortals[unsigned(sector->Portals[plane])];
	if (portal.mType != SectorPortalType::Linked)
	{
		return;
	}
	const double planeZ = sector->GetPlaneTexZ(plane);
	const bool obstructed = plane == sector_t::floor ? planeZ > portal.mPlaneZ : planeZ < portal.mPlaneZ;
	if (obstructed) sector->planes[plane].Flags |= PLANEF_OBSTRUCTED;
	else sector->planes[plane].Flags &= ~PLANEF_OBSTRUCTED;
}
