#include "render/scene/wall_portal.h"

#include <algorithm>
#include <cstring>

#include "render/scene/draw_info.h"

const char* HWWallPortal::GetName()
{
	static const char* const names[] = {"Sky", "Horizon", "Skybox", "Sectorstack", "Planemirror", "Mirror", "LineToLine"};
	return kind >= 0 && kind < 7 ? names[kind] : "Portal";
}

namespace
{

const void* SourceOf(int kind, const HWWall& wall)
{
	if (kind == PortalMirror) return wall.seg != nullptr ? wall.seg->linedef : nullptr;
	return wall.portalRecord;
}

} // namespace

HWPortal* FindWallPortal(HWDrawInfo* di, int kind, const HWWall& wall)
{
	if (kind == PortalSky || kind == PortalHorizon)
	{
		// Records of the same look share one portal, wherever they were made.
		for (HWPortal* portal : di->portals)
		{
			auto* candidate = dynamic_cast<HWWallPortal*>(portal);
			if (candidate == nullptr || candidate->kind != kind) continue;
			const bool same = kind == PortalSky ? memcmp(&candidate->sky, wall.sky, sizeof(HWSkyInfo)) == 0
												: memcmp(&candidate->horizon, wall.horizon, sizeof(HWHorizonInfo)) == 0;
			if (same) return portal;
		}
		return nullptr;
	}
	return di->FindPortal(SourceOf(kind, wall));
}

HWPortal* MakeWallPortal(HWDrawInfo* di, int kind, const HWWall& wall)
{
	HWPortal* portal;
	if (kind == PortalSectorStack)
	{
		portal = new HWSectorStackPortal(&portalState, wall.portalGroup);
	}
	else
	{
		auto* made = new HWWallPortal(&portalState, kind, SourceOf(kind, wall));
		if (kind == PortalSky && wall.sky != nullptr)
		{
			made->sky = *wall.sky;
			made->source = &made->sky;
		}
		if (kind == PortalHorizon && wall.horizon != nullptr)
		{
			made->horizon = *wall.horizon;
			made->source = &made->horizon;
		}
		portal = made;
	}
	di->portals.Push(portal);
	return portal;
}

void AddWallToPortal(HWPortal* portal, const HWWall& wall)
{
	if (auto* wallPortal = dynamic_cast<HWWallPortal*>(portal)) wallPortal->lines.Push(wall);
	double* box = portal->boundingBox;
	for (int end = 0; end < 2; end++)
	{
		const double x = end == 0 ? wall.glseg.x1 : wall.glseg.x2;
		const double y = end == 0 ? wall.glseg.y1 : wall.glseg.y2;
		box[0] = std::min(box[0], x);
		box[1] = std::min(box[1], y);
		box[2] = std::max(box[2], x);
		box[3] = std::max(box[3], y);
	}
}
