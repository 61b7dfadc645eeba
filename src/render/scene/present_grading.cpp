#include "render/scene/present_grading.h"

#include <algorithm>
#include <cstdint>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/framework.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/stereo_modes.h"

PPPresentUniforms PresentGrading(bool applyGamma)
{
	PPPresentUniforms values = {};
	if (applyGamma)
	{
		values.InvGamma = 1.0f / std::clamp<float>(vid_gamma, 0.1f, 4.f);
		values.Contrast = std::clamp<float>(vid_contrast, 0.1f, 3.f);
		values.Brightness = std::clamp<float>(vid_brightness, -0.8f, 0.8f);
		values.Saturation = std::clamp<float>(vid_saturation, -15.0f, 15.f);
		values.GrayFormula = int(gl_satformula);
	}
	else
	{
		// At saturation 1 the grey formula changes nothing; the neutral
		// values leave the player's choice of it out too.
		values.InvGamma = 1.0f;
		values.Contrast = 1.0f;
		values.Brightness = 0.0f;
		values.Saturation = 1.0f;
		values.GrayFormula = 0;
	}
	values.UVScale[0] = 1.0f;
	values.UVScale[1] = 1.0f;
	values.UVOffset[0] = 0.0f;
	values.UVOffset[1] = 0.0f;
	// 2 to the power of the bits, less one; shifts beyond the word would be
	// undefined, so the count wraps.
	const int bits = gl_dither_bpc;
	values.ColorScale = bits == -1 ? 255.0f : float(uint32_t((1u << (uint32_t(bits) % 32u)) - 1u));
	values.HdrMode = 0;
	return values;
}

bool IsNeutralPresent(const PPPresentUniforms& values)
{
	return values.InvGamma == 1.0f && values.Contrast == 1.0f && values.Brightness == 0.0f &&
		values.Saturation == 1.0f && values.ColorScale == 0.0f && values.HdrMode == 0;
}

bool PictureNeedsNoPresentPass(const IntRect& screen, const IntRect& letterbox)
{
	const bool sameRectangle = letterbox.left == 0 && letterbox.top == 0 && screen.left == 0 && screen.top == 0 &&
		letterbox.width == screen.width && letterbox.height == screen.height && screen.width > 0 &&
		screen.height > 0;
	return sameRectangle && VRMode::GetVRMode(true)->eyeCount == 1 && IsNeutralPresent(PresentGrading(true)) &&
		!postprocessEffects.RunsAnyStep(0, 1.f);
}
