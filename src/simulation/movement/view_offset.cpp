#include "simulation/movement/view_offset.h"

#include <algorithm>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/viewpoint.h"
#include "simulation/movement/trace.h"
#include "simulation/movement/world_links.h"

namespace
{

// The renderer mode whose views may leave the map.
constexpr int RenderModeHardware = 4;
// A view stopped by a wall keeps this far off it.
constexpr double WallGap = 5;

int RenderMode()
{
	FBaseCVar* variable = FindCVar("vid_rendermode", nullptr);
	return variable != nullptr ? variable->GetGenericRep(ECVarType::Int).Int : 0;
}

sector_t* SectorAt(FLevelLocals* level, const TVector3<double>& pos)
{
	subsector_t* subsector = PointInRenderSubsector(level, DoubleToFixed(pos.X), DoubleToFixed(pos.Y));
	return subsector != nullptr ? subsector->sector : nullptr;
}

const FSectorPortal* LinkedPortal(const sector_t* sector, int plane)
{
	return PortalBlocksMovement(sector, plane) ? nullptr : SectorPortal(sector, plane);
}

// Follows linked portals of the plane while the view is beyond them. Each
// further hop must lie strictly further along than the last, so that a
// malformed cycle of portals cannot hold the frame.
void PassPlanes(FRenderViewpoint& viewpoint, int plane)
{
	const bool down = plane == sector_t::floor;
	bool first = true;
	double lastZ = 0;
	while (viewpoint.ViewSector != nullptr)
	{
		const FSectorPortal* portal = LinkedPortal(viewpoint.ViewSector, plane);
		if (portal == nullptr || portal->mDestination == nullptr)
		{
			return;
		}
		const bool beyond = down ? viewpoint.Pos.Z < portal->mPlaneZ : viewpoint.Pos.Z > portal->mPlaneZ;
		const bool further = first || (down ? portal->mPlaneZ < lastZ : portal->mPlaneZ > lastZ);
		if (!beyond || !further)
		{
			return;
		}
		viewpoint.Pos.X += portal->mDisplacement.X;
		viewpoint.Pos.Y += portal->mDisplacement.Y;
		viewpoint.ViewSector = portal->mDestination;
		lastZ = portal->mPlaneZ;
		first = false;
	}
}

} // namespace

void R_OffsetView(FRenderViewpoint& viewpoint, const TVector3<double>& dir, double distance)
{
	FLevelLocals* level = viewpoint.Level;
	if (level == nullptr || viewpoint.ViewSector == nullptr)
	{
		viewpoint.Pos += dir * distance;
		return;
	}
	const double baseyaw = DAngle::fromRad(dm_atan2(dir.Y, dir.X)).Degrees();
	if (viewpoint.IsAllowedOoB() && RenderMode() == RenderModeHardware)
	{
		viewpoint.Pos += dir * distance;
		if (sector_t* sector = SectorAt(level, viewpoint.Pos))
		{
			viewpoint.ViewSector = sector;
		}
		return;
	}

	FTraceResults trace;
	if (Trace(viewpoint.Pos, viewpoint.ViewSector, dir, distance, 0, 0, nullptr, trace))
	{
		viewpoint.Pos = trace.HitPos - trace.HitVector * std::min(trace.Distance, WallGap);
		if (sector_t* sector = SectorAt(level, viewpoint.Pos))
		{
			viewpoint.ViewSector = sector;
		}
	}
	else
	{
		viewpoint.Pos = trace.HitPos;
		if (trace.HitSector != nullptr)
		{
			viewpoint.ViewSector = trace.HitSector;
		}
	}
	viewpoint.Angles.Yaw += DAngle::fromDeg(trace.SrcAngleFromTarget - baseyaw).Normalized180();

	if (dir.Z < 0)
	{
		PassPlanes(viewpoint, sector_t::floor);
	}
	else if (dir.Z > 0)
	{
		PassPlanes(viewpoint, sector_t::ceiling);
	}
}
