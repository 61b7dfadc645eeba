#pragma once
// One wall decal as the scene draws it: the picture, its four corners and
// how it is lit. The wall pass fills it; the draw info keeps the frame's
// decals in two lists (ordinary walls and mirrors).

#include <cstdint>

#include "level/mapload/map_records.h"

class FGameTexture;
class DBaseDecal;
class FRenderState;
struct HWDrawInfo;
struct lightlist_t;

struct HWDecalVertex
{
	float x, y, z;
	float u, v;
};

struct HWDecal
{
	FGameTexture* texture;
	// The wall's 3D-floor light bands, null when it has none.
	TArray<lightlist_t>* lightList;
	DBaseDecal* decal;
	// 0 lower left, 1 upper left, 2 lower right, 3 upper right.
	HWDecalVertex corners[4];
	float zCenter;
	uint32_t vertexIndex;
	int lightLevel;
	int relLight;
	float alpha;
	FColormap colormap;
	int dynLightIndex;
	sector_t* frontsector;
	float normal[3];

	void DrawDecal(HWDrawInfo* di, FRenderState& state);
};
