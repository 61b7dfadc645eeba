#pragma once
// One wall piece of the hardware scene: a tier of a line side (upper,
// middle, lower), a 3D-floor side block, a fog sheet, a horizon or mirror
// surface. The traversal hands each visible seg to HWWall::Process, which
// makes the pieces and submits them to the view's draw lists, to portals,
// or, while the level mesh is collected without a view, to the mesh lists.

#include <cmath>
#include <cstdint>

#include "level/mapload/map_records.h"
#include "render/scene/light_level.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class FGameTexture;
class FRenderState;
struct FDynLightData;
struct FFlatVertex;
struct FLevelLocals;
struct FLinePortalSpan;
struct FSectorPortal;
struct FSectorPortalGroup;
struct FTexCoordInfo;
struct HWDrawInfo;
struct HWDecal;
class DBaseDecal;
struct HWWall;
struct LightmapSurface;

// A missing-texture request collected without a view.
struct HWMissingTextureInfo
{
	side_t* side;
	subsector_t* sub = nullptr;
	float planez;
};

// What the level mesh collects of the walls when no view is drawn.
struct HWMeshHelper
{
	TArray<HWWall> list;
	TArray<HWWall> translucent;
	TArray<HWWall> portals;
	TArray<HWMissingTextureInfo> upper;
	TArray<HWMissingTextureInfo> lower;
};

// Where the pieces of one seg go: the view's draw info, or without one the
// mesh builder's lists.
struct HWWallDispatcher
{
	FLevelLocals* Level;
	HWDrawInfo* di;
	HWMeshHelper* mh;
	ELightMode lightmode;

	explicit HWWallDispatcher(HWDrawInfo* info);
	HWWallDispatcher(FLevelLocals* level, HWMeshHelper* mesh, ELightMode mode)
		: Level(level), di(nullptr), mh(mesh), lightmode(mode)
	{
	}

	bool isFullbrightScene() const;
	void AddUpperMissingTexture(side_t* side, subsector_t* sub, float height);
	void AddLowerMissingTexture(side_t* side, subsector_t* sub, float height);
};

struct HWSeg
{
	float x1, x2;
	float y1, y2;
	float fracLeft, fracRight;

	float length() const
	{
		const float dx = x2 - x1;
		const float dy = y2 - y1;
		return std::sqrt(dx * dx + dy * dy);
	}
};

struct texcoord
{
	float u, v;
};

// The record a horizon portal draws: a plane of a sector seen to infinity.
struct HWHorizonInfo
{
	secplane_t plane;
	FTextureID texture;
	FTransform xform;
	double texheight;
	int lightlevel;
	FColormap colormap;
	uint32_t specialcolor;
};

// A sky as a portal shows it: the two layers and their placement. Walls
// build one on the stack; the portal state keeps one copy of each look.
struct HWSkyInfo
{
	// Horizontal scroll of layer 1 and layer 2, in degrees.
	float xOffset[2];
	float yOffset;
	FGameTexture* texture[2];
	FTextureID textureId;
	bool mirrored;
	bool doubleSky;
	bool secondSky;
	// Sky fog colour with alpha 0; 0 when the level has no sky fog.
	PalEntry fadeColor;

	// plane: 0 floor, 1 ceiling; skyTransfer: the sector's sky-transfer value.
	void init(HWDrawInfo* di, sector_t* sector, int plane, int skyTransfer, PalEntry fadeColor);
	bool operator==(const HWSkyInfo& other) const
	{
		return xOffset[0] == other.xOffset[0] && xOffset[1] == other.xOffset[1] && yOffset == other.yOffset &&
			texture[0] == other.texture[0] && texture[1] == other.texture[1] && textureId == other.textureId &&
			mirrored == other.mirrored && doubleSky == other.doubleSky && secondSky == other.secondSky &&
			fadeColor == other.fadeColor;
	}
};

// The sky texture of a sector's plane (0 floor, 1 ceiling) and layer (0, 1):
// the plane's own when it has one, else the level's.
FTextureID GetSkyTexture(sector_t* sector, int plane, int layer);

enum HWWallType : uint8_t
{
	WallNone,
	WallUpper,
	WallMiddleOneSided,
	WallMiddle,
	WallLower,
	WallFogBoundary,
	WallMirrorSurface,
	WallMiddleNoFog,
	WallColor,
	Wall3DBlock,
};

// Per wall type: 1 solid, 2 masked, 3 fog sheets and plain colours.
extern const uint8_t WallPassClass[10];

