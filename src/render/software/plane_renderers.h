#pragma once
// The three ways a visible plane is drawn: row spans of a horizontal
// texture, tilted spans of a sloped one, and sky columns.

#include <cstdint>

#include "render/software/drawer_args.h"

struct FDynamicColormap;
class FSoftwareTexture;

namespace swrenderer
{

class RenderThread;
struct VisiblePlane;
struct PlaneLightNode;

class PlaneRenderer
{
public:
	virtual ~PlaneRenderer() = default;
	virtual void RenderLine(int y, int x1, int x2) = 0;

	// Turns the plane's column ranges into row spans.
	void RenderLines(VisiblePlane* pl);

	int16_t rowSpanEnd[5000];
};

class RenderFlatPlane : public PlaneRenderer
{
public:
	explicit RenderFlatPlane(RenderThread* thread) : thread(thread) {}

	void Render(VisiblePlane* pl, double xscale, double yscale, int alpha, bool additive, bool masked,
		FDynamicColormap* basecolormap, FSoftwareTexture* texture);
	void RenderLine(int y, int x1, int x2) override;
	// The dynamic lights of the plane that reach the span's row.
	void SetSpanLights(int y, int x1);

	RenderThread* thread;
	double planeHeight = 0;
	bool foggy = false;
	bool planeShade = false;
	int lightLevel = 0;
	double originU = 0, originV = 0;
	double baseU = 0, baseV = 0;
	double stepU = 0, stepV = 0;
	double stepX = 0, stepY = 0;
	double xScale = 1, yScale = 1;
	PlaneLightNode* lightList = nullptr;
	FSoftwareTexture* texture = nullptr;
	SpanDrawerArgs drawerargs;
};

class RenderSlopePlane : public PlaneRenderer
{
public:
	explicit RenderSlopePlane(RenderThread* thread) : thread(thread) {}

	void Render(VisiblePlane* pl, double xscale, double yscale, int alpha, bool additive, bool masked,
		FDynamicColormap* basecolormap, FSoftwareTexture* texture);
	void RenderLine(int y, int x1, int x2) override;
	// The view positions along the span's row and the plane's dynamic
	// lights in view space, for the drawer's per-pixel light.
	void SetSpanLights(int y, int x1, int x2);

	RenderThread* thread;
	float gradientZ[3] = {};
	float gradientU[3] = {};
	float gradientV[3] = {};
	float slopeLight = 0;
	bool planeShade = false;
	bool foggy = false;
	int lightLevel = 0;
	int originU = 0, originV = 0;
	FDynamicColormap* baseColormap = nullptr;
	SpanDrawerArgs drawerargs;
	double viewNormal[3] = {};
	double viewPlaneD = 0;
	PlaneLightNode* lightList = nullptr;
};

class RenderSkyPlane
{
public:
	explicit RenderSkyPlane(RenderThread* thread);

	void Render(VisiblePlane* pl);

	RenderThread* thread;
	double skyBaseMid = 0;
	double skyRowScale = 0;
	float skyRowStep = 0;
	int sky1Circumference = 0;
	int sky2Circumference = 0;
	FSoftwareTexture* frontSky = nullptr;
	FSoftwareTexture* backSky = nullptr;
	uint32_t skyMirrorMask = 0;
	int frontStart = 0, backStart = 0;
	int frontCircumference = 0, backCircumference = 0;
	double skyColumnMid = 0;
	uint32_t skyYaw = 0;
	int skyLookOffset = 0;
	SkyDrawerArgs drawerargs;

private:
	FSoftwareTexture* sky1 = nullptr;
	FSoftwareTexture* sky2 = nullptr;
	void DrawSky(VisiblePlane* pl);
	void DrawSkyColumn(int start_x, int y1, int y2);
	void DrawSkyColumnStripe(int start_x, int y1, int y2, double scale, double texturemid, double yrepeat);
};

}
