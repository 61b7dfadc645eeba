// The record helpers that sector movers and the map loader share.
#include "level/mapload/map_records.h"

void line_t::AdjustLine()
{
	delta.X = v2->p.X - v1->p.X;
	delta.Y = v2->p.Y - v1->p.Y;
	if (v1->p.X < v2->p.X)
	{
		bbox[BOXLEFT] = v1->p.X;
		bbox[BOXRIGHT] = v2->p.X;
	}
	else
	{
		bbox[BOXLEFT] = v2->p.X;
		bbox[BOXRIGHT] = v1->p.X;
	}
	if (v1->p.Y < v2->p.Y)
	{
		bbox[BOXBOTTOM] = v1->p.Y;
		bbox[BOXTOP] = v2->p.Y;
	}
	else
	{
		bbox[BOXBOTTOM] = v2->p.Y;
		bbox[BOXTOP] = v1->p.Y;
	}
}

void sector_t::CheckOverlap()
{
	// Only flat planes can be compared by height alone; a floor at -D and a
	// ceiling at D.
	PlanesOverlap = !floorplane.isSlope() && !ceilingplane.isSlope() && -floorplane.D > ceilingplane.D;
}

static int PlaneLight(const sector_t& sector, int pos)
{
	// Plane flag 0x1: the plane's light does not add to the sector's.
	const sector_t::splane& plane = sector.planes[pos];
	if (plane.Flags & 1) return plane.Light;
	// Not limited to the 0..255 of a light level: a bright plane of a
	// bright sector keeps its surplus, which the renderers clamp.
	const int light = sector.lightlevel + plane.Light;
	return light < -32768 ? -32768 : light > 32767 ? 32767 : light;
}

int sector_t::GetFloorLight() const
{
	return PlaneLight(*this, floor);
}

int sector_t::GetCeilingLight() const
{
	return PlaneLight(*this, ceiling);
}
