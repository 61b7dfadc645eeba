#pragma once
// Floors, ceilings, skies and 3D-floor surfaces as far as one view sees
// them: a plane with its texture, light and colormap, and for every column
// it covers the rows still to fill. The walls widen and fill them; after
// the walk each is drawn by the flat, slope or sky renderer.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "render/software/draw_segment.h"

struct FDynamicColormap;
struct FSectorPortal;
struct FLightNode;
class FDynamicLight;

namespace swrenderer
{

class RenderThread;

struct PlaneLightNode
{
	FDynamicLight* lightsource = nullptr;
	PlaneLightNode* next = nullptr;
};

struct VisiblePlane
{
	explicit VisiblePlane(RenderThread* thread);

	void AddLights(RenderThread* thread, FLightNode* node);
	void Render(RenderThread* thread, int alpha, bool additive, bool masked);

	VisiblePlane* nextInBucket = nullptr;
	FDynamicColormap* planeColormap = nullptr;
	FSectorPortal* sectorPortal = nullptr;
	PlaneLightNode* planeLights = nullptr;
	FTransform planeTransform;
	secplane_t planeEq;
	FTextureID textureId;
	int planeLight = 0;
	int minX = 0;
	int maxX = 0;
	int skyOrFakeAlpha = 0;
	int portalExtraLight = 0;
	double portalVisibility = 0;
	TVector3<double> portalViewPos = { 0, 0, 0 };
	double portalViewAngle = 0;
	int alpha16 = 0x10000;
	bool isAdditive = false;
	int skyboxDepth = 0;
	int portalUniq = 0;
	int mirrorState = 0;
	uint16_t* planeBottom = nullptr;
	// 0x7FFF marks a column the plane does not use.
	uint16_t* planeTop = nullptr;
};

class VisiblePlaneList
{
public:
	static constexpr int MaxVisplanes = 128;

	explicit VisiblePlaneList(RenderThread* thread) : thread(thread) {}

	void Clear();
	void ClearKeepFakePlanes();
	VisiblePlane* FindPlane(const secplane_t& height, FTextureID picnum, int lightlevel, bool foggy, double alpha,
		bool additive, const FTransform& xxform, int sky, FSectorPortal* portal, FDynamicColormap* basecolormap,
		Fake3DOpaque::Kind fakeKind, int fakeAlpha);
	VisiblePlane* GetRange(VisiblePlane* pl, int start, int stop);

	bool HasPortalPlanes() const { return visplanes[MaxVisplanes] != nullptr; }
	VisiblePlane* PopFirstPortalPlane();
	void ClearPortalPlanes() { visplanes[MaxVisplanes] = nullptr; }

	int Render();
	void RenderHeight(double height);

	RenderThread* thread;
	VisiblePlane* visplanes[MaxVisplanes + 1] = {};

private:
	VisiblePlane* Add(unsigned hash);
	static unsigned Hash(FTextureID picnum, int lightlevel, const secplane_t& height);
	bool IsSkyboxPortal(FSectorPortal* portal) const;
};

}
