#include "render/scene/level_mesh.h"

#include <cmath>
#include <limits>

#include "level/level_locals.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{
TVector3<float> Corner(const vertex_t* vertex, const secplane_t& plane)
{
	return TVector3<float>(float(vertex->fX()), float(vertex->fY()), float(plane.ZatPoint(vertex->fX(), vertex->fY())));
}

const TArray<F3DFloor*>* ExtraFloors(const sector_t* sector)
{
	return sector != nullptr && sector->e != nullptr ? &sector->e->extraFloors : nullptr;
}

// Each sector has its own record of a shared slab, so the model sector is
// what tells two sides' slabs apart.
bool ListsSlabOf(const sector_t* sector, const sector_t* model)
{
	const TArray<F3DFloor*>* floors = ExtraFloors(sector);
	if (floors == nullptr)
	{
		return false;
	}
	for (const F3DFloor* floor : *floors)
	{
		if (floor->model == model)
		{
			return true;
		}
	}
	return false;
}

secplane_t Negated(const secplane_t& plane)
{
	secplane_t result = plane;
	result.normal = DVector3(-plane.normal.X, -plane.normal.Y, -plane.normal.Z);
	result.D = -plane.D;
	result.negiC = -plane.negiC;
	return result;
}

bool SideTextureVisible(side_t* side, int part)
{
	const FGameTexture* texture = TexMan.GetTranslatedGameTexture(side->GetTexture(part));
	return texture != nullptr && texture->GetUseType() != TexUse_Null;
}
}

DoomLevelMesh::DoomLevelMesh(FLevelLocals& level)
{
	for (side_t& side : level.sides)
	{
		CreateSideSurfaces(level, &side);
	}
	CreateSubsectorSurfaces(level);

	for (unsigned surfaceIndex = 0; surfaceIndex < Surfaces.Size(); surfaceIndex++)
	{
		const DoomLevelMeshSurface& surface = Surfaces[surfaceIndex];
		for (int i = 0; i < surface.numVerts; i++)
		{
			UVIndices.Push(i);
		}
		const int s = surface.startVertIndex;
		auto addTriangle = [&](int a, int b, int c) {
			if (IsDegenerate(Vertices[unsigned(a)], Vertices[unsigned(b)], Vertices[unsigned(c)]))
			{
				return;
			}
			Elements.Push(uint32_t(a));
			Elements.Push(uint32_t(b));
			Elements.Push(uint32_t(c));
			TriangleSurfaces.Push(int(surfaceIndex));
		};
		if (surface.type == ST_FLOOR || surface.type == ST_CEILING)
		{
			for (int k = 0; k + 2 < surface.numVerts; k++)
			{
				addTriangle(s, s + 1 + k, s + 2 + k);
			}
		}
		else
		{
			addTriangle(s, s + 1, s + 2);
			addTriangle(s + 3, s + 2, s + 1);
		}
	}
}

bool DoomLevelMesh::IsDegenerate(const TVector3<float>& a, const TVector3<float>& b, const TVector3<float>& c)
{
	const TVector3<float> cross = (b - a) ^ (c - a);
	return cross.LengthSquared() <= 1e-6f;
}

bool DoomLevelMesh::IsTopSideVisible(side_t* side)
{
	return SideTextureVisible(side, side_t::top);
}

bool DoomLevelMesh::IsBottomSideVisible(side_t* side)
{
	return SideTextureVisible(side, side_t::bottom);
}

bool DoomLevelMesh::IsSkySector(sector_t* sector)
{
	return sector->GetTexture(sector_t::ceiling) == skyflatnum;
}

bool DoomLevelMesh::IsTopSideSky(sector_t* frontSector, sector_t* backSector, side_t*)
{
	return IsSkySector(frontSector) && IsSkySector(backSector);
}

void DoomLevelMesh::AddWall(ELightmapSurfaceType type, int side, sector_t* control, bool sky,
	const TVector3<float> (&corners)[4])
{
	DoomLevelMeshSurface surface;
	surface.type = type;
	surface.typeIndex = side;
	surface.numVerts = 4;
	surface.startVertIndex = int(Vertices.Size());
	surface.controlSector = control;
	surface.bSky = sky;
	for (const TVector3<float>& corner : corners)
	{
		Vertices.Push(corner);
	}

	const TVector3<float> cross = (corners[1] - corners[0]) ^ (corners[2] - corners[0]);
	const float length = float(std::sqrt(double(cross.LengthSquared())));
	// A wall of no area has no direction; its plane stays at zero like its
	// triangles stay out of the mesh.
	const TVector3<float> normal = length > 0 ? cross * (1.0f / length) : TVector3<float>(0, 0, 0);
	surface.plane.normal = DVector3(normal.X, normal.Y, normal.Z);
	surface.plane.D = double(normal | corners[0]);
	// Walls stand upright: their planes give no height.
	surface.plane.negiC = normal.Z != 0 ? -1.0 / double(normal.Z) : -std::numeric_limits<double>::infinity();
	Surfaces.Push(surface);
}

