#pragma once
// The projected form of a wall the drawers read: its ends in view space and
// on screen, its perspective texture-mapping planes and its light across
// the columns. The wall set-up that fills them belongs with the wall
// projection; the drawers only read these fields.

#include <cstdint>

#include "utility/vectors.h"

struct FDynamicColormap;
struct F3DFloor;
struct lightlist_t;
struct sector_t;
struct secplane_t;
struct seg_t;
struct side_t;
class FSoftwareTexture;

namespace swrenderer
{

class RenderThread;
class RenderViewport;
struct DrawSegmentClipInfo;

// The widest view in columns (also in viewport.h).
constexpr int WallMaxColumns = 12000;

struct FWallCoords
{
	// View x and depth of the wall's two ends.
	TVector2<float> leftView = { 0, 0 };
	TVector2<float> rightView = { 0, 0 };
	// Depth at the centres of columns screenLeft and screenRight.
	float depthLeft = 0;
	float depthRight = 0;
	// First and one-past-last screen column.
	int16_t screenLeft = 0;
	int16_t screenRight = 0;
	// Position along the line (0 at its first vertex) at the same centres.
	float texLeft = 0;
	float texRight = 0;

	// Projects the wall from p1 to p2 (world points relative to the view
	// position); true when nothing of it can be seen, the record is then
	// partly filled only.
	bool Init(RenderThread* thread, const TVector2<double>& p1, const TVector2<double>& p2, seg_t* lineseg = nullptr);
};

// One screen row per column of a line along the wall (a plane's edge).
class ProjectedWallLine
{
public:
	int16_t screenRows[WallMaxColumns];

	// 1 when the line lies wholly above the view, 2 wholly below, else 0.
	int Project(RenderViewport* viewport, double z1, double z2, const FWallCoords* wallc);
	int Project(RenderViewport* viewport, double z, const FWallCoords* wallc) { return Project(viewport, z, z, wallc); }
	int Project(RenderViewport* viewport, const secplane_t& plane, const FWallCoords* wallc, seg_t* lineseg, bool xflip);

	void ClipTop(int x1, int x2, const DrawSegmentClipInfo& clip);
	void ClipBottom(int x1, int x2, const DrawSegmentClipInfo& clip);
};

// u/z, v/z and 1/z as planes over the screen; u and v are fractions of the
// texture's width and height.
struct ProjectedWallTexcoords
{
	float uOverZ = 0;
	float uOverZStepX = 0;
	float uOverZStepY = 0;
	float vOverZ = 0;
	float vOverZStepX = 0;
	float vOverZStepY = 0;
	float invZ = 0;
	float invZStepX = 0;
	float invZStepY = 0;
	float originX = 0;

	void ProjectTop(RenderViewport* viewport, sector_t* front, sector_t* back, seg_t* lineseg, const FWallCoords& wallc,
		FSoftwareTexture* tex);
	void ProjectMid(RenderViewport* viewport, sector_t* front, seg_t* lineseg, const FWallCoords& wallc, FSoftwareTexture* tex);
	void ProjectBottom(RenderViewport* viewport, sector_t* front, sector_t* back, seg_t* lineseg, const FWallCoords& wallc,
		FSoftwareTexture* tex);
	void ProjectTranslucent(RenderViewport* viewport, sector_t* front, sector_t* back, seg_t* lineseg,
		const FWallCoords& wallc, FSoftwareTexture* tex);
	void Project3DFloor(RenderViewport* viewport, F3DFloor* rover, seg_t* lineseg, const FWallCoords& wallc,
		FSoftwareTexture* tex);
	void Project(RenderViewport* viewport, double walxrepeat, const FWallCoords& wallc, FSoftwareTexture* tex, int x_offset,
		double texturemid, float yscale, bool flipx);
	// A part whose texture has its top edge (with bottomEdge, its bottom
	// edge) at height z; a texture flipped by a negative scale hangs the
	// other way.
	void ProjectAnchored(RenderViewport* viewport, seg_t* lineseg, const FWallCoords& wallc, FSoftwareTexture* tex,
		int texpart, double z, bool bottomEdge);
	// A part of the side (top, middle or bottom) whose texture's middle row,
	// before the side's row offset, lies texturemid units above the view.
	void ProjectPart(RenderViewport* viewport, seg_t* lineseg, const FWallCoords& wallc, FSoftwareTexture* tex,
		int texpart, double texturemid, float yscale);

	static double GetRowOffset(seg_t* lineseg, FSoftwareTexture* tex, int texpart);
	static double GetXScale(side_t* sidedef, FSoftwareTexture* tex, int texpart);
	static double GetYScale(side_t* sidedef, FSoftwareTexture* tex, int texpart);
	static int GetXOffset(seg_t* lineseg, FSoftwareTexture* tex, int texpart);
};

struct ProjectedWallLight
{
	int32_t lightLevel = 0;
	bool foggy = false;
	FDynamicColormap* baseColormap = nullptr;
	// 1 marks the light of a sprite, whose visibility fields are unused.
	int32_t spriteLight = 0;
	int16_t x = 0;
	float lightLeft = 0;
	float lightStep = 0;

	void SetColormap(const sector_t* frontsector, seg_t* lineseg, int tier, lightlist_t* lit = nullptr);
	void SetLightLeft(RenderThread* thread, const FWallCoords& wallc);
	int GetLightLevel() const { return lightLevel; }
	bool GetFoggy() const { return foggy; }
	FDynamicColormap* GetBaseColormap() const { return baseColormap; }
};

}
