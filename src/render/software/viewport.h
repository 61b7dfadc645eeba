#pragma once
// The projection of one software-rendered view: the canvas drawn into, the
// view window and viewpoint, focal lengths, centre, aspect factors and the
// angle of the ray through every screen column. Every render thread owns
// one; the main thread's is set up each frame and copied to the others.

#include <algorithm>
#include <cstdint>

#include "console/cvars.h"
#include "render/software/light_visibility.h"
#include "utility/matrix.h"
#include "utility/vectors.h"
#include "world/viewpoint.h"

class DCanvas;
struct FLevelLocals;

namespace swrenderer
{

class RenderThread;

// The widest view the software renderer draws, in columns.
constexpr int MaxViewWidth = 12000;

// The view height in every column, the bottom clip of sprites that nothing
// covers.
extern int16_t screenheightarray[MaxViewWidth];

// The angle of the ray through every screen column from the view
// direction, 2^32 to a turn. A copy takes the columns of the last view laid
// out only: the render threads copy the main thread's viewport every frame,
// and the table is as wide as the widest view.
class ColumnAngles
{
public:
	ColumnAngles() = default;
	ColumnAngles(const ColumnAngles& other) { *this = other; }
	ColumnAngles& operator=(const ColumnAngles& other)
	{
		if (this != &other)
		{
			std::copy_n(other.angles, other.used, angles);
			used = other.used;
		}
		return *this;
	}

	uint32_t& operator[](int x) { return angles[x]; }
	uint32_t operator[](int x) const { return angles[x]; }
	const uint32_t* data() const { return angles; }
	// Entries [0, count) hold the current view's angles.
	void SetUsed(int count) { used = count; }

private:
	uint32_t angles[MaxViewWidth + 1] = {};
	int used = 0;
};

class RenderViewport
{
public:
	// Lays the view out for a frame of fullWidth × fullHeight at the screen's
	// true ratio: focal lengths, aspect factors, the column angles, the
	// thread's light visibility, the fuzz and particle tables.
	void SetViewport(FLevelLocals* level, RenderThread* thread, int fullWidth, int fullHeight, float trueRatio);
	// The vertical centre from the pitch, once the camera is known.
	void SetupFreelook();
	// Focal lengths, the fixed focal length and the column angles.
	void InitTextureMapping();
	void SetupBuffer();
	// The three matrices of triangle drawing; a mirror portal (flag 1 of its
	// mirror flags) flips the view's x.
	void SetupPolyViewport(int portalMirrorFlags);

	VSMatrix SoftwareWorldToView(const FRenderViewpoint& view) const;
	VSMatrix SoftwareViewToClip() const;

	// x across the view, y the depth.
	TVector2<double> PointWorldToView(const TVector2<double>& point) const;
	TVector2<double> PointWorldToScreen(const TVector3<double>& point) const;
	TVector2<double> PointViewToScreen(const TVector3<double>& point) const;
	TVector2<double> ScaleViewToScreen(const TVector2<double>& scale, double viewZ, bool pixelStretch) const;

	bool RenderTargetIsBgra() const;
	// The address of view pixel (x, y) in the render target.
	uint8_t* GetDest(int x, int y) const;
	// The columns and rows of the view that lie inside the render target.
	int DrawableColumns() const;
	int DrawableRows() const;

	VSMatrix worldToView;
	VSMatrix viewToClip;
	VSMatrix worldToClip;

	DCanvas* renderTarget = nullptr;
	// Drawing into a camera texture or a savegame picture.
	bool renderingToCanvas = false;

	FViewWindow viewWindow;
	FRenderViewpoint viewpoint;
	// The camera's fixed light for this frame: set on the main thread's viewport
	// before the frame, and copied with it to every other render thread.
	CameraLight cameraLight;

	double focalLengthX = 0;
	double focalLengthY = 0;
	// Screen rows per unit of height at depth 1.
	double invZToScale = 0;
	double wallTexScale = 0;
	double centerX = 0;
	double centerY = 0;
	double yAspectMul = 0;
	double invYAspectMul = 0;
	// Height per unit of depth of the view's top and bottom edges.
	double viewTopSlope = 0;
	double viewBottomSlope = 0;
	// 65536 / tan(half the field of view).
	int32_t fixedFocalLength = 0;
	// The aspect factor without pixel stretch.
	double baseYAspectMul = 0;
	// Per column (plus one) the angle of its ray from the view direction.
	ColumnAngles xToViewAngle;
};

}

EXTERN_CVAR(String, r_viewsize)
