#pragma once
// One floor or ceiling surface of one render section as a view sees it: the
// sector's own planes and the planes of its 3D floors. ProcessSector picks
// the visible planes and submits one HWFlat per plane to the draw lists;
// DrawFlat draws it from the flat vertices built at map load.

#include <atomic>
#include <cstdint>

#include "level/mapload/map_records.h"
#include "utility/palette_entry.h"

class FGameTexture;
class FRenderState;
class VSMatrix;
struct FDynLightData;
struct FFlatVertex;
struct FLightNode;
struct FSection;
struct HWDrawInfo;
struct TextureManipulation;

// A copy of the plane a flat is drawn with.
struct HWSectorPlane
{
	FTextureID texture;
	secplane_t plane;
	float Texheight;
	float Angle;
	float OffsX, OffsY;
	float ScaleX, ScaleY;

	void GetFromSector(sector_t* sector, int ceiling);
};

// Which planes a section draws; shared with the draw info's per-section
// flag bytes (where 8 marks a processed section).
enum
{
	SSRF_RENDERFLOOR = 1,
	SSRF_RENDERCEILING = 2,
	SSRF_RENDER3DPLANES = 4,
	SSRF_PROCESSED = 8,
	SSRF_SEEN = 16,
	SSRF_PLANEHACK = 32,
	SSRF_FLOODHACK = 64,
};

struct HWFlat
{
	sector_t* sector;
	FSection* section = nullptr;
	FGameTexture* texture;
	TextureManipulation* textureFx;
	float z;
	FColormap colormap;
	PalEntry flatColor;
	PalEntry addColor;
	int renderStyle;
	float alpha;
	HWSectorPlane plane;
	int lightLevel;
	bool stack;
	bool ceiling;
	uint8_t renderFlags;
	uint8_t hackType;
	int vertexIndex;
	int dynLightIndex;

	void ProcessSector(HWDrawInfo* di, sector_t* frontsector, int which = SSRF_RENDERFLOOR | SSRF_RENDERCEILING | SSRF_RENDER3DPLANES);
	void SetFrom3DFloor(F3DFloor* rover, bool top, bool underside);
	void Process(HWDrawInfo* di, sector_t* model, int whichplane, bool notexture);
	void SetupLights(HWDrawInfo* di, FLightNode* head, FDynLightData& lightdata, int portalgroup);

	void DrawFlat(HWDrawInfo* di, FRenderState& state, bool translucent);
	void DrawSubsectors(HWDrawInfo* di, FRenderState& state);
	void DrawOtherPlanes(HWDrawInfo* di, FRenderState& state);
	void DrawFloodPlanes(HWDrawInfo* di, FRenderState& state);
	void CreateSkyboxVertices(FFlatVertex* vertices);

private:
	// The step of ProcessSector (render/scene/flat_processing.cpp), inlined
	// into it: the front sector's own floor or ceiling (plane), when the
	// plane flags ask for it, the view sees it and the section does not hide
	// it.
	[[gnu::always_inline]] inline void ProcessSectorPlane(HWDrawInfo* di, sector_t* frontsector, int plane, int which,
		std::atomic_ref<uint8_t> sectionFlags, uint8_t sectionBits, bool hasExtraFloors);
};

// Whether the plane needs a texture matrix; builds it into mat when it does.
bool hw_SetPlaneTextureRotation(const HWSectorPlane* secplane, FGameTexture* gltexture, VSMatrix& mat);
void SetPlaneTextureRotation(FRenderState& state, HWSectorPlane* plane, FGameTexture* texture);
