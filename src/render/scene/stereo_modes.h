#pragma once
// Stereo modes: how many eyes a frame has, how the screen is divided between
// them, and each eye's sideways shift and projection. vr_mode picks the mode;
// the backends combine the eyes when they present.

#include "console/cvars.h"
#include "utility/matrix.h"

class DFrameBuffer;

struct VREyeInfo
{
	// Sideways position in eye distances: -0.5 left, 0.5 right, 0 mono.
	float shiftFactor;
	// Horizontal scale of the eye's frustum.
	float scaleFactor;

	// The shift in metres.
	float getShift() const;
	VSMatrix GetProjection(float fov, float aspectRatio, float fovRatio, bool isometricOrthographic) const;
	// The eye's displacement in map units for a view yaw in degrees.
	void GetViewShift(float yaw, double outViewShift[3]) const;
};

struct VRMode
{
	int eyeCount;
	float horizontalViewportScale;
	float verticalViewportScale;
	float weaponProjectionScale;
	VREyeInfo eyes[2];

	// The mode of vr_mode; mono when not drawing to the screen or while the
	// software renderer's picture is shown.
	static const VRMode* GetVRMode(bool toScreen = true);
	// Scales the device's screen and scene viewports for the mode.
	void AdjustViewport(DFrameBuffer* frameBuffer) const;
	// The weapon sprites' projection, centred on the screen.
	VSMatrix GetHUDSpriteProjection() const;
};

EXTERN_CVAR(Int, vr_mode)
EXTERN_CVAR(Bool, vr_swap_eyes)
