#pragma once
// The view one frame is rendered from, the window it is drawn into, and the
// view globals every renderer and the HUD read. The view set-up
// (render/scene/view_setup.cpp) fills them; these are the records only.

#include <cstdint>

#include "utility/vectors.h"

class AActor;
class DViewPosition;
struct FLevelLocals;
struct sector_t;
struct player_t;
struct FViewWindow;

struct FRenderViewpoint
{
	// Kept for the renderers that carry a player with the view; the view
	// set-up neither sets nor reads it.
	player_t* player = nullptr;
	// Eye position.
	TVector3<double> Pos = { 0, 0, 0 };
	// The camera actor's position before the eye offsets, moved with Pos
	// through portals.
	TVector3<double> ActorPos = { 0, 0, 0 };
	// Normalised view angles.
	DRotator Angles = { DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0) };
	// Pitch corrected for the pixel stretch, 270 - yaw, roll.
	TRotator<float> HWAngles = { FAngle::fromDeg(0), FAngle::fromDeg(0), FAngle::fromDeg(0) };
	TVector2<double> ViewVector = { 0, 0 };
	TVector3<double> ViewVector3D = { 0, 0, 0 };
	// What orthographic and out-of-bounds views look at.
	TVector3<double> OrbitCenter = { 0, 0, 0 };
	// Whose own sprite is not drawn; null in chase view.
	AActor* HiddenActor = nullptr;
	FLevelLocals* Level = nullptr;
	// Start and end of this frame's eye movement.
	TVector3<double> Path[2] = { { 0, 0, 0 }, { 0, 0, 0 } };
	double Cos = 0, Sin = 0;
	double TanCos = 0, TanSin = 0;
	double PitchCos = 0, PitchSin = 0;
	double EdgeScale = 0;
	double EdgeSlope = 0;
	// Half the frustum angle of the current view as a binary angle; stored
	// by the scene passes, read by the orthographic clipper.
	uint32_t FrustumHalfAngle = 0;
	AActor* camera = nullptr;
	sector_t* ViewSector = nullptr;
	// Horizontal, in degrees, 5 to 170.
	double FieldOfView = 90;
	double OrthoScale = 0, OrthoScaleY = 0;
	// How far into the current tic the frame is, 0 to 1.
	double TicFrac = 0;
	int32_t Reserved = 0;
	int32_t ExtraLight = 0;
	// Chase view: the camera actor is drawn.
	bool ShowViewer = false;
	// The sprite pass skips the camera actor without further tests.
	bool HideCameraSprite = false;

	// Sines, cosines and the view vectors from the angles (view_setup.cpp).
	void SetViewAngle(const FViewWindow& window);
	// Bits 8 and 16 of the camera's view-position flags.
	bool IsAllowedOoB() const;
	bool IsOrtho() const;
};

// Size and centre of the 3D view and its projection.
struct FViewWindow
{
	double FocalTangent = 0;
	int32_t CenterX = 0;
	int32_t CenterXScaled = 0;
	int32_t CenterY = 0;
	float AspectRatio = 0;
};

// The displayed player view and its window.
extern FRenderViewpoint MainViewpoint;
extern FViewWindow MainViewWindow;

// Set when the next frame must show the view where it is now instead of
// blending from the last tic's position: after a jump of the camera (the
// chase camera switched on or off) a blend would sweep through the walls.
// The frame that honours it clears it.
// R_ResetViewInterpolation (level/interpolation_path.h) sets it.
extern bool SkipViewInterpolation;

// The 3D view's window on the screen in real pixels: the whole screen, or
// the part a smaller view size and the status bar leave.
extern int ViewWindowX;
extern int ViewWindowY;
extern int ViewWidth;
extern int ViewHeight;
extern int FreelookViewHeight;
// The screen-size setting in effect (3 to 12).
extern int ViewBlocks;
// The window must be laid out again before the next frame.
extern bool ViewResizePending;
// Takes a screen-size setting; the window is laid out for it before the
// next frame.
void R_SetViewSize(int blocks);
// The window was laid out for the full-screen HUD (screen size 11).
extern bool FullscreenHudShown;
// The tint of the colour area the eye is in (0xAARRGGBB), 0 for none.
extern uint32_t CurrentViewBlend;

// The bits of a camera's view-position flags.
enum : int
{
	VPSF_ABSOLUTEOFFSET = 2,
	VPSF_ABSOLUTEPOS = 4,
	VPSF_ALLOWOUTOFBOUNDS = 8,
	VPSF_ORTHOGRAPHIC = 16,
};

// The camera's view position; one whose object is being destroyed is
// dropped from the camera (null).
DViewPosition* LiveViewPosition(AActor* camera);
