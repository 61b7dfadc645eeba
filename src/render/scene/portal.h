#pragma once
// The portal records the draw info collects: a region of the screen through
// which another view is drawn. What the view set-up needs of them so far: the
// scene-wide portal state, the base record with its source object, and the
// stacked-sector portal that gathers the subsectors of a portal group.

#include <cfloat>

#include "utility/tarray.h"
#include "utility/vectors.h"

class FRenderState;
class HWPortal;
struct FSectorPortalGroup;
struct HWDrawInfo;
struct line_t;
struct seg_t;
struct subsector_t;

// The portal state of the scene: one process-wide instance.
struct FPortalSceneState
{
	int mirrorCount = 0;
	int planeMirrorCount = 0;
	int recursionDepth = 0;
	int planeMirrorSide = 0;
	// Inside a skybox portal: fog is thicker there.
	bool inSkybox = false;
	// The current portal was set up for an out-of-bounds view.
	bool oobView = false;
	int skyboxRecursion = 0;

	// The steps of a scene's portal work. Until the portal renderer exists
	// they only record themselves (render/scene/scene_call_log.h): no
	// portal is collected, so there is nothing to draw.
	// A new scene: forgets the unique sky, horizon and plane records.
	void BeginScene();
	// A view is about to be traversed.
	void StartFrame();
	// Draws the portals the view collected.
	void EndFrame(HWDrawInfo* drawInfo, FRenderState& state);
	// Draws the view's first sky portal before the opaque passes.
	void RenderFirstSkyPortal(int recursion, HWDrawInfo* drawInfo, FRenderState& state);
};

extern FPortalSceneState portalState;

class HWPortal
{
public:
	explicit HWPortal(FPortalSceneState* state) : sceneState(state) {}
	virtual ~HWPortal() = default;

	// The object the portal shows (a line, a sector portal, a portal group),
	// which identifies it among the portals of a view.
	virtual const void* GetSource() const = 0;
	virtual const char* GetName() = 0;

	// What a view drawn through the portal may show; each says true when
	// the item lies on the visible side of the portal.
	virtual bool ClipSeg(seg_t*, const TVector3<double>& /*viewPosition*/) { return true; }
	virtual bool ClipSubsector(subsector_t*) { return true; }
	virtual bool ClipPoint(const TVector2<double>&) { return true; }
	// The line the portal's view is cut at; null for none.
	virtual line_t* ClipLine() { return nullptr; }
	// Lets the portal add what belongs to it to the view behind it.
	virtual void RenderAttached(HWDrawInfo*) {}
	virtual bool AllowSSAO() { return false; }
	virtual void DrawContents(HWDrawInfo*, FRenderState&) {}
	virtual void SetupStencil(HWDrawInfo*, FRenderState&, bool /*useStencil*/) {}
	virtual void RemoveStencil(HWDrawInfo*, FRenderState&, bool /*useStencil*/) {}

	FPortalSceneState* sceneState;
	// Left, top, right, bottom of all collected wall ends; empty until the
	// first wall.
	double boundingBox[4] = { DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX };
	int planesUsed = 0;
};

// A stacked sector: the view continues through the planes of the portal
// group's subsectors.
class HWSectorStackPortal : public HWPortal
{
public:
	HWSectorStackPortal(FPortalSceneState* state, FSectorPortalGroup* group) : HWPortal(state), origin(group)
	{
		// An empty box: minimum at the largest float, maximum at its negation.
		boundingBox[0] = boundingBox[1] = 3.4028234663852886e38;
		boundingBox[2] = boundingBox[3] = -3.4028234663852886e38;
	}

	const void* GetSource() const override { return origin; }
	const char* GetName() override { return "Sectorstack"; }

	void AddSubsector(subsector_t* subsector) { subsectors.Push(subsector); }

	FSectorPortalGroup* origin;
	TArray<subsector_t*> subsectors;
};
