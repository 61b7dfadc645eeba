#pragma once
// One seg met by the opaque walk turned into drawn walls: projected,
// clipped against the solid column ranges, its top, middle and bottom
// parts drawn, the floor and ceiling planes marked, the open rows
// narrowed and a draw segment recorded. Segs beyond the line cull
// distance only close their columns with the planes.

#include "level/mapload/map_records.h"
#include "render/software/clip_segment.h"
#include "render/software/draw_segment.h"
#include "render/software/wall_coords.h"

class FSoftwareTexture;

namespace swrenderer
{

class RenderOpaquePass;
class RenderThread;
struct VisiblePlane;

// Room for the sector a height-transfer view makes: filled by a bytewise
// copy whose arrays alias the original's, so it never runs a destructor.
struct TempSector
{
	alignas(sector_t) unsigned char bytes[sizeof(sector_t)];
	sector_t* get() { return reinterpret_cast<sector_t*>(bytes); }
};

class SWRenderLine : public VisibleSegmentRenderer
{
public:
	explicit SWRenderLine(RenderThread* thread) : thread(thread) {}

	void Render(seg_t* line, subsector_t* subsector, sector_t* sector, sector_t* fakebacksector, VisiblePlane* floorplane,
		VisiblePlane* ceilingplane, Fake3DOpaque fake3DOpaque);
	bool RenderWallSegment(int x1, int x2) override;

	bool IsSolid() const;
	bool IsDoorClosed() const;
	bool IsInvisibleLine() const;
	bool ShouldMarkFloor() const;
	bool ShouldMarkCeiling() const;
	bool ShouldMarkPortal() const;
	bool IsFogBoundary(sector_t* front, sector_t* back) const;
	static bool SkyboxCompare(sector_t* frontsector, sector_t* backsector);

	void SetWallVariables();
	void SetTextures();
	void SetTopTexture();
	void SetMiddleTexture();
	void SetBottomTexture();
	void ClipSegmentTopBottom(int x1, int x2);
	void MarkCeilingPlane(int x1, int x2);
	void MarkFloorPlane(int x1, int x2);
	void Mark3DFloors(int x1, int x2);
	void MarkOpaquePassClip(int x1, int x2);
	void RenderTopTexture(int x1, int x2);
	void RenderMiddleTexture(int x1, int x2);
	void RenderBottomTexture(int x1, int x2);

	RenderThread* thread;
	subsector_t* subsector = nullptr;
	sector_t* frontSector = nullptr;
	sector_t* backSector = nullptr;
	VisiblePlane* floorPlane = nullptr;
	VisiblePlane* ceilingPlane = nullptr;
	seg_t* lineSegment = nullptr;
	Fake3DOpaque kind;
	double backCeilingZ1 = 0, backCeilingZ2 = 0, backFloorZ1 = 0, backFloorZ2 = 0;
	double frontCeilingZ1 = 0, frontCeilingZ2 = 0, frontFloorZ1 = 0, frontFloorZ2 = 0;
	bool doorClosed = false;
	FWallCoords wallCoords;
	bool variablesSet = false;
	bool markFloor = false;
	bool markCeiling = false;
	FSoftwareTexture* topTexture = nullptr;
	FSoftwareTexture* middleTexture = nullptr;
	FSoftwareTexture* bottomTexture = nullptr;
	int ceilingResult = 0;
	int floorResult = 0;
	ProjectedWallLine wallTop;
	ProjectedWallLine wallBottom;
	ProjectedWallLine wallUpper;
	ProjectedWallLine wallLower;
	TempSector tempSector;

private:
	bool IsMirror() const;
	bool IsVisiblePortal() const;
	// Whether the back sector's ceiling lies at or below the front floor, or
	// its floor at or above the front ceiling, at both ends of the seg.
	bool HeightsCloseLine() const;
	// The back sector's ceiling edge kept between the wall's top edge and
	// the open bottom row, and its floor edge between the open top row and
	// the wall's bottom edge, at column x; each returns the edge kept.
	int16_t ClampUpperEdge(const RenderOpaquePass* pass, int x);
	int16_t ClampLowerEdge(const RenderOpaquePass* pass, int x);
	// One part of the wall, opaque, between the two edges.
	void DrawOpaquePart(int tier, FSoftwareTexture* texture, const ProjectedWallTexcoords& texcoords,
		const int16_t* top, const int16_t* bottom, int x1, int x2);
	bool upperProjected = false;
	bool lowerProjected = false;
};

class FarClipLine : public VisibleSegmentRenderer
{
public:
	explicit FarClipLine(RenderThread* thread) : thread(thread) {}

	void Render(seg_t* line, subsector_t* subsector, VisiblePlane* linefloorplane, VisiblePlane* lineceilingplane,
		Fake3DOpaque opaque3dfloor);
	bool RenderWallSegment(int x1, int x2) override;

	void ClipSegmentTopBottom(int x1, int x2);
	void MarkCeilingPlane(int x1, int x2);
	void MarkFloorPlane(int x1, int x2);

	RenderThread* thread;
	subsector_t* subsector = nullptr;
	sector_t* frontSector = nullptr;
	VisiblePlane* floorPlane = nullptr;
	VisiblePlane* ceilingPlane = nullptr;
	seg_t* lineSegment = nullptr;
	Fake3DOpaque kind;
	double frontCeilingZ1 = 0, frontCeilingZ2 = 0, frontFloorZ1 = 0, frontFloorZ2 = 0;
	FWallCoords wallCoords;
	bool variablesSet = false;
	ProjectedWallLine ceilingLine;
	ProjectedWallLine floorLine;
};

}
