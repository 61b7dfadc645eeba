#pragma once
// What the opaque walk leaves of every wall piece it draws: its columns,
// view-space ends and the rows things behind it must keep out of, plus the
// parts of the wall drawn later between the sprites (masked middle
// textures, 3D-floor sides, fog boundaries).

#include <cstdint>

#include "render/software/wall_coords.h"
#include "utility/tarray.h"

struct seg_t;
struct sector_t;
struct F3DFloor;

namespace swrenderer
{

class RenderThread;

struct DrawSegmentClipInfo
{
	void SetTopClip(RenderThread* thread, int x1, int x2, const int16_t* rows);
	void SetTopClip(RenderThread* thread, int x1, int x2, int16_t value);
	void SetBottomClip(RenderThread* thread, int x1, int x2, const int16_t* rows);
	void SetBottomClip(RenderThread* thread, int x1, int x2, int16_t value);
	void SetBackupClip(RenderThread* thread, int x1, int x2, const int16_t* rows);
	void SetRangeDrawn(int x1, int x2);
	void SetRangeUndrawn(int x1, int x2);

	// 0x1 the bottom clip applies to what lies behind, 0x2 the top clip.
	uint8_t silhouette = 0;
	int portalUniq = 0;
	int subsectorDepth = 0;
	// Addressed by the screen column itself; null until set.
	int16_t* spriteTopClip = nullptr;
	int16_t* spriteBottomClip = nullptr;
	bool rangeDrawn = false;
	int16_t* topClipBackup = nullptr;
};

// The deferred parts of a draw segment.
enum : int
{
	DrawSegmentBack3DSides = 0x1,
	DrawSegmentFront3DSides = 0x2,
	DrawSegmentMaskedMid = 0x4,
	DrawSegmentFogBoundary = 0x8,
};

struct DrawSegment
{
	seg_t* lineSegment = nullptr;
	int16_t x1 = 0;
	int16_t x2 = 0;
	FWallCoords wallCoords;
	ProjectedWallTexcoords textureMapping;
	DrawSegmentClipInfo clipInfo;
	int maskedFlags = 0;
};

// A run of up to 100 consecutive draw segments with their merged sprite
// clips, so a sprite behind the whole run is clipped once.
struct SegmentBlock
{
	int16_t blockX1 = 0;
	int16_t blockX2 = 0;
	float blockNear = 0;
	float blockFar = 0;
	// One entry per column from blockX1.
	int16_t* blockTopClip = nullptr;
	int16_t* blockBottomClip = nullptr;
	// Positions as Segment() counts them.
	uint32_t blockBegin = 0;
	uint32_t blockEnd = 0;
};

// One render thread's draw segments, nested per portal view.
class DrawSegmentList
{
public:
	explicit DrawSegmentList(RenderThread* thread) : thread(thread) {}

	void Clear();
	void Push(DrawSegment* segment) { segments.Push(segment); }
	void PushTranslucent(DrawSegment* segment) { translucentSegments.Push(segment); }
	void PushPortal();
	void PopPortal();

	// The current portal level's segments, counted from the newest.
	unsigned int SegmentsCount() const { return segments.Size() - segmentStarts.Last(); }
	DrawSegment* Segment(unsigned int index) const { return segments[segments.Size() - 1 - index]; }
	unsigned int TranslucentSegmentsCount() const { return translucentSegments.Size() - translucentStarts.Last(); }
	DrawSegment* TranslucentSegment(unsigned int index) const
	{
		return translucentSegments[translucentSegments.Size() - 1 - index];
	}

	// Groups the current portal level's segments by 100 for the sprite
	// clipping of the translucent pass.
	void BuildSegmentGroups();

	static constexpr unsigned SegmentGroupSize = 100;

	RenderThread* thread;
	TArray<DrawSegment*> segments;
	TArray<unsigned int> segmentStarts;
	TArray<DrawSegment*> translucentSegments;
	TArray<unsigned int> translucentStarts;
	TArray<SegmentBlock> segmentBlocks;
	int16_t scratchTop[12000];
	int16_t scratchBottom[12000];
};

// The kind of a seg or plane pass of the opaque walk; the two flags are
// the wall code's own.
struct Fake3DOpaque
{
	enum Kind : int
	{
		Plain = 0,
		Floor3D = 1,
		Ceiling3D = 2,
		BackSide3D = 3,
	};
	Fake3DOpaque() = default;
	Fake3DOpaque(Kind kind) : kind(kind) {}
	Kind kind = Plain;
	bool clipBottomFront = false;
	bool clipTopFront = false;
};

// The 3D-floor slice a deferred part is drawn in.
struct Fake3DTranslucent
{
	bool hasBottom = false;
	bool hasTop = false;
	bool upward = false;
	double bottomHeight = 0;
	double topHeight = 0;
};

// Draws the deferred parts of a draw segment over some of its columns.
class RenderDrawSegment
{
public:
	explicit RenderDrawSegment(RenderThread* thread) : thread(thread) {}

	void Render(DrawSegment* ds, int x1, int x2, Fake3DTranslucent clip3DFloor);

	RenderThread* thread;
	sector_t* frontSector = nullptr;
	sector_t* backSector = nullptr;
	seg_t* lineSegment = nullptr;
	Fake3DTranslucent clip3DFloor;
	ProjectedWallLine maskedTop;
	ProjectedWallLine maskedBottom;

	void RenderFog(DrawSegment* ds, int x1, int x2);
	void RenderWall(DrawSegment* ds, int x1, int x2);
	void ClipMidtex(DrawSegment* ds, int x1, int x2);
	void Render3DFloorWallRange(DrawSegment* ds, int x1, int x2);
	void Render3DFloorWall(DrawSegment* ds, int x1, int x2, F3DFloor* rover, double clipTop, double clipBottom,
		FSoftwareTexture* rw_pic);
	void GetNoWrapMidTextureZ(DrawSegment* ds, FSoftwareTexture* tex, double& ceilZ, double& floorZ);
	void GetMaskedWallTopBottom(DrawSegment* ds, double& top, double& bot);
};

}
