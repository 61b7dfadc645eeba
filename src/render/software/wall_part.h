#pragma once
// One textured wall part drawn between two rows per column, split into
// light bands where the sector has 3D-floor lights; and the fog boundary
// that darkens what lies behind a line into a foggy sector.

#include <cstdint>

#include "render/software/drawer_args.h"
#include "render/software/wall_coords.h"

struct sector_t;
struct seg_t;
struct FLightNode;
class FSoftwareTexture;

namespace swrenderer
{

class RenderThread;

class RenderWallPart
{
public:
	explicit RenderWallPart(RenderThread* thread) : thread(thread) {}

	void Render(sector_t* frontsector, seg_t* curline, int tier, const FWallCoords& wallc, FSoftwareTexture* pic, int x1,
		int x2, const int16_t* walltop, const int16_t* wallbottom, const ProjectedWallTexcoords& texcoords, bool mask,
		bool additive, int alpha);

	FLightNode* GetLightList();
	void ProcessNormalWall(const int16_t* uwal, const int16_t* dwal, const ProjectedWallTexcoords& texcoords);
	void ProcessStripedWall(const int16_t* uwal, const int16_t* dwal, const ProjectedWallTexcoords& texcoords);

	RenderThread* thread;
	int x1 = 0;
	int x2 = 0;
	FSoftwareTexture* texture = nullptr;
	sector_t* frontSector = nullptr;
	seg_t* lineSegment = nullptr;
	int part = 0;
	FWallCoords wallCoords;
	ProjectedWallLight wallLight;
	FLightNode* lightList = nullptr;
	bool mask = false;
	bool additive = false;
	int alpha = 0x10000;
	float lightLeft = 0;
	float lightStep = 0;
};

class RenderFogBoundary
{
public:
	void Render(RenderThread* thread, int x1, int x2, const int16_t* uclip, const int16_t* dclip,
		const ProjectedWallLight& wallLight);

	void RenderSection(RenderThread* thread, int y, int y2, int x1);

	int16_t spanEnd[5000];
	SpanDrawerArgs drawerargs;
};

}
