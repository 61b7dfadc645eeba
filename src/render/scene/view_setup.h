#pragma once
// Turns "render the world as this actor sees it" into a filled-in viewpoint:
// which actor is the camera, where the eye is between the last two tics,
// through portals and behind chase and view-position offsets, where it
// looks and which sector holds it. Also the view window (size and centre of
// the 3D view, focal tangent, aspect) and the per-camera interpolation
// records. Both renderers and the display function use it.

#include <cstdint>

#include "utility/random.h"
#include "utility/tarray.h"
#include "utility/vectors.h"
#include "world/viewpoint.h"

class AActor;
struct player_t;

// One snapshot of a camera at a tic.
struct InterpolationSnapshot
{
	TVector3<double> Pos = { 0, 0, 0 };
	// The camera's view-position offset.
	TVector3<double> ViewPos = { 0, 0, 0 };
	DRotator Angles = { DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0) };
	DRotator ViewAngles = { DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0) };
};

// One per camera that was ever rendered.
struct InterpolationViewer
{
	AActor* Camera = nullptr;
	// This frame's offsets in world axes, in view axes (x forward, y left,
	// z up), and of the angles.
	TVector3<double> ViewOffset = { 0, 0, 0 };
	TVector3<double> RelativeViewOffset = { 0, 0, 0 };
	DRotator AngleOffsets = { DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0) };
	// Tic of the New snapshot; -1 = never.
	int32_t PrevTic = -1;
	InterpolationSnapshot Old;
	InterpolationSnapshot New;
};

extern TArray<InterpolationViewer> PastViewers;

// The features of the renderer in use, recomputed by the display every
// frame; actors that require or hide features compare their masks with it.
extern uint32_t r_renderercaps;

// Feeds the earthquake jitter; client side, so it never desyncs a game.
extern FRandom pr_torchflicker;
// Feeds the random clear colour.
extern FRandom pr_clearcolor;

// Clamps to 5..170; a change is stored and asks for a new layout.
void R_SetFOV(FRenderViewpoint& viewpoint, double fov);
void R_SetWindow(FRenderViewpoint& viewpoint, FViewWindow& window, int windowSize, int fullWidth, int fullHeight,
	int statusBarTop, bool renderingToCanvas = false);
// Lays the window out for ViewBlocks on the frame buffer. The display
// function passes the status bar's top line: the status bar sits above this
// code's layer.
void R_ExecuteSetViewSize(FRenderViewpoint& viewpoint, FViewWindow& window, int statusBarTop);
double R_ClampVisibility(double visibility);
double R_GetGlobVis(const FViewWindow& window, double visibility);

// Fills the viewpoint for the current frame from the actor's view.
void R_SetupFrame(FRenderViewpoint& viewpoint, FViewWindow& window, AActor* actor);
void R_InterpolateView(FRenderViewpoint& viewpoint, player_t* player, double ticFrac, InterpolationViewer* viewer);
// True when the player's own view may use the newest local angles.
bool P_NoInterpolation(player_t* player, AActor* actor);

void R_ClearPastViewer(AActor* actor);
void R_FreePastViewers();
void R_RebuildViewInterpolation(player_t* player);
bool R_GetViewInterpolationStatus();
bool R_ShouldDrawSpriteShadow(AActor* actor);
