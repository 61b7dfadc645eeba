#pragma once
// Decals as the software renderer draws them: each picture stuck on a wall
// is drawn while the wall piece it sits on is rendered, clipped to that
// piece's rows.

#include <cstdint>

class DBaseDecal;
struct seg_t;
struct sector_t;

namespace swrenderer
{

class RenderThread;
struct DrawSegment;

class RenderDecal
{
public:
	// Every decal of the seg's side, in list order.
	static void RenderDecals(RenderThread* thread, DrawSegment* clipper, seg_t* seg, sector_t* frontsector,
		const int16_t* cliptop, const int16_t* clipbottom, bool pass);
	// One decal over the clipper's columns; pass is set for the sides of a
	// 3D floor, which draw only decals not clipped to a wall part.
	static void Render(RenderThread* thread, DBaseDecal* decal, DrawSegment* clipper, seg_t* seg,
		sector_t* frontsector, const int16_t* cliptop, const int16_t* clipbottom, bool pass);
};

}
