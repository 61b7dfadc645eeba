// Sloped floors and ceilings: aligned to a neighbour (Plane_Align), copied
// from a tagged sector (Plane_Copy), made by slope things, and from vertex
// heights on triangular sectors.
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/setup/line_action_numbers.h"
#include "level/mapload/map_loader.h"
#include "level/tag_manager.h"
#include "utility/dmath.h"
#include "utility/printf.h"

#include <algorithm>
#include <map>

namespace
{

enum
{
	Plane_Copy = 118,
};

DVector3 Cross(const DVector3& a, const DVector3& b)
{
	return { a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X };
}

double Length(const DVector3& v)
{
	return dm_sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

DVector3 Normalized(const DVector3& v)
{
	const double length = Length(v);
	if (length == 0) return v;
	return { v.X / length, v.Y / length, v.Z / length };
}

// Floors face up and ceilings down, whichever way round the cross product
// came out.
void SetPlane(secplane_t& plane, DVector3 normal, const DVector3& point, bool ceiling, bool orient)
{
	if (orient && ((!ceiling && normal.Z < 0) || (ceiling && normal.Z > 0)))
	{
		normal = { -normal.X, -normal.Y, -normal.Z };
	}
	plane.normal = normal;
	plane.D = -(normal.X * point.X + normal.Y * point.Y + normal.Z * point.Z);
	plane.negiC = normal.Z != 0 ? -1 / normal.Z : 0;
}

bool IsSlopeThing(const FMapThing& thing, int first, int last)
{
	return thing.info != nullptr && thing.info->Type == nullptr && thing.info->Special >= first
		&& thing.info->Special <= last;
}

// The product the old fixed-point code formed: two 16.16 factors multiplied
// as 32-bit integers, wrapping, and read back as a fraction of 2^32.
double OverflowProduct(double a, double b)
{
	const int32_t product = int32_t(uint32_t(DoubleToFixed(a)) * uint32_t(DoubleToFixed(b)));
	return product / 4294967296.;
}

}

void MapLoader::SlopeLineToPoint(int lineid, const DVector3& pos, bool slopeCeil)
{
	for (int index : Level->tagManager.LinesWithID(lineid))
	{
		line_t* line = &Level->lines[unsigned(index)];
		const double side = (pos.Y - line->v1->fY()) * line->delta.X + line->delta.Y * (line->v1->fX() - pos.X);
		sector_t* sector = side > 1 / 65536. ? line->backsector : line->frontsector;
		if (sector == nullptr) continue;
		secplane_t& plane = slopeCeil ? sector->ceilingplane : sector->floorplane;
		const double z1 = plane.ZatPoint(line->v1->fX(), line->v1->fY());
		const double z2 = plane.ZatPoint(line->v2->fX(), line->v2->fY());
		const DVector3 along { line->delta.X, line->delta.Y, z2 - z1 };
		const DVector3 toPoint { pos.X - line->v1->fX(), pos.Y - line->v1->fY(), pos.Z - z1 };
		const DVector3 normal = Cross(along, toPoint);
		const double length = Length(normal);
		if (length == 0)
		{
			Printf("Slope thing at (%f,%f) lies directly on its target line.\n", pos.X, pos.Y);
			return;
		}
		SetPlane(plane, { normal.X / length, normal.Y / length, normal.Z / length }, pos, slopeCeil, true);
	}
}

void MapLoader::SetSlope(secplane_t* plane, bool setCeil, int xyangi, int zangi, const DVector3& pos)
{
	int zAngle = std::clamp(zangi, 1, 179);
	if (setCeil) zAngle += 180;
	const uint32_t xy = DegreesToBAM(xyangi);
	const uint32_t z = DegreesToBAM(zAngle);
	DVector3 normal;
	if (Level->forcedbcompatflags & BCOMPATF_SETSLOPEOVERFLOW)
	{
		normal.X = OverflowProduct(fasttrig.cos(z), fasttrig.cos(xy));
		normal.Y = OverflowProduct(fasttrig.cos(z), fasttrig.sin(xy));
	}
	else
	{
		normal.X = fasttrig.cos(z) * fasttrig.cos(xy);
		normal.Y = fasttrig.cos(z) * fasttrig.sin(xy);
	}
	normal.Z = fasttrig.sin(z);
	SetPlane(*plane, Normalized(normal), pos, setCeil, false);
}

void MapLoader::VavoomSlope(sector_t* sec, int id, const DVector3& pos, int which)
{
	for (int i = 0; i < sec->LinesCount; i++)
	{
		line_t* line = sec->Lines[i];
		if (line->args[0] != id) continue;
		const double h = sec->GetPlaneTexZ(which);
		const DVector3 a { pos.X - line->v1->fX(), pos.Y - line->v1->fY(), pos.Z - h };
		const DVector3 b { pos.X - line->v2->fX(), pos.Y - line->v2->fY(), pos.Z - h };
		const DVector3 normal = Cross(b, a);
		const double length = Length(normal);
		if (length == 0)
		{
			Printf("Slope thing at (%f,%f) lies directly on its target line.\n", pos.X, pos.Y);
			return;
		}
		secplane_t& plane = which == 0 ? sec->floorplane : sec->ceilingplane;
		SetPlane(plane, { normal.X / length, normal.Y / length, normal.Z / length }, pos, which != 0, true);
		return;
	}
}

void MapLoader::SetSlopesFromVertexHeights(TArray<FMapThing>& things, TArray<int>& oldvertextable)
{
	std::map<unsigned, double> heights[2];

	for (FMapThing& thing : things)
	{
		if (!IsSlopeThing(thing, SMT_VertexFloorZ, SMT_VertexCeilingZ)) continue;
		const int which = thing.info->Special == SMT_VertexFloorZ ? 0 : 1;
		for (unsigned i = 0; i < Level->vertexes.Size(); i++)
		{
			const vertex_t& vertex = Level->vertexes[i];
			if (vertex.fX() == thing.pos.X && vertex.fY() == thing.pos.Y) heights[which][i] = thing.pos.Z;
		}
		thing.EdNum = 0;
	}

	for (unsigned k = 0; k < vertexdatas.Size(); k++)
	{
		const int mapped = oldvertextable.Size() > 0 ? (k < oldvertextable.Size() ? oldvertextable[k] : -1) : int(k);
		// A record for a vertex the node builder dropped has nothing to set.
		if (mapped < 0 || unsigned(mapped) >= Level->vertexes.Size()) continue;
		const TextMapVertexHeights& record = vertexdatas[k];
		if (record.flags & 1) heights[1][unsigned(mapped)] = record.zCeiling;
		if (record.flags & 2) heights[0][unsigned(mapped)] = record.zFloor;
	}
	vertexdatas.Reset();

	if (heights[0].empty() && heights[1].empty()) return;

	for (sector_t& sector : Level->sectors)
	{
		if (sector.LinesCount != 3) continue;
		vertex_t* corners[3];
		corners[0] = sector.Lines[0]->v1;
		corners[1] = sector.Lines[0]->v2;
		corners[2] = sector.Lines[1]->v1;
		if (corners[2] == corners[0] || corners[2] == corners[1]) corners[2] = sector.Lines[1]->v2;

		for (int which = 0; which < 2; which++)
		{
			bool any = false;
			DVector3 points[3];
			for (int c = 0; c < 3; c++)
			{
				const unsigned index = unsigned(corners[c] - Level->vertexes.Data());
				auto found = heights[which].find(index);
				any |= found != heights[which].end();
				const double z = found != heights[which].end() ? found->second : sector.GetPlaneTexZ(which);
				points[c] = { corners[c]->fX(), corners[c]->fY(), z };
			}
			if (!any) continue;
			const DVector3 edge1 { points[0].X - points[2].X, points[0].Y - points[2].Y, points[0].Z - points[2].Z };
			const DVector3 edge2 { points[1].X - points[2].X, points[1].Y - points[2].Y, points[1].Z - points[2].Z };
			const DVector3 normal = Cross(edge1, edge2);
			const double length = Length(normal);
			if (length == 0) continue;
			secplane_t& plane = which == 0 ? sector.floorplane : sector.ceilingplane;
			SetPlane(plane, { normal.X / length, normal.Y / length, normal.Z / length }, points[2], which != 0, true);
		}
	}
}

void MapLoader::SpawnSlopeMakers(TArray<FMapThing>& things, TArray<int>& oldvertextable)
{
	for (FMapThing& thing : things)
	{
		if (!IsSlopeThing(thing, SMT_SlopeFloorPointLine, SMT_VavoomCeiling)) continue;
		const int kind = thing.info->Special;
		subsector_t* sub = Level->PointInSubsector(thing.pos.X, thing.pos.Y);
		if (sub == nullptr || sub->sector == nullptr) continue;
		sector_t* sector = sub->sector;
		const bool ceiling = kind == SMT_SlopeCeilingPointLine || kind == SMT_SetCeilingSlope || kind == SMT_VavoomCeiling;
		secplane_t& plane = ceiling ? sector->ceilingplane : sector->floorplane;
		const DVector3 pos { thing.pos.X, thing.pos.Y, thing.pos.Z + plane.ZatPoint(thing.pos.X, thing.pos.Y) };
		if (kind == SMT_SlopeFloorPointLine || kind == SMT_SlopeCeilingPointLine)
		{
			SlopeLineToPoint(thing.args[0], pos, ceiling);
		}
		else if (kind == SMT_SetFloorSlope || kind == SMT_SetCeilingSlope)
		{
			SetSlope(&plane, ceiling, thing.angle, thing.args[0], pos);
		}
		else
		{
			VavoomSlope(sector, thing.thingid, thing.pos, ceiling ? 1 : 0);
		}
		thing.EdNum = 0;
	}

	SetSlopesFromVertexHeights(things, oldvertextable);

	for (FMapThing& thing : things)
	{
		if (!IsSlopeThing(thing, SMT_CopyFloorPlane, SMT_CopyCeilingPlane)) continue;
		CopyPlane(thing.args[0], DVector2 { thing.pos.X, thing.pos.Y }, thing.info->Special == SMT_CopyCeilingPlane);
		thing.EdNum = 0;
	}
}

void MapLoader::CopyPlane(int tag, sector_t* dest, bool copyCeil)
{
	const TArray<int> tagged = SectorsTagged(Level, tag);
	if (tagged.Size() == 0 || dest == nullptr) return;
	const sector_t& source = Level->sectors[unsigned(tagged[0])];
	if (copyCeil) dest->ceilingplane = source.ceilingplane;
	else dest->floorplane = source.floorplane;
}

void MapLoader::CopyPlane(int tag, const DVector2& pos, bool copyCeil)
{
	subsector_t* sub = Level->PointInSubsector(pos.X, pos.Y);
	if (sub != nullptr) CopyPlane(tag, sub->sector, copyCeil);
}

void MapLoader::AlignPlane(sector_t* sec, line_t* line, int which)
{
	if (line->backsector == nullptr || sec->LinesCount == 0) return;
	const vertex_t* refVertex = sec->Lines[0]->v1;
	double best = 0;
	bool first = true;
	for (int i = 0; i < sec->LinesCount; i++)
	{
		for (const vertex_t* vertex : { sec->Lines[i]->v1, sec->Lines[i]->v2 })
		{
			const double distance = std::abs((line->v1->fY() - vertex->fY()) * line->delta.X
				- line->delta.Y * (line->v1->fX() - vertex->fX()));
			if (first || distance > best)
			{
				best = distance;
				refVertex = vertex;
				first = false;
			}
		}
	}
	sector_t* other = line->frontsector == sec ? line->backsector : line->frontsector;
	const double source = sec->GetPlaneTexZ(which);
	const double dest = other->GetPlaneTexZ(which);
	const DVector3 along { line->delta.X, line->delta.Y, 0 };
	const DVector3 across { refVertex->fX() - line->v1->fX(), refVertex->fY() - line->v1->fY(), source - dest };
	DVector3 normal = Cross(along, across);
	const double length = Length(normal);
	normal = length != 0 ? DVector3 { normal.X / length, normal.Y / length, normal.Z / length } : DVector3 {};
	secplane_t& plane = which == 0 ? sec->floorplane : sec->ceilingplane;
	SetPlane(plane, normal, { line->v1->fX(), line->v1->fY(), dest }, which != 0, true);
}

void MapLoader::SetSlopes()
{
	for (line_t& line : Level->lines)
	{
		if (line.special != Plane_Align) continue;
		line.special = 0;
		if (line.backsector == nullptr) continue;
		for (int which = 0; which < 2; which++)
		{
			int bits = line.args[which] & 3;
			if (which == 1 && bits == 0) bits = (line.args[0] >> 2) & 3;
			if (bits == 1) AlignPlane(line.frontsector, &line, which);
			else if (bits == 2) AlignPlane(line.backsector, &line, which);
		}
	}
}

void MapLoader::CopySlopes()
{
	for (line_t& line : Level->lines)
	{
		if (line.special != Plane_Copy) continue;
		line.special = 0;
		const int count = line.backsector != nullptr ? 4 : 2;
		for (int i = 0; i < count; i++)
		{
			if (line.args[i] == 0) continue;
			CopyPlane(line.args[i], i < 2 ? line.frontsector : line.backsector, (i & 1) != 0);
		}
		if (line.backsector == nullptr) continue;
		switch (line.args[4] & 3)
		{
		case 1: line.backsector->floorplane = line.frontsector->floorplane; break;
		case 2: line.frontsector->floorplane = line.backsector->floorplane; break;
		default: break;
		}
		switch (line.args[4] & 12)
		{
		case 4: line.backsector->ceilingplane = line.frontsector->ceilingplane; break;
		case 8: line.frontsector->ceilingplane = line.backsector->ceilingplane; break;
		default: break;
		}
	}
}