enum HWWallFlags : uint16_t
{
	HWF_CLAMPX = 0x1,
	HWF_CLAMPY = 0x2,
	HWF_SKYHACK = 0x4,
	HWF_GLOW = 0x8,
	HWF_NOSPLITUPPER = 0x10,
	HWF_NOSPLITLOWER = 0x20,
	HWF_NOSPLIT = 0x40,
	HWF_TRANSLUCENT = 0x80,
	HWF_NOSLICE = 0x100,
};

enum HWPortalKind
{
	PortalSky,
	PortalHorizon,
	PortalSkybox,
	PortalSectorStack,
	PortalPlaneMirror,
	PortalMirror,
	PortalLineToLine,
};

// The corner order of texCoords and lightmapCoords.
enum
{
	LowerLeft,
	UpperLeft,
	UpperRight,
	LowerRight,
};

struct HWWall
{
	vertex_t* vertexes[2];
	FGameTexture* texture;
	TArray<lightlist_t>* lightList;
	LightmapSurface* lightmapSurface;
	HWSeg glseg;
	float zTop[2], zBottom[2];
	texcoord texCoords[4];
	texcoord lightmapCoords[4];
	float lightmapIndex;
	float alpha;
	FColormap colormap;
	int renderStyle;
	float viewDistance;
	int16_t lightLevel;
	uint16_t flags;
	uint8_t type;
	int16_t relLight;
	float topGlowColor[4];
	float bottomGlowColor[4];
	int dynLightIndex;
	union
	{
		// The portal the piece opens, by kind.
		void* portalRecord;
		HWSkyInfo* sky;
		HWHorizonInfo* horizon;
		FSectorPortal* secportal;
		FSectorPortalGroup* portalGroup;
		secplane_t* planeMirror;
		FLinePortalSpan* lineportal;
	};
	// The kind and plane of the portal while the level mesh is collected
	// without a view.
	int portalKind;
	int portalPlane;
	float zCeil[2];
	float zFloor[2];
	unsigned int vertexIndex;
	unsigned int vertexCount;
	seg_t* seg;
	subsector_t* sub = nullptr;
	sector_t* frontsector;
	sector_t* backsector;

	// Processing (render/scene/wall_processing.cpp).
	void Process(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, sector_t* backsector);
	void ProcessLowerMiniseg(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, sector_t* backsector);
	void DoHorizon(HWWallDispatcher* di, seg_t* seg, sector_t* fs, vertex_t* v1, vertex_t* v2);
	void DoTexture(HWWallDispatcher* di, int type, seg_t* seg, int peg, float ceilingRef, float floorRef,
		float topLeft, float topRight, float bottomLeft, float bottomRight, float vOffset, float skew);
	bool SetWallCoordinates(seg_t* seg, FTexCoordInfo* tci, float textureTop, float topLeft,
		float topRight, float bottomLeft, float bottomRight, float tOffset, float skew);
	void CheckTexturePosition(FTexCoordInfo* tci);
	void PutWall(HWWallDispatcher* di, bool translucent);
	void Put3DWall(HWWallDispatcher* di, lightlist_t* lightlist, bool translucent);
	void SplitWall(HWWallDispatcher* di, sector_t* frontsector, bool translucent);
	void PutPortal(HWWallDispatcher* di, int kind, int plane);

	// Middle textures and 3D-floor sides (render/scene/wall_middle.cpp).
	void DoMidTexture(HWWallDispatcher* di, seg_t* seg, bool drawFogBoundary, sector_t* front, sector_t* back,
		sector_t* realFront, sector_t* realBack, float fch1, float fch2, float ffh1, float ffh2, float bch1,
		float bch2, float bfh1, float bfh2, float zalign, float skew);
	void DoFFloorBlocks(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, sector_t* backsector, float fch1,
		float fch2, float ffh1, float ffh2, float bch1, float bch2, float bfh1, float bfh2);
	void InverseFloors(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, float topLeft, float topRight,
		float bottomLeft, float bottomRight);
	void ClipFFloors(HWWallDispatcher* di, seg_t* seg, F3DFloor* ffloor, int ffloorIndex, sector_t* frontsector,
		float topLeft, float topRight, float bottomLeft, float bottomRight);
	void BuildFFBlock(HWWallDispatcher* di, seg_t* seg, F3DFloor* rover, int roverIndex, float topLeft,
		float topRight, float bottomLeft, float bottomRight);

