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

void sector_t::SetPlaneTexZ(int pos, double value, bool dirty)
{
	planes[pos].TexZ = value;
	if (dirty) MarkVerticesDirty();
	CheckOverlap();
}

void sector_t::MarkVerticesDirty()
{
	const auto mark = [](sector_t* s) {
		for (int i = 0; i < s->LinesCount; i++)
		{
			s->Lines[i]->v1->dirty = true;
			s->Lines[i]->v2->dirty = true;
		}
	};
	mark(this);
	if (e == nullptr) return;
	for (sector_t* fake : e->fakefloor_sectors) mark(fake);
	for (sector_t* carrier : e->attachedSectors) mark(carrier);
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

void vertex_t::RecalcVertexHeights()
{
	numheights = 0;
	const auto insert = [this](float height) {
		int i = 0;
		while (i < numheights && heightlist[unsigned(i)] < height) i++;
		if (i < numheights && heightlist[unsigned(i)] == height) return;
		if (unsigned(numheights) >= heightlist.Size()) heightlist.Resize(unsigned(numheights) + 1);
		for (int j = numheights; j > i; j--) heightlist[unsigned(j)] = heightlist[unsigned(j - 1)];
		heightlist[unsigned(i)] = height;
		numheights++;
	};
	for (sector_t* sector : sectors)
	{
		insert(float(sector->ceilingplane.ZatPoint(p.X, p.Y)));
		insert(float(sector->floorplane.ZatPoint(p.X, p.Y)));
	}
	// Two heights are the wall's own top and bottom: nothing to split at.
	if (numheights <= 2) numheights = 0;
	dirty = false;
}
