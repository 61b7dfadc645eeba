#pragma once
// Line openings and the actor's registration in the world's spatial indexes:
// the sector thing list, the blockmap cells and the touching lists.

#include <cstdint>

#include "level/level_locals.h"
#include "simulation/movement/touching_lists.h"

class AActor;
struct F3DFloor;

// The largest single-precision float: as a plane height it marks a passable
// linked portal, with no limit up or down.
constexpr double LINEOPEN_MAX = 3.4028234663852886e38;

struct FLineOpening
{
	double top;
	double bottom;
	double range;
	double lowerfloor;
	sector_t* floorsector;
	sector_t* ceilingsector;
	FTextureID ceilingpic;
	FTextureID floorpic;
	secplane_t frontfloor;
	secplane_t backfloor;
	int floorterrain;
	bool touchmidtex;
	bool abovemidtex;
	uint8_t portalfloors;
	F3DFloor* top3dfloor;
	F3DFloor* bottom3dfloor;
};

enum
{
	FFCF_3DRESTRICT = 0x8,
	FFCF_NOPORTALS = 0x10,
	FFCF_NODROPOFF = 0x100,
	FFCF_ONLY3DFLOORS = 0x4,
};

// A line joining two linked-portal areas.
constexpr uint32_t ML_PORTALCONNECT = 0x80000000u;
// The line's middle texture is solid in 3D.
constexpr uint32_t ML_3DMIDTEX = 0x200000u;

void P_LineOpening(FLineOpening& open, AActor* actor, const line_t* line, const DVector2& pos,
	const DVector2* ref = nullptr, int flags = 0);
// Where P_LineOpening measures for a checked position: the position itself
// for a flat, portal-free line, else the closest point of the segment.
DVector2 P_LineOpeningReferencePoint(const line_t* line, const DVector2& pos);

// The 3D-floor and 3D-middle-texture adjustments of an opening.
void P_LineOpening_XFloors(FLineOpening& open, AActor* thing, const line_t* linedef, double x, double y, bool restrict);
bool P_LineOpening_3dMidtex(AActor* thing, const line_t* linedef, FLineOpening& open, bool restrict);

// Sector plane queries the opening and the links need.
double PlaneZAt(const secplane_t& plane, double x, double y);
bool PortalBlocksMovement(const sector_t* sector, int plane);
double PortalPlaneZ(const sector_t* sector, int plane);
const FSectorPortal* SectorPortal(const sector_t* sector, int plane);
double NextLowestFloorAt(sector_t* sector, double x, double y, double z);
int GetTerrain(const sector_t* sector, int plane);

// Floor, ceiling and drop-off of an actor at its position (collision.cpp).
void P_FindFloorCeiling(AActor* actor, int flags);

// Kept alive between an unlink and the following link so that the touching
// nodes are reused.
struct FLinkContext
{
	msecnode_t* SectorNodes = nullptr;
	msecnode_t* RenderSectorNodes = nullptr;
};

struct FBlockNode
{
	AActor* actor;
	int cell;
	FBlockNode** cellprev;
	FBlockNode* cellnext;
	FBlockNode** chainprev;
	// Also links the free list.
	FBlockNode* chainnext;

	static FBlockNode* Create(AActor* actor, int x, int y, int group = -1);
	void Release();
};

// The head of a cell's list of linked actors.
FBlockNode*& BlockmapCellHead(FLevelLocals* level, int cell);

// The vanilla walk used when placing map things, kept for their old placement.
sector_t* PointInSectorBuggy(const FLevelLocals* level, double x, double y);
// The render BSP walk, on 16.16 fixed-point coordinates.
subsector_t* PointInRenderSubsector(const FLevelLocals* level, int x, int y);

// Whether the point lies inside the map: within the range of its nodes, in a
// subsector, in front of its one-sided walls and between the sector's floor
// and ceiling.
bool IsPointInMap(FLevelLocals* level, double x, double y, double z);
