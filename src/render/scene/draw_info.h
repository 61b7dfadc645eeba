#pragma once
// The state of one view of the hardware scene: the main view of a stereo
// eye, a camera texture, the save picture or the inside of a portal. Draw
// infos are expensive to build, so they live in a pool; a view takes one
// with StartDrawInfo and gives it back with EndDrawInfo. Views started
// while another is active (portals) stack through their outer link.

#include <cstdint>

#include "console/cvars.h"
#include "render/scene/clipper.h"
#include "render/scene/decal.h"
#include "render/scene/draw_list.h"
#include "render/scene/fake_flat.h"
#include "render/scene/hud_sprite.h"
#include "render/scene/light_level.h"
#include "render/scene/viewpoint_buffer.h"
#include "utility/matrix.h"
#include "utility/tarray.h"
#include "world/viewpoint.h"

class AActor;
class FRenderState;
class HWPortal;
struct line_t;
struct sector_t;
struct FLevelLocals;
struct FSectorPortalGroup;
struct HWFlat;
class HWSprite;
struct HWWall;
struct player_t;
struct particle_t;
struct FLightNode;
struct FLinePortalSpan;
struct FDynLightData;
struct FFlatVertex;
struct secplane_t;
struct side_t;
struct seg_t;
struct subsector_t;

// Requests of the render hacks for geometry the map leaves out.
struct MissingTextureInfo
{
	seg_t* seg;
	subsector_t* sub;
	float Planez;
	float Planezfront;
};

struct MissingSegInfo
{
	seg_t* seg;
	int MTI_Index;
};

struct SubsectorHackInfo
{
	subsector_t* sub;
	uint8_t flags;
};

// Planes that the render hacks draw for other sectors, and flood fills.
struct gl_subsectorrendernode
{
	gl_subsectorrendernode* next;
	subsector_t* sub;
	// The subsector's fan in the flat vertex buffer and its light block.
	int vertexindex;
	int lightindex;
};

struct gl_floodrendernode
{
	gl_floodrendernode* next;
	seg_t* seg;
	// Four stencil-polygon vertices, then four flood-plane vertices.
	int vertexindex;
};

struct HWDrawInfo
{
	HWDrawList drawLists[DrawList_Count];
	int viewpointIndex = 0;
	ELightMode lightMode = LightModeLinear;
	FLevelLocals* level = nullptr;
	HWDrawInfo* outerDrawInfo = nullptr;
	// 1: everything fullbright; 2: enhanced night vision; 4: stealth vision.
	int fullbrightFlags = 0;
	HWPortal* clipPortal = nullptr;
	HWPortal* currentPortal = nullptr;
	Clipper* clipper = nullptr;
	Clipper* pitchClipper = nullptr;
	Clipper* outOfBoundsClipper = nullptr;
	FRenderViewpoint view;
	HWViewpointUniforms viewUniforms;
	// Kept beside the possibly orthographic projection: sky and skybox
	// portals of out-of-bounds views draw with it.
	VSMatrix perspectiveProjection;
	TArray<HWPortal*> portals;
	// 0: decals of ordinary walls; 1: of mirror surfaces.
	TArray<HWDecal*> decals[2];
	TArray<HUDSprite> hudSprites;
	TArray<MissingTextureInfo> upperMissingTextures;
	TArray<MissingTextureInfo> lowerMissingTextures;
	TArray<MissingSegInfo> upperMissingSegs;
	TArray<MissingSegInfo> lowerMissingSegs;
	TArray<SubsectorHackInfo> hackedSubsectors;
	TMap<int, gl_subsectorrendernode*> otherFloorPlanes;
	TMap<int, gl_subsectorrendernode*> otherCeilingPlanes;
	TMap<int, gl_floodrendernode*> floodFloorSegs;
	TMap<int, gl_floodrendernode*> floodCeilingSegs;
	TArray<subsector_t*> hackWorkList;
	TArray<uint8_t> sectionRenderFlags;
	TArray<uint8_t> subsectorRenderFlags;
	TArray<uint8_t> nodeRenderFlags;
	// One bit per map section; only subsectors of marked sections are drawn.
	TArray<uint8_t> currentMapSections;
	int currentMapSectionCount = 0;
	area_t viewArea = area_default;
	int32_t viewFixedX = 0;
	int32_t viewFixedY = 0;
	bool multithread = false;
	// Lines and sectors seen for the first time by a multithreaded walk: their
	// automap marks go into flag words the worker reads, so they are set once
	// the worker has finished.
	TArray<line_t*> newlyMappedLines;
	TArray<sector_t*> newlyDrawnSectors;
	subsector_t* hackViewSubsector = nullptr;
	// The view lies inside the hacked area being collected.
	bool inView = false;
	TArray<seg_t*> hackSegList;
	subsector_t* currentSubsector = nullptr;
	sector_t* currentSector = nullptr;

