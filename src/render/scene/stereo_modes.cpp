#include "render/scene/stereo_modes.h"

#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "utility/system_hooks.h"

CVAR(Int, vr_mode, 0, Archived | GlobalSection)
CVAR(Bool, vr_swap_eyes, false, Archived | GlobalSection)
CVAR(Float, vr_ipd, 0.062f, Archived | GlobalSection)
CVAR(Float, vr_screendist, 0.80f, Archived | GlobalSection)
CVAR(Float, vr_hunits_per_meter, 41.0f, Archived | GlobalSection)

namespace
{

// 1/sqrt(2) in single precision: both axes shrink so the area halves.
constexpr float ReducedScale = 0.70710677f;

const VRMode Mono = {1, 1.f, 1.f, 1.f, {{0.f, 1.f}, {0.f, 0.f}}};
const VRMode TwoFullEyes = {2, 1.f, 1.f, 1.f, {{-.5f, 1.f}, {.5f, 1.f}}};
const VRMode SideBySideFull = {2, .5f, 1.f, 1.f, {{-.5f, 1.f}, {.5f, 1.f}}};
const VRMode SideBySideSquished = {2, .5f, 1.f, 2.f, {{-.5f, .5f}, {.5f, .5f}}};
const VRMode TopAndBottom = {2, 1.f, .5f, 1.f, {{-.5f, 1.f}, {.5f, 1.f}}};
const VRMode LeftEyeOnly = {1, 1.f, 1.f, 1.f, {{-.5f, 1.f}, {0.f, 0.f}}};
const VRMode RightEyeOnly = {1, 1.f, 1.f, 1.f, {{.5f, 1.f}, {0.f, 0.f}}};
const VRMode BothAxesReduced = {2, ReducedScale, ReducedScale, 1.f, {{-.5f, 1.f}, {.5f, 1.f}}};

constexpr float NearPlane = 5.f;
constexpr float FarPlane = 65536.f;

} // namespace

const VRMode* VRMode::GetVRMode(bool toScreen)
{
	int mode = toScreen ? int(vr_mode) : 0;
	if (SystemHooks.SoftwareRendererShown != nullptr && SystemHooks.SoftwareRendererShown())
	{
		mode = 0;
	}
	switch (mode)
	{
	case 1:
	case 2:
	case 7:
	case 8:
	case 9: return &TwoFullEyes;
	case 3: return &SideBySideSquished;
	case 4:
	case 13: return &SideBySideFull;
	case 5: return &LeftEyeOnly;
	case 6: return &RightEyeOnly;
	case 11:
	case 12: return &TopAndBottom;
	case 14: return &BothAxesReduced;
	default: return &Mono;
	}
}

void VRMode::AdjustViewport(DFrameBuffer* frameBuffer) const
{
	for (IntRect* rect : {&frameBuffer->screenViewport, &frameBuffer->sceneViewport})
	{
		rect->left = int(float(rect->left) * horizontalViewportScale);
		rect->width = int(float(rect->width) * horizontalViewportScale);
		rect->top = int(float(rect->top) * verticalViewportScale);
		rect->height = int(float(rect->height) * verticalViewportScale);
	}
}

VSMatrix VRMode::GetHUDSpriteProjection() const
{
	VSMatrix projection;
	const float width = activeFrameBuffer != nullptr ? float(activeFrameBuffer->GetWidth()) : 0.f;
	const float height = activeFrameBuffer != nullptr ? float(activeFrameBuffer->GetHeight()) : 0.f;
	const float shownWidth = width / weaponProjectionScale;
	const float left = (width - shownWidth) / 2;
	projection.ortho(left, left + shownWidth, height, 0, -1.0f, 1.0f);
	return projection;
}

float VREyeInfo::getShift() const
{
	const float shift = shiftFactor * float(vr_ipd);
	return vr_swap_eyes ? -shift : shift;
}

VSMatrix VREyeInfo::GetProjection(float fov, float aspectRatio, float fovRatio, bool isometricOrthographic) const
{
	VSMatrix result;
	const float tangent = tanf(fov * 0.017453292f / 2);
	if (isometricOrthographic)
	{
		const float halfHeight = tangent / fovRatio;
		const float halfWidth = aspectRatio * halfHeight * scaleFactor;
		result.loadIdentity();
		result.ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, -3.0f / fovRatio, FarPlane);
		return result;
	}
	if (shiftFactor == 0)
	{
		const float fovY = 2 * atanf(tangent / fovRatio) * 57.29578f;
		result.perspective(fovY, aspectRatio, NearPlane, FarPlane);
		return result;
	}
	const float frustumShift = getShift() * NearPlane / float(vr_screendist);
	const float halfHeight = tangent * NearPlane / fovRatio;
	const float halfWidth = halfHeight * aspectRatio * scaleFactor;
	result.loadIdentity();
	result.frustum(-halfWidth - frustumShift, halfWidth - frustumShift, -halfHeight, halfHeight, NearPlane, FarPlane);
	return result;
}

void VREyeInfo::GetViewShift(float yaw, double outViewShift[3]) const
{
	outViewShift[0] = outViewShift[1] = outViewShift[2] = 0;
	if (shiftFactor == 0)
	{
		return;
	}
	const float shift = getShift();
	const float radians = yaw * 0.017453292f;
	outViewShift[0] = -cosf(radians) * float(vr_hunits_per_meter) * shift;
	outViewShift[1] = sinf(radians) * float(vr_hunits_per_meter) * shift;
}
