#pragma once
// The front-to-back walk over the level's BSP tree that one render thread
// makes for its columns: effective sectors, floor and ceiling planes, 3D
// floors, things gathered for the sprite pass and every seg handed to the
// wall code; and the per-column open rows that walls narrow.

#include <cstdint>

#include "console/cvars.h"
#include "level/mapload/map_records.h"
#include "render/software/draw_segment.h"
#include "render/software/wall_segment.h"
#include "utility/tarray.h"

struct FLevelLocals;
struct FDynamicColormap;
struct FVoxelDef;
class FSoftwareTexture;

namespace swrenderer
{

class RenderThread;
struct VisiblePlane;

// On which side of a height-transfer sector's fake planes the view is.
enum class WaterFakeSide
{
	Center = 0,
	BelowFloor = 1,
	AboveCeiling = 2,
};

struct ThingSprite
{
	TVector3<double> thingPos = { 0, 0, 0 };
	int thingSpriteIndex = 0;
	FSoftwareTexture* thingPicture = nullptr;
	FVoxelDef* thingVoxel = nullptr;
	FTextureID thingPictureId;
	TVector2<double> thingScale = { 1, 1 };
	uint32_t thingFlags = 0;
};

class RenderOpaquePass
{
public:
	explicit RenderOpaquePass(RenderThread* thread);

	void ClearClip();
	void RenderScene(FLevelLocals* level);
	void ResetUnderwater() { underwater = false; }

	sector_t* FakeFlat(sector_t* sec, sector_t* tempsec, int* floorlightlevel, int* ceilinglightlevel, seg_t* backline,
		int backx1, int backx2, double frontcz1, double frontcz2);

	// The visit position of a subsector in this walk, 0xFFFFFFFF when not
	// entered.
	uint32_t GetSubsectorDepth(int index) const
	{
		return index >= 0 && unsigned(index) < subsectorOrder.Size() ? subsectorOrder[index] : 0xFFFFFFFF;
	}

	short openBottom[12000];
	short openTop[12000];
	RenderThread* thread;
	subsector_t* currentOuterSubsector = nullptr;
	WaterFakeSide waterSide = WaterFakeSide::Center;
	bool underwater = false;
	SWRenderLine renderline;
	FarClipLine farclipline;
	// Per sector of the level, 1 once its things were gathered in this walk;
	// the indices set are listed so that the next walk clears only those,
	// and the marks keep their storage from frame to frame. A thing is in the
	// render list of every sector its sprite reaches: the marks of those
	// sectors tell whether it was gathered already.
	TArray<uint8_t> sectorCollected;
	TArray<uint32_t> collectedSectorIndices;
	// Sectors that are not the level's own, gathered in this walk.
	TArray<sector_t*> collectedOtherSectors;
	// Sectors entered and lines drawn in this frame that were not yet marked
	// as drawn or mapped (for the automap); marked by MarkDrawn, which the
	// scene calls on the main thread once every render thread is done.
	TArray<sector_t*> newlyDrawnSectors;
	TArray<line_t*> newlyMappedLines;
	TArray<uint32_t> visitedSubsectors;
	TArray<uint32_t> subsectorOrder;

	// The sector's index in the level's array, or -1 for one from elsewhere.
	int LevelSectorIndex(const sector_t* sec) const;
	// Whether the sector's things were gathered in this walk.
	bool SectorCollected(const sector_t* sec) const;
	// Marks the sector's things as gathered in this walk; false when they
	// already were.
	bool CollectSectorOnce(sector_t* sec);
	// Whether the thing was gathered in this walk through another sector of
	// its render links than the one being gathered.
	bool GatheredThroughOtherSector(const AActor* thing, const sector_t* sec) const;
	void MarkDrawn();
	void RenderBSPNode(void* node);
	bool CheckBBox(float* bspcoord);
	void RenderSubsector(subsector_t* sub);
	void AddPolyobjs(subsector_t* sub);
	void FakeDrawLoop(subsector_t* sub, sector_t* frontsector, VisiblePlane* floorplane, VisiblePlane* ceilingplane,
		Fake3DOpaque opaque3dfloor);
	void Add3DFloorPlanes(subsector_t* sub, sector_t* frontsector, FDynamicColormap* basecolormap, bool foggy,
		int adjusted_ceilinglightlevel, int adjusted_floorlightlevel);
	void Add3DFloorLine(seg_t* line, sector_t* frontsector);
	void AddSprites(sector_t* sec, int lightlevel, WaterFakeSide fakeside, bool foggy, FDynamicColormap* basecolormap);
	bool IsPotentiallyVisible(AActor* thing);
	bool GetThingSprite(AActor* thing, ThingSprite& sprite);

private:
	FLevelLocals* level = nullptr;
};

// The colormap of a light colour, fade and desaturation tinted by a
// special colour: the normal colormap for plain white light.
FDynamicColormap* GetSectorColormap(uint32_t lightColor, uint32_t special, uint32_t fade, int desaturation);
// A sprite light colour as a level without coloured sprite lighting shows
// it: grey of the same brightness, the top byte kept.
uint32_t GreySpriteLight(uint32_t color);

}

EXTERN_CVAR(Bool, r_3dfloors)