	HWDrawInfo();
	~HWDrawInfo();
	HWDrawInfo(const HWDrawInfo&) = delete;
	HWDrawInfo& operator=(const HWDrawInfo&) = delete;

	// parent is not read: the view that was current becomes the outer one.
	static HWDrawInfo* StartDrawInfo(FLevelLocals* level, HWDrawInfo* parent, FRenderViewpoint& viewpoint,
		HWViewpointUniforms* uniforms);
	void StartScene(FRenderViewpoint& viewpoint, HWViewpointUniforms* uniforms);
	// Returns the record to the pool; returns the draw info now current.
	HWDrawInfo* EndDrawInfo();
	void ClearBuffers();

	void SetViewArea();
	void UpdateCurrentMapSection();
	bool IsMapSectionVisible(int section) const
	{
		return section >= 0 && section < currentMapSectionCount && (currentMapSections[unsigned(section) >> 3] & (1 << (section & 7)));
	}
	// The special colormap of the view: 0 none, 6 the inverted map,
	// fixedcolormap + 1 for a player's fixed colormap.
	int SetFullbrightFlags(player_t* player);
	// Half the horizontal frustum as a binary angle; 0xFFFFFFFF: do not clip.
	uint32_t FrustumAngle();
	void SetViewMatrix(const TRotator<float>& angles, float x, float y, float z, bool mirror, bool planeMirror);
	void SetupView(FRenderState& state, float x, float y, float z, bool mirror, bool planeMirror);
	void Set3DViewport(FRenderState& state);
	HWPortal* FindPortal(const void* source);
	HWDecal* AddDecal(bool onMirror);
	// Copies the item into the list its kind and look choose
	// (render/scene/draw_list.cpp).
	void AddWall(HWWall* wall);
	void AddMirrorSurface(HWWall* wall);
	void AddFlat(HWFlat* flat, bool fog);
	void AddSprite(HWSprite* sprite, bool translucent);
	void AddSubsectorToPortal(FSectorPortalGroup* group, subsector_t* subsector);

	// The traversal of the level's BSP from the view's eye (traversal.cpp).
	// node: a node, or a subsector tagged by its lowest address bit.
	void RenderBSP(void* node, bool drawPlayerSprites);
	void RenderBSPNode(void* node);
	void RenderPolyBSPNode(void* node);
	void DoSubsector(subsector_t* sub);
	void AddLines(subsector_t* sub, sector_t* sector);
	void AddLine(seg_t* seg, bool portalClip);
	void AddPolyobjs(subsector_t* sub);
	void PolySubsector(subsector_t* sub);
	void AddSpecialPortalLines(subsector_t* sub, sector_t* sector, line_t* line);
	void UnclipSubsector(subsector_t* sub);
	void RenderThings(subsector_t* sub, sector_t* sector);
	void RenderParticles(subsector_t* sub, sector_t* front);
	// The actors standing across the line portals of the span, drawn on the
	// other side as well; once per span and frame.
	void ProcessActorsInPortal(FLinePortalSpan* span, area_t area);
	void RenderOrthoNoFog();
	// r_radarclipper is on, the level has fog of war and the view is out of
	// bounds.
	bool IsRadarActive() const;
	// The seg's back sector as the viewer's area sees it; settles the view
	// area on the first two-sided seg.
	sector_t* ResolveBackSector(seg_t* seg);
	bool IsSubsectorVisibleOutOfBounds(subsector_t* sub);
	// The traversal worker's task (traversal_worker.cpp).
	void WorkerThread();
	// The view area as the worker reads it while the traversal may settle it.
	area_t SharedViewArea();

	// The passes that turn a started view into its picture (scene_passes.cpp).
	void ProcessScene(bool toScreen);
	// 0 main view, 1 camera texture or save picture, 2 portal contents.
	void DrawScene(int drawMode);
	void CreateScene(bool drawPlayerSprites);
	void RenderScene(FRenderState& state);
	void RenderTranslucent(FRenderState& state);
	void RenderPortal(HWPortal* portal, FRenderState& state, bool useStencil);
	void EndDrawScene(sector_t* viewSector, FRenderState& state);
	void DrawEndScene2D(sector_t* viewSector, FRenderState& state);
	void DrawDecals(FRenderState& state, TArray<HWDecal*>& decals);
	// Plain translucent style, white, undesaturated, textured, no scissor.
	static void SetStandard2DState(FRenderState& state);

