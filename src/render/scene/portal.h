#pragma once
// The portal records the draw info collects: a region of the screen through
// which another view is drawn (a mirror, a line-to-line portal, a skybox
// viewpoint, a stacked sector, a mirrored plane, a horizon or the sky).
// After a view's scene, each portal marks its area in the stencil buffer,
// draws its contents there as a nested view, and restores depth and
// stencil. FPortalSceneState is the one record of the recursion.

#include <cfloat>
#include <cstdint>

#include "render/scene/wall.h"
#include "utility/matrix.h"
#include "utility/tarray.h"
#include "utility/vectors.h"
#include "world/viewpoint.h"

class Clipper;
class FRenderState;
class FSkyVertexBuffer;
class HWPortal;
struct FSection;
struct FSectorPortal;
struct FSectorPortalGroup;
struct FLinePortalSpan;
struct HWDrawInfo;
struct line_t;
struct seg_t;
struct subsector_t;

// The portal state of the scene: one process-wide instance.
struct FPortalSceneState
{
	// Line mirrors and plane mirrors entered; their parities flip the view.
	int mirrorCount = 0;
	int planeMirrorCount = 0;
	// The nesting depth of views; 0 outside any frame.
	int recursionDepth = 0;
	// 0, or inside a plane mirror the sign of the mirror plane's normal Z.
	int planeMirrorSide = 0;
	// Inside a skybox portal: fog is thicker there.
	bool inSkybox = false;
	// The current portal was set up for an out-of-bounds view.
	bool oobView = false;
	int skyboxRecursion = 0;
	// The projection of an out-of-bounds view while one of its sky portals
	// draws with the perspective one.
	VSMatrix savedProjection;
	// One record per look that the walls of a scene asked for; each portal
	// of that look finds itself by the record's address.
	TDeletingArray<HWSkyInfo*> skyList;
	TDeletingArray<HWHorizonInfo*> horizonList;
	TDeletingArray<secplane_t*> planeMirrorList;

	// The stored record equal to the given one; a copy is stored when
	// there is none yet.
	HWSkyInfo* UniqueSky(const HWSkyInfo* sky);
	HWHorizonInfo* UniqueHorizon(const HWHorizonInfo* horizon);
	secplane_t* UniquePlaneMirror(const secplane_t* plane);

	// A new scene: forgets the unique sky, horizon and plane records.
	void BeginScene();
	// A view's scene starts.
	void StartFrame();
	// Draws and deletes the portals the view collected, last first.
	void EndFrame(HWDrawInfo* drawInfo, FRenderState& state);
	// Draws one sky-like portal of the view before its opaque passes;
	// whether one was drawn.
	bool RenderFirstSkyPortal(int recursion, HWDrawInfo* drawInfo, FRenderState& state);
	void RenderPortal(HWPortal* portal, FRenderState& state, bool useStencil, HWDrawInfo* outer);
};

extern FPortalSceneState portalState;

// Set by the console command "gl_portalinfo": the next frame's portal tree
// is printed, then it clears itself.
extern bool gl_portalinfo;

class HWPortal
{
public:
	explicit HWPortal(FPortalSceneState* state) : sceneState(state) {}
	virtual ~HWPortal() = default;

	// What a view drawn through the portal may show; each says true when
	// the item lies on the visible side of the portal.
	virtual bool ClipSeg(seg_t*, const TVector3<double>& /*viewPosition*/) { return true; }
	virtual bool ClipSubsector(subsector_t*) { return true; }
	virtual bool ClipPoint(const TVector2<double>&) { return true; }
	// The line the portal's view is cut at; null for none.
	virtual line_t* ClipLine() { return nullptr; }
	// The object the portal shows (a line, a sector portal, a portal group,
	// a unique record), which identifies it among the portals of a view.
	virtual const void* GetSource() const = 0;
	virtual const char* GetName() = 0;
	virtual bool AllowSSAO() { return true; }
	// Drawn behind everything, like the sky: may be drawn before the scene.
	virtual bool IsSky() { return false; }
	// The stencil is closed above and below by plane-sized caps.
	virtual bool NeedCap() { return true; }
	virtual bool NeedDepthBuffer() { return true; }
	virtual void DrawContents(HWDrawInfo* drawInfo, FRenderState& state) = 0;
	// Lets the portal add what belongs to it to the view behind it.
	virtual void RenderAttached(HWDrawInfo*) {}
	// pass: 0 stencil, 1 depth clear, 2 depth restore, 3 all in one.
	virtual void DrawPortalStencil(FRenderState& state, int pass);

