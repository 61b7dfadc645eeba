#pragma once
// The portal state of one render thread's walk: the current portal window,
// mirror flags, the portal counter that tags planes and draw segments, and
// the stacked-view values new planes copy. Line portals seen by the walls
// are recorded here; their views are not drawn yet.

#include <cstdint>
#include <set>

#include "utility/tarray.h"
#include "utility/vectors.h"

struct line_t;
struct FSectorPortal;

namespace swrenderer
{

class RenderThread;

struct PortalDrawseg
{
	line_t* sourceLine = nullptr;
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
	void AddLinePortal(line_t* linedef, int x1, int x2, const int16_t* topclip, const int16_t* bottomclip);
	// Sector-portal planes are drawn as the ordinary planes they show.
	void RenderPlanePortals();
	// Line-portal views are not drawn: the recorded portals are dropped.
	void RenderLinePortals();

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
	TVector3<double> stackedAngles = { 0, 0, 0 };
	int skyboxCount = 0;
	TArray<PortalDrawseg*> linePortals;
	std::set<FSectorPortal*> skyboxesInProgress;
};

}