void DoomLevelMesh::CreateSideSurfaces(FLevelLocals&, side_t* side)
{
	line_t* line = side->linedef;
	sector_t* front = side->sector;
	if (line == nullptr || front == nullptr || line->v1 == nullptr || line->v2 == nullptr)
	{
		return;
	}
	sector_t* back = line->frontsector == front ? line->backsector : line->frontsector;
	const bool frontSide = line->sidedef[0] == side;
	const vertex_t* start = frontSide ? line->v1 : line->v2;
	const vertex_t* end = frontSide ? line->v2 : line->v1;
	const int sideIndex = side->Index();

	if (back == nullptr)
	{
		AddWall(ST_MIDDLESIDE, sideIndex, nullptr, false,
			{ Corner(start, front->floorplane), Corner(end, front->floorplane), Corner(start, front->ceilingplane),
				Corner(end, front->ceilingplane) });
		return;
	}

	if (const TArray<F3DFloor*>* floors = ExtraFloors(front))
	{
		for (F3DFloor* floor : *floors)
		{
			sector_t* model = floor->model;
			if (model == nullptr || ListsSlabOf(back, model))
			{
				continue;
			}
			AddWall(ST_MIDDLESIDE, sideIndex, model, false,
				{ Corner(end, model->floorplane), Corner(start, model->floorplane), Corner(end, model->ceilingplane),
					Corner(start, model->ceilingplane) });
		}
	}

	const float frontFloor[2] = { Corner(start, front->floorplane).Z, Corner(end, front->floorplane).Z };
	const float frontCeiling[2] = { Corner(start, front->ceilingplane).Z, Corner(end, front->ceilingplane).Z };
	const float backFloor[2] = { Corner(start, back->floorplane).Z, Corner(end, back->floorplane).Z };
	const float backCeiling[2] = { Corner(start, back->ceilingplane).Z, Corner(end, back->ceilingplane).Z };
	if (frontFloor[0] == backFloor[0] && frontFloor[1] == backFloor[1] && frontCeiling[0] == backCeiling[0] &&
		frontCeiling[1] == backCeiling[1])
	{
		return;
	}

	if ((frontFloor[0] < backFloor[0] || frontFloor[1] < backFloor[1]) && IsBottomSideVisible(side))
	{
		AddWall(ST_LOWERSIDE, sideIndex, nullptr, false,
			{ Corner(start, front->floorplane), Corner(end, front->floorplane), Corner(start, back->floorplane),
				Corner(end, back->floorplane) });
	}

	if (frontCeiling[0] > backCeiling[0] || frontCeiling[1] > backCeiling[1])
	{
		// A step between two skies shows sky whatever the side's texture.
		const bool sky = IsTopSideSky(front, back, side);
		if (sky || IsTopSideVisible(side))
		{
			AddWall(ST_UPPERSIDE, sideIndex, nullptr, sky,
				{ Corner(start, back->ceilingplane), Corner(end, back->ceilingplane), Corner(start, front->ceilingplane),
					Corner(end, front->ceilingplane) });
		}
	}
}

void DoomLevelMesh::CreateSubsectorSurfaces(FLevelLocals& level)
{
	for (unsigned i = 0; i < level.subsectors.Size(); i++)
	{
		subsector_t* sub = &level.subsectors[i];
		if (sub->numlines <= 2 || sub->sector == nullptr)
		{
			continue;
		}
		sector_t* sector = sub->sector;
		CreateFloorSurface(level, sub, sector, int(i), false);
		CreateCeilingSurface(level, sub, sector, int(i), false);
		if (const TArray<F3DFloor*>* floors = ExtraFloors(sector))
		{
			for (F3DFloor* floor : *floors)
			{
				if (floor->model == nullptr)
				{
					continue;
				}
				CreateFloorSurface(level, sub, floor->model, int(i), true);
				CreateCeilingSurface(level, sub, floor->model, int(i), true);
			}
		}
	}
}

void DoomLevelMesh::CreateFloorSurface(FLevelLocals&, subsector_t* sub, sector_t* sector, int typeIndex, bool is3DFloor)
{
	DoomLevelMeshSurface surface;
	surface.type = ST_FLOOR;
	surface.typeIndex = typeIndex;
	surface.controlSector = is3DFloor ? sector : nullptr;
	// A slab's top is walked on: its floor is the model's ceiling, upside
	// down.
	surface.plane = is3DFloor ? Negated(sector->ceilingplane) : sector->floorplane;
	surface.numVerts = int(sub->numlines);
	surface.startVertIndex = int(Vertices.Size());
	for (int j = int(sub->numlines) - 1; j >= 0; j--)
	{
		const vertex_t* vertex = sub->firstline[j].v1;
		const float x = float(vertex->fX()), y = float(vertex->fY());
		Vertices.Push(TVector3<float>(x, y, float(surface.plane.ZatPoint(x, y))));
	}
	Surfaces.Push(surface);
}

void DoomLevelMesh::CreateCeilingSurface(FLevelLocals&, subsector_t* sub, sector_t* sector, int typeIndex, bool is3DFloor)
{
	DoomLevelMeshSurface surface;
	surface.type = ST_CEILING;
	surface.typeIndex = typeIndex;
	surface.controlSector = is3DFloor ? sector : nullptr;
	surface.bSky = IsSkySector(sector);
	surface.plane = is3DFloor ? Negated(sector->floorplane) : sector->ceilingplane;
	surface.numVerts = int(sub->numlines);
	surface.startVertIndex = int(Vertices.Size());
	for (uint32_t j = 0; j < sub->numlines; j++)
	{
		const vertex_t* vertex = sub->firstline[j].v1;
		const float x = float(vertex->fX()), y = float(vertex->fY());
		Vertices.Push(TVector3<float>(x, y, float(surface.plane.ZatPoint(x, y))));
	}
	Surfaces.Push(surface);
}
