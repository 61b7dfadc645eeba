#pragma once
// The viewpoint the current frame is rendered from.

class AActor;

struct FRenderViewpoint
{
	// World position, X, Y and Z.
	double Pos[3] = { 0, 0, 0 };
	// Degrees.
	double Yaw = 0;
	double Pitch = 0;
	double Roll = 0;
	// The actor the view is taken from, null before the first frame.
	AActor* camera = nullptr;
	// How far into the current tic the frame is, 0 to 1; interpolation uses it.
	double TicFrac = 0;
};

extern FRenderViewpoint r_viewpoint;

// Set when the next frame must show the view where it is now instead of
// blending from the last tic's position: after a jump of the camera (the
// chase camera switched on or off) a blend would sweep through the walls.
// The frame that honours it clears it.
extern bool r_NoViewInterpolation;
void R_ResetViewInterpolation();

// The 3D view's window on the screen in real pixels: the whole screen, or
// the part a smaller view size and the status bar leave.
extern int viewwindowx;
extern int viewwindowy;
extern int viewwidth;
extern int viewheight;
