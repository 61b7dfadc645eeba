#pragma once
// The level's walls, floors and ceilings (3D floors included) as surfaces
// and triangles, built once when the level is loaded.

#include <cstdint>

#include "level/mapload/lightmap.h"
#include "level/mapload/map_records.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

struct FLevelLocals;

namespace hwrenderer
{

// The level as one triangle list, as a back end's ray queries consume it;
// the frame buffer gets it with each view (DFrameBuffer::SetLevelMesh).
class LevelMesh
{
public:
	virtual ~LevelMesh() = default;

	TArray<TVector3<float>> Vertices;
	// Each vertex's position within its surface (0, 1, 2, ...).
	TArray<int> UVIndices;
	// Three vertex indices per triangle.
	TArray<uint32_t> Elements;
	// The surface each triangle belongs to.
	TArray<int> TriangleSurfaces;
};

} // namespace hwrenderer

struct DoomLevelMeshSurface
{
	// The surface types are those the lightmaps number their surfaces with.
	ELightmapSurfaceType type = ST_NONE;
	// The side of a wall, the subsector of a flat.
	int typeIndex = 0;
	int numVerts = 0;
	int startVertIndex = 0;
	secplane_t plane;
	// The model sector of a 3D floor's surface, else null.
	sector_t* controlSector = nullptr;
	bool bSky = false;
};

class DoomLevelMesh : public hwrenderer::LevelMesh
{
public:
	explicit DoomLevelMesh(FLevelLocals& level);

	TArray<DoomLevelMeshSurface> Surfaces;

	static bool IsDegenerate(const TVector3<float>& a, const TVector3<float>& b, const TVector3<float>& c);
	static bool IsControlSector(sector_t*) { return false; }
	static bool IsTopSideVisible(side_t* side);
	static bool IsBottomSideVisible(side_t* side);
	static bool IsTopSideSky(sector_t* frontSector, sector_t* backSector, side_t* side);
	static bool IsSkySector(sector_t* sector);

private:
	void CreateSideSurfaces(FLevelLocals& level, side_t* side);
	void CreateSubsectorSurfaces(FLevelLocals& level);
	void CreateFloorSurface(FLevelLocals& level, subsector_t* sub, sector_t* sector, int typeIndex, bool is3DFloor);
	void CreateCeilingSurface(FLevelLocals& level, subsector_t* sub, sector_t* sector, int typeIndex, bool is3DFloor);
	// A wall of four vertices: bottom start, bottom end, top start, top end.
	void AddWall(ELightmapSurfaceType type, int side, sector_t* control, bool sky, const TVector3<float> (&corners)[4]);
};
