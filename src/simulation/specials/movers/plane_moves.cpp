// The two plane-moving primitives every mover calls once per tic. They move a
// plane one step in plane distances (D), re-fit the sector's things, move
// what is attached to the plane, and undo the step when the crush rules say
// so.

#include "level/level_locals.h"
#include "simulation/movement/midtex_3d.h"
#include "simulation/movement/sector_changes.h"
#include "simulation/specials/movers/linked_sectors.h"
#include "simulation/specials/movers/sector_queries.h"

namespace
{


bool LinkedPortal(const sector_t* sector, int plane)
{
	const FLevelLocals* level = sector->Level;
	const int index = sector->Portals[plane];
	if (level == nullptr || unsigned(index) >= level->sectorPortals.Size()) return false;
	return level->sectorPortals[unsigned(index)].mType == SectorPortalType::Linked;
}

bool FloorMoveAllowed(const sector_t* sector)
{
	return sector->Level != nullptr && (sector->Level->i_compatflags2 & COMPATF2_FLOORMOVE);
}

// One plane of one sector during one step: re-fit, undo and settle as the
// step's rules name them.
struct PlaneStep
{
	sector_t* sector;
	secplane_t& plane;
	int which;
	int crush;
	bool instant;
	double lastpos;

	bool Refit(double amount) { return P_ChangeSector(sector, crush, amount, which, false, instant); }

	void Undo(double amount)
	{
		plane.D = lastpos;
		P_ChangeSector(sector, crush, amount, which, true, instant);
		P_Scroll3dMidtex(sector, crush, amount, which != 0, instant);
		P_MoveLinkedSectors(sector, crush, amount, which != 0, instant);
	}

	void Settle(double amount)
	{
		sector->AddPlaneTexZ(which, amount);
		if (which == sector_t::floor) AdjustFloorClip(sector);
	}
};

}

void sector_t::AddPlaneTexZ(int pos, double delta)
{
	planes[pos].TexZ += delta;
	MarkVertexHeightsDirty(this);
	CheckOverlap();
}

bool sector_t::MoveAttached(int crush, double move, int floorOrCeiling, bool resetfailed, bool instant)
{
	const bool ceiling = floorOrCeiling != 0;
	if (!P_Scroll3dMidtex(this, crush, move, ceiling, instant) && resetfailed)
	{
		P_Scroll3dMidtex(this, crush, -move, ceiling, instant);
		return false;
	}
	if (!P_MoveLinkedSectors(this, crush, move, ceiling, instant) && resetfailed)
	{
		P_MoveLinkedSectors(this, crush, -move, ceiling, instant);
		P_Scroll3dMidtex(this, crush, -move, ceiling, instant);
		return false;
	}
	return true;
}

EMoveOutcome sector_t::MoveFloor(double speed, double dest, int crush, int direction, bool hexencrush, bool instant)
{
	secplane_t& plane = floorplane;
	PlaneStep step{ this, plane, floor, crush, instant, plane.D };
	const auto reach = [&]() {
		const double move = (dest - step.lastpos) * plane.negiC;
		if (!MoveAttached(crush, move, floor, true, instant)) return EMoveOutcome::Blocked;
		plane.D = dest;
		if (step.Refit(move)) step.Undo(-move);
		else step.Settle(move);
		return EMoveOutcome::Arrived;
	};
	if (direction == -1)
	{
		const double movedest = plane.D + plane.normal.Z * speed;
		if (movedest >= dest) return reach();
		if (!MoveAttached(crush, -speed, floor, true, instant)) return EMoveOutcome::Blocked;
		plane.D = movedest;
		if (step.Refit(-speed))
		{
			step.Undo(speed);
			return EMoveOutcome::Blocked;
		}
		step.Settle((plane.D - step.lastpos) * plane.negiC);
		return EMoveOutcome::Moving;
	}
	if (direction == 1)
	{
		// A flat floor never passes a flat ceiling, unless the ceiling leads
		// on through a linked portal or the level lets floors pass.
		if (!plane.isSlope() && !ceilingplane.isSlope() && !LinkedPortal(this, ceiling) && !FloorMoveAllowed(this) &&
			ceilingplane.D < -dest)
		{
			dest = -ceilingplane.D;
		}
		const double movedest = plane.D - plane.normal.Z * speed;
		if (movedest <= dest) return reach();
		if (!MoveAttached(crush, speed, floor, true, instant)) return EMoveOutcome::Blocked;
		plane.D = movedest;
		if (!step.Refit(speed))
		{
			step.Settle((plane.D - step.lastpos) * plane.negiC);
			return EMoveOutcome::Moving;
		}
		// A crushing floor keeps pressing the things it blocks on; one
		// that does not crush, or crushes by the Hexen rule, goes back.
		if (crush < 0 || hexencrush) step.Undo(-speed);
		else step.Settle((plane.D - step.lastpos) * plane.negiC);
		return EMoveOutcome::Blocked;
	}
	return EMoveOutcome::Moving;
}

EMoveOutcome sector_t::MoveCeiling(double speed, double dest, int crush, int direction, bool hexencrush)
{
	secplane_t& plane = ceilingplane;
	PlaneStep step{ this, plane, ceiling, crush, false, plane.D };
	if (direction == -1)
	{
		if (!plane.isSlope() && !floorplane.isSlope() && !LinkedPortal(this, floor) && !FloorMoveAllowed(this) &&
			-floorplane.D > dest)
		{
			dest = -floorplane.D;
		}
		const double movedest = plane.D + plane.normal.Z * speed;
		if (movedest <= dest)
		{
			const double move = (dest - step.lastpos) * plane.negiC;
			if (!MoveAttached(crush, move, ceiling, true, false)) return EMoveOutcome::Blocked;
			plane.D = dest;
			if (!step.Refit(move)) step.Settle(move);
			// A crusher that lands exactly on its destination stays there.
			else if (crush >= 0 && !hexencrush && movedest == dest) step.Settle(move);
			else step.Undo(-move);
			return EMoveOutcome::Arrived;
		}
		if (!MoveAttached(crush, -speed, ceiling, true, false)) return EMoveOutcome::Blocked;
		plane.D = movedest;
		if (!step.Refit(-speed))
		{
			step.Settle((plane.D - step.lastpos) * plane.negiC);
			return EMoveOutcome::Moving;
		}
		if (crush < 0 || hexencrush) step.Undo(speed);
		else step.Settle((plane.D - step.lastpos) * plane.negiC);
		return EMoveOutcome::Blocked;
	}
	if (direction == 1)
	{
		const double movedest = plane.D - plane.normal.Z * speed;
		if (movedest >= dest)
		{
			const double move = (dest - step.lastpos) * plane.negiC;
			if (!MoveAttached(crush, move, ceiling, true, false)) return EMoveOutcome::Blocked;
			plane.D = dest;
			if (step.Refit(move)) step.Undo(-move);
			else step.Settle(move);
			return EMoveOutcome::Arrived;
		}
		if (!MoveAttached(crush, speed, ceiling, true, false)) return EMoveOutcome::Blocked;
		plane.D = movedest;
		if (step.Refit(speed))
		{
			// A rising ceiling never keeps crushing.
			step.Undo(-speed);
			return EMoveOutcome::Blocked;
		}
		step.Settle((plane.D - step.lastpos) * plane.negiC);
		return EMoveOutcome::Moving;
	}
	return EMoveOutcome::Moving;
}
