#pragma once
// The portals of one render thread's view: sky boxes and stacked sectors
// (views through a floor or ceiling), mirrors and line-to-line portals
// (views through a wall), each drawn as a whole view clipped to the screen
// area the walls left open for it. Also the portal state the rest of the
// pass reads: the current portal window, mirror flags, the portal counter
// that tags planes, sprites and draw segments, and the stacked-view values
// new planes copy.

#include <cstdint>
#include <set>

#include "console/cvars.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

EXTERN_CVAR(Bool, r_skyboxes)
EXTERN_CVAR(Int, r_portal_recursions)

class AActor;
struct line_t;
struct FLevelLocals;
struct FSectorPortal;
struct FRenderViewpoint;

namespace swrenderer
{

class RenderThread;
struct VisiblePlane;

// A mirror or visible line portal the walls met, with the rows it left
// open in each of its columns.
struct PortalDrawseg
{
	line_t* sourceLine = nullptr;
	// The mirror itself, else the portal's destination line.
	line_t* destLine = nullptr;
	int firstX = 0;
	int endX = 0;
	int columnCount = 0;
	int16_t* topCopy = nullptr;
	int16_t* bottomCopy = nullptr;
	bool isMirror = false;
};

class RenderPortal
{
public:
	explicit RenderPortal(RenderThread* thread) : thread(thread) {}

	// The main view of a slice: the thread's columns, nothing mirrored, no
	// portal recorded.
	void SetMainPortal();
	void CopyStackedViewParameters();
	// Records a mirror or a visible line portal; a line whose portal does
	// not exist in the level is left a plain wall.
	void AddLinePortal(line_t* linedef, int x1, int x2, const int16_t* topclip, const int16_t* bottomclip);
	void RenderPlanePortals();
	void RenderLinePortals();
	void RenderLinePortal(PortalDrawseg* portal, int depth);

	// Whether the actor is hidden from the current view by the camera rule:
	// the main view hides the camera actor through its render flags, a
	// line-portal view decides for itself without touching the shared actor.
	bool IsHiddenCamera(const AActor* actor) const;

	// A camera that crossed a line portal during this frame stands near the
	// line it crossed: seen through the portal from its interpolated view
	// position, which lies on its way, it would block the view of itself.
	// The viewpoint is the one carried through the portal.
	static bool CameraHiddenInPortalView(const FRenderViewpoint& vp, const line_t* destination);

	// Drops destroyed sky-box viewpoints from the level's sector portals;
	// run by the main thread before the render threads start, which then
	// only read them.
	static void ReleaseDestroyedViewpoints(FLevelLocals* level);

	RenderThread* thread;
	int windowLeft = 0;
	int windowRight = 0;
	uint16_t viewMirrorFlags = 0;
	bool insideMirror = false;
	PortalDrawseg* currentPortal = nullptr;
	int portalUniq = 0;
	bool inSkyboxRoot = false;
	int stackedExtraLight = 0;
	double stackedVisibility = 0;
	TVector3<double> stackedViewPos = { 0, 0, 0 };
	// Pitch, yaw and roll in degrees.
	TVector3<double> stackedAngles = { 0, 0, 0 };
	int skyboxCount = 0;
	TArray<TVector3<double>> viewPosStack;
	TArray<VisiblePlane*> planeStack;
	TArray<PortalDrawseg*> linePortals;
	std::set<FSectorPortal*> skyboxesInProgress;

	// The camera whose visibility the current line-portal view decided
	// (null outside such views) and the decision.
	const AActor* portalCamera = nullptr;
	bool portalCameraHidden = false;

	// This thread's count of line-portal views: the 3D-floor clip snapshots
	// are retaken when it changes. Each thread counts for itself, since the
	// others walk their own portals at the same time.
	int viewCount = 0;

	// Sector-portal views drawn in one call at most; further portal planes
	// are drawn as the planes they are.
	static constexpr int MaxSkyboxViews = 1000;

private:
	void FillPortalBlack(const PortalDrawseg* portal);
};

}