	// The sky's wall pieces (render/scene/sky_wall.cpp).
	void SkyPlane(HWWallDispatcher* di, sector_t* sector, int plane, bool allowReflect);
	void SkyLine(HWWallDispatcher* di, sector_t* sector, line_t* line);
	void SkyNormal(HWWallDispatcher* di, sector_t* fs, vertex_t* v1, vertex_t* v2);
	void SkyTop(HWWallDispatcher* di, seg_t* seg, sector_t* fs, sector_t* bs, vertex_t* v1, vertex_t* v2);
	void SkyBottom(HWWallDispatcher* di, seg_t* seg, sector_t* fs, sector_t* bs, vertex_t* v1, vertex_t* v2);

	// Decals stuck to the side (render/scene/sky_wall.cpp until decals are drawn).
	void ProcessDecals(HWDrawInfo* di);
	void ProcessDecal(HWDrawInfo* di, DBaseDecal* decal, const TVector3<float>& normal);
	void DrawDecalsForMirror(HWDrawInfo* di, FRenderState& state, TArray<HWDecal*>& decals);

	// Drawing (render/scene/wall_drawing.cpp).
	void DrawWall(HWWallDispatcher* di, FRenderState& state, bool translucent);
	void RenderWall(FRenderState& state, int textured);
	void RenderTexturedWall(HWWallDispatcher* di, FRenderState& state, int rflags);
	void RenderTranslucentWall(HWWallDispatcher* di, FRenderState& state);
	void RenderFogBoundary(HWWallDispatcher* di, FRenderState& state);
	void RenderMirrorSurface(HWWallDispatcher* di, FRenderState& state);
	void SetupLights(HWDrawInfo* di, FDynLightData& lightdata);

	// Vertices (render/scene/wall_vertices.cpp).
	void MakeVertices(bool nosplit);
	int CreateVertices(FFlatVertex*& ptr, bool split);
	int CountVertices();
	void SplitLeftEdge(FFlatVertex*& ptr);
	void SplitRightEdge(FFlatVertex*& ptr);
	void SplitUpperEdge(FFlatVertex*& ptr);
	void SplitLowerEdge(FFlatVertex*& ptr);
	void CountLeftEdge(unsigned int& ptr);
	void CountRightEdge(unsigned int& ptr);

	bool IsPolyobjectSide() const;

private:
	// The steps of Process (render/scene/wall_processing.cpp): the seg's
	// ends and texture fractions, a tier's light, the three tiers of a
	// two-sided line and the one-sided wall; inlined, so that every seg of
	// every view pays no calls for them.
	struct SegSetup;
	[[gnu::always_inline]] inline void SetSegEnds(seg_t* seg, SegSetup& setup);
	[[gnu::always_inline]] inline void SetTierLight(const SegSetup& setup, int tier);
	[[gnu::always_inline]] inline void ProcessTwoSided(HWWallDispatcher* di, SegSetup& setup);
	[[gnu::always_inline]] inline void ProcessUpperTier(HWWallDispatcher* di, const SegSetup& setup, bool frontCeilingSky, bool backCeilingSky,
		bool bothFloorsSky, bool partnerWellFormed);
	[[gnu::always_inline]] inline void ProcessMiddleTier(HWWallDispatcher* di, const SegSetup& setup);
	[[gnu::always_inline]] inline void ProcessLowerTier(HWWallDispatcher* di, const SegSetup& setup, bool bothCeilingsSky, bool frontFloorSky,
		bool backFloorSky, bool partnerWellFormed);
	[[gnu::always_inline]] inline void ProcessOneSided(HWWallDispatcher* di, const SegSetup& setup);

	// The steps of DoMidTexture (render/scene/wall_middle.cpp), inlined
	// like those of Process.
	// Where the middle texture hangs: from the higher floor when pegged to
	// the bottom, else from the lower ceiling.
	[[gnu::always_inline]] inline void PlaceMidTexture(HWWallDispatcher* di, side_t* side, line_t* line, sector_t* realFront, sector_t* realBack,
		float zalign, FTexCoordInfo& tci, float& textureTop, float& textureBottom);
	// Hands the middle texture to the draw lists in the line's translucency,
	// a masked texture's opaque bands each as a piece of its own.
	[[gnu::always_inline]] inline void PutMidTexturePieces(HWWallDispatcher* di, seg_t* seg, sector_t* front, bool drawFogBoundary, float skew);
};

void SetGlowPlanes(FRenderState& state, const secplane_t& top, const secplane_t& bottom);
void SetGradientPlanes(FRenderState& state, const secplane_t& top, const secplane_t& bottom);
void SetSplitPlanes(FRenderState& state, const secplane_t& top, const secplane_t& bottom);