	// Geometry between the eye and an actor drawn see-through (dither.cpp).
	void SetDitherTransFlags(AActor* actor);

	// Geometry the map leaves out, completed after the traversal
	// (render_hacks.cpp).
	void HandleMissingTextures(area_t area);
	void HandleHackedSubsectors();
	void PrepareUnhandledMissingTextures();
	void DispatchRenderHacks();
	void AddHackedSubsector(subsector_t* sub);
	// height: the back ceiling (floor) at the wall's left end.
	void AddUpperMissingTexture(side_t* side, subsector_t* sub, float height);
	void AddLowerMissingTexture(side_t* side, subsector_t* sub, float height);
	// Whether the area around sub up to planes at height can be closed;
	// the subsectors it takes go to hackWorkList.
	bool DoOneSectorUpper(subsector_t* sub, float height, area_t area);
	bool DoOneSectorLower(subsector_t* sub, float height, area_t area);
	bool DoFakeBridge(subsector_t* sub, float height, area_t area);
	bool DoFakeCeilingBridge(subsector_t* sub, float height, area_t area);
	void AddOtherFloorPlane(int sector, gl_subsectorrendernode* node);
	void AddOtherCeilingPlane(int sector, gl_subsectorrendernode* node);
	int SetupLightsForOtherPlane(subsector_t* sub, FDynLightData& lightdata, const secplane_t* plane);
	int CreateOtherPlaneVertices(subsector_t* sub, const secplane_t* plane);
	void PrepareUpperGap(seg_t* seg);
	void PrepareLowerGap(seg_t* seg);
	// A vertical quad on a line.
	struct wallseg
	{
		float x1, y1, z1, x2, y2, z2;
	};
	void CreateFloodStencilPoly(wallseg* ws, FFlatVertex* vertices);
	// Queues the flood of the gap from z1 to z2 on the seg between v1 and v2
	// for the back sector's ceiling or floor.
	void AddFloodGap(seg_t* seg, const vertex_t* v1, const vertex_t* v2, float z1, float z2, sector_t* back,
		bool ceiling);
	void CreateFloodPoly(wallseg* ws, FFlatVertex* vertices, float planeZ, sector_t* sec, bool ceiling);
	bool CheckAnchorFloor(subsector_t* sub);
	bool CheckAnchorCeiling(subsector_t* sub);
	bool CollectSubsectorsFloor(subsector_t* sub, sector_t* anchor);
	bool CollectSubsectorsCeiling(subsector_t* sub, sector_t* anchor);
	void ProcessLowerMinisegs(TArray<seg_t*>& lowerSegs);

	// The sum of the dynamic lights at a point as one colour, from the
	// nearest light probe on (render/scene/sprite_lights.cpp); self: the
	// actor lit, which lights that exclude their target skip.
	void GetDynSpriteLight(AActor* self, float x, float y, float z, FLightNode* node, int portalgroup, float* out);
	// At an actor's middle, or a particle's position.
	void GetDynSpriteLight(AActor* thing, particle_t* particle, float* out);

	// The console player's weapon layers (player_sprites.cpp).
	void PreparePlayerSprites(sector_t* viewSector, area_t area);
	void PreparePlayerSprites2D(sector_t* viewSector, area_t area);
	void PreparePlayerSprites3D(sector_t* viewSector, area_t area);
	void PrepareTargeterSprites(double ticfrac);
	// fixedColormap: the view is fullbright.
	WeaponLighting GetWeaponLighting(sector_t* viewsector, const TVector3<double>& pos, int fixedColormap, area_t area,
		const TVector3<double>& playerpos);
	// hudModelStep: the 3D models drawn into the scene; otherwise the 2D layers.
	void DrawPlayerSprites(bool hudModelStep, FRenderState& state);
	void DrawPSprite(HUDSprite* huds, FRenderState& state);
};

// A view drawn fullbright throughout (the light-amplification look).
inline bool FullbrightScene(const HWDrawInfo* di)
{
	return (di->fullbrightFlags & 1) != 0;
}

// The pooled records, owned and deleted at program exit.
class FDrawInfoList
{
public:
	~FDrawInfoList();
	HWDrawInfo* GetNew();
	void Release(HWDrawInfo* drawInfo);
	unsigned PooledCount() const { return pool.Size(); }

private:
	TArray<HWDrawInfo*> pool;
};

extern FDrawInfoList DrawInfoPool;
// The top of the draw-info stack; null when no view is being drawn.
extern HWDrawInfo* CurrentDrawInfo;

EXTERN_CVAR(Bool, gl_no_skyclear)
EXTERN_CVAR(Int, gl_ssao_portals)
EXTERN_CVAR(Bool, gl_multithread)