	void SetupStencil(HWDrawInfo* drawInfo, FRenderState& state, bool useStencil);
	void RemoveStencil(HWDrawInfo* drawInfo, FRenderState& state, bool useStencil);
	// A copy of the wall joins the portal; its ends extend the box.
	void AddLine(const HWWall* wall);

	FPortalSceneState* sceneState;
	// The camera's maybe-invisible flag before the portal was entered.
	bool savedCameraFlag = false;
	// First vertex and count of each wall, built on first use.
	TArray<unsigned int> stencilPrims;
	unsigned int topCapIndex = 0xFFFFFFFF;
	unsigned int bottomCapIndex = 0xFFFFFFFF;
	TArray<HWWall> lines;
	// Left, top, right, bottom of all collected wall ends; empty until the
	// first wall.
	double boundingBox[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
	// Bit 0 floor, bit 1 ceiling: which plane caps are needed.
	int planesUsed = 0;
	// The plane the flat-based stencil of out-of-bounds views draws.
	secplane_t stencilPlane;
	int stencilPlaneIndex = 0;
};

// A portal that shows the level from another viewpoint.
class HWScenePortalBase : public HWPortal
{
public:
	using HWPortal::HWPortal;

	// false: the view cannot be drawn (a recursion limit), the area is
	// cleared instead.
	virtual bool Setup(HWDrawInfo* drawInfo, FRenderState& state, Clipper* clipper) = 0;
	virtual void Shutdown(HWDrawInfo*, FRenderState&) {}
	void DrawContents(HWDrawInfo* drawInfo, FRenderState& state) override;
	// Blocks every angle but those the portal's walls cover, seen from the
	// outer view.
	void ClearClipper(HWDrawInfo* drawInfo, Clipper* clipper);
};

// A portal along a line: a point behind the line is never drawn.
class HWLinePortal : public HWScenePortalBase
{
public:
	HWLinePortal(FPortalSceneState* state, line_t* line);
	HWLinePortal(FPortalSceneState* state, FLinePortalSpan* span);

	bool ClipSeg(seg_t* seg, const TVector3<double>& viewPosition) override;
	bool ClipSubsector(subsector_t* sub) override;
	bool ClipPoint(const TVector2<double>& point) override;
	bool NeedCap() override { return false; }
	// Whether the point lies behind the portal's line.
	bool PointBehind(double x, double y) const;

	vertex_t* v1;
	vertex_t* v2;
	TVector2<double> delta;
};

class HWMirrorPortal : public HWLinePortal
{
public:
	HWMirrorPortal(FPortalSceneState* state, line_t* line) : HWLinePortal(state, line), linedef(line) {}
	const void* GetSource() const override { return linedef; }
	const char* GetName() override { return "Mirror"; }
	line_t* ClipLine() override { return linedef; }
	bool Setup(HWDrawInfo* drawInfo, FRenderState& state, Clipper* clipper) override;
	void Shutdown(HWDrawInfo* drawInfo, FRenderState& state) override;

	line_t* linedef;
};

class HWLineToLinePortal : public HWLinePortal
{
public:
	HWLineToLinePortal(FPortalSceneState* state, FLinePortalSpan* span);
	const void* GetSource() const override { return glport; }
	const char* GetName() override { return "LineToLine"; }
	line_t* ClipLine() override { return line; }
	bool Setup(HWDrawInfo* drawInfo, FRenderState& state, Clipper* clipper) override;
	void RenderAttached(HWDrawInfo* drawInfo) override;

	FLinePortalSpan* glport;
	// The destination line of the span's first portal.
	line_t* line;
};

class HWSkyboxPortal : public HWScenePortalBase
{
public:
	HWSkyboxPortal(FPortalSceneState* state, FSectorPortal* portal) : HWScenePortalBase(state), portal(portal) {}
	const void* GetSource() const override { return portal; }
	const char* GetName() override { return "Skybox"; }
	bool IsSky() override { return true; }
	bool AllowSSAO() override { return false; }
	bool Setup(HWDrawInfo* drawInfo, FRenderState& state, Clipper* clipper) override;
	void Shutdown(HWDrawInfo* drawInfo, FRenderState& state) override;

