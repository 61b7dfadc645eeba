#pragma once
// The portal records the draw info collects: a region of the screen through
// which another view is drawn. What the view set-up needs of them so far: the
// scene-wide portal state, the base record with its source object, and the
// stacked-sector portal that gathers the subsectors of a portal group.

#include <cfloat>

#include "utility/tarray.h"

struct FSectorPortalGroup;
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
