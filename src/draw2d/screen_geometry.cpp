#include "draw2d/screen_geometry.h"

#include <cmath>

#include "console/cvars.h"
#include "draw2d/video.h"

// The classic tiling of AddFlatFill: its scale, and the height of a pixel
// relative to its width on the displays the classic games were made for.
CVAR(Float, classic_scaling_factor, 1.0f, Archived)
CVAR(Float, classic_scaling_pixelaspect, 1.2f, Archived)
CVAR(Bool, ui_screenborder_classic_scaling, true, Archived)

// Caps the ratio the virtual screen is widened to: -1 no cap, 0 at 16:9,
// anything else at 64:27.
CUSTOM_CVAR(Int, vid_allowtrueultrawide, 1, Archived | NoInitialCallback)
{
	viewSizeChanged = true;
}

namespace
{
// Indexed by ActiveFakeRatio, which maps vid_aspect 3 to 0 and 5 to 3; the
// second 17:10 entry is never read but keeps the table's stored order.
const float ForcedRatios[] = {1.3333334f, 1.7777778f, 1.6f, 1.7f, 1.25f, 1.7f, 2.3703704f};
} // namespace

int ActiveFakeRatio(int /*width*/, int /*height*/)
{
	const int setting = vid_aspect;
	if (setting < 1 || setting > 6)
	{
		return -1;
	}
	if (setting == 3)
	{
		return 0;
	}
	if (setting == 5)
	{
		return 3;
	}
	return setting;
}

float ActiveRatio(int width, int height, float* trueRatio)
{
	// A drawer not yet given a size must not divide by zero; it has no shape
	// to measure, so it counts as 4:3.
	const float measured = height > 0 ? float(width) / float(height) : 1.3333334f;
	if (trueRatio != nullptr)
	{
		*trueRatio = measured;
	}
	const int fake = ActiveFakeRatio(width, height);
	if (fake >= 0)
	{
		return ForcedRatios[fake];
	}
	return measured / ViewportPixelAspect();
}

bool AspectTallerThanWide(float ratio)
{
	return ratio < 1.333f;
}

int AspectBaseWidth(float ratio)
{
	return int(std::lround(ratio * 240 * 3));
}

int AspectBaseHeight(float ratio)
{
	if (AspectTallerThanWide(ratio)) return int(std::lround(3 * (266.6667 / ratio)));
	return int(std::lround(3 * (200.0 * 320.0 / (AspectBaseWidth(ratio) / 3.0))));
}

double AspectPspriteOffset(float ratio)
{
	return AspectTallerThanWide(ratio) ? (1.3333333333333333 / ratio - 1) * 97.5 : 0;
}

int AspectMultiplier(float ratio)
{
	if (AspectTallerThanWide(ratio))
		return int(std::lround(48 * (200 / (std::lround((266.6667 / ratio) * 3) / 3.0))));
	return int(std::lround(48 * (320 / (AspectBaseWidth(ratio) / 3.0))));
}