	FSectorPortal* portal;
	bool oldDepthClamp = false;
	int savedPlaneMirrorSide = 0;
};

// A stacked sector: the view continues through the planes of the portal
// group's subsectors.
class HWSectorStackPortal : public HWScenePortalBase
{
public:
	HWSectorStackPortal(FPortalSceneState* state, FSectorPortalGroup* group) : HWScenePortalBase(state), origin(group)
	{
		// An empty box: minimum at the largest float, maximum at its negation.
		boundingBox[0] = boundingBox[1] = 3.4028234663852886e38;
		boundingBox[2] = boundingBox[3] = -3.4028234663852886e38;
	}

	const void* GetSource() const override { return origin; }
	const char* GetName() override { return "Sectorstack"; }
	bool IsSky() override { return true; }
	bool Setup(HWDrawInfo* drawInfo, FRenderState& state, Clipper* clipper) override;
	void Shutdown(HWDrawInfo* drawInfo, FRenderState& state) override;
	void DrawPortalStencil(FRenderState& state, int pass) override;

	void AddSubsector(subsector_t* subsector) { subsectors.Push(subsector); }

	FSectorPortalGroup* origin;
	TArray<subsector_t*> subsectors;
};

class HWPlaneMirrorPortal : public HWScenePortalBase
{
public:
	HWPlaneMirrorPortal(FPortalSceneState* state, secplane_t* plane) : HWScenePortalBase(state), origin(plane) {}
	const void* GetSource() const override { return origin; }
	const char* GetName() override;
	bool Setup(HWDrawInfo* drawInfo, FRenderState& state, Clipper* clipper) override;
	void Shutdown(HWDrawInfo* drawInfo, FRenderState& state) override;
	void DrawPortalStencil(FRenderState& state, int pass) override;

	secplane_t* origin;
	int savedPlaneMirrorSide = 0;
};

// A plane seen to the horizon.
class HWHorizonPortal : public HWPortal
{
public:
	static constexpr unsigned VertexCount = 1034;

	// Takes its vertices from the frame's part of the flat vertex buffer.
	HWHorizonPortal(FPortalSceneState* state, HWHorizonInfo* origin, FRenderViewpoint& viewpoint);
	const void* GetSource() const override { return origin; }
	const char* GetName() override { return "Horizon"; }
	bool NeedCap() override { return false; }
	bool NeedDepthBuffer() override { return false; }
	void DrawContents(HWDrawInfo* drawInfo, FRenderState& state) override;

	HWHorizonInfo* origin;
	// 0xFFFFFFFF while the frame's buffer had no room for the horizon.
	unsigned int vertexIndex = 0xFFFFFFFF;
};

// A sector portal that shows the planes of its origin sector to the horizon.
class HWEEHorizonPortal : public HWPortal
{
public:
	HWEEHorizonPortal(FPortalSceneState* state, FSectorPortal* portal) : HWPortal(state), portal(portal) {}
	const void* GetSource() const override { return portal; }
	const char* GetName() override { return "EEHorizon"; }
	bool NeedCap() override { return false; }
	bool NeedDepthBuffer() override { return false; }
	void DrawContents(HWDrawInfo* drawInfo, FRenderState& state) override;

	FSectorPortal* portal;
};

class HWSkyPortal : public HWPortal
{
public:
	HWSkyPortal(FSkyVertexBuffer* vertexBuffer, FPortalSceneState* state, HWSkyInfo* origin)
		: HWPortal(state), origin(origin), vertexBuffer(vertexBuffer)
	{
	}
	const void* GetSource() const override { return origin; }
	const char* GetName() override { return "Sky"; }
	bool IsSky() override { return true; }
	bool NeedDepthBuffer() override { return false; }
	void DrawContents(HWDrawInfo* drawInfo, FRenderState& state) override;

	HWSkyInfo* origin;
	FSkyVertexBuffer* vertexBuffer;
};
