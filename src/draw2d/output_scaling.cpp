// The size of the virtual screen: the client area passed through a scaling
// mode and a factor, optionally cropped to the forced aspect ratio.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/printf.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"

namespace
{

constexpr int ScaleModeCount = 8;

bool IsValidScaleMode(int mode)
{
	return mode >= 0 && mode < ScaleModeCount;
}

void PrintCurrentScaling();

} // namespace

CUSTOM_CVAR(Int, vid_scalemode, 0, Archived | GlobalSection)
{
	if (!IsValidScaleMode(self))
	{
		self = 0;
	}
	viewSizeChanged = true;
}

CUSTOM_CVAR(Float, vid_scalefactor, 1.0f, Archived | GlobalSection | NoInitialCallback)
{
	if (self < 0.05f || self > 2.0f)
	{
		self = 1.0f;
		return;
	}
	viewSizeChanged = true;
	if (self != 1.0f)
	{
		PrintCurrentScaling();
	}
}

CUSTOM_CVAR(Int, vid_scale_customwidth, 320, Archived | GlobalSection)
{
	if (self < 320)
	{
		self = 320;
	}
	viewSizeChanged = true;
}

CUSTOM_CVAR(Int, vid_scale_customheight, 200, Archived | GlobalSection)
{
	if (self < 200)
	{
		self = 200;
	}
	viewSizeChanged = true;
}

CUSTOM_CVAR(Float, vid_scale_custompixelaspect, 1.0f, Archived | GlobalSection)
{
	if (self < 0.2f || self > 5.0f)
	{
		self = 1.0f;
	}
	viewSizeChanged = true;
}

CVAR(Bool, vid_scale_linear, false, Archived | GlobalSection)

CUSTOM_CVAR(Bool, vid_cropaspect, false, Archived | GlobalSection)
{
	viewSizeChanged = true;
}

namespace
{

struct ScaleMode
{
	int (*width)(int w, int h);
	int (*height)(int w, int h);
	float pixelAspect;
	bool custom;
};

// Mode 1 keeps the classic 640x400 in view; its factor is cached for the
// last client size it was asked for.
float MinimumFactor(int w, int h)
{
	static int lastWidth = -1;
	static int lastHeight = -1;
	static float factor = 1.0f;
	if (w != lastWidth || h != lastHeight)
	{
		lastWidth = w;
		lastHeight = h;
		factor = (w == 0 || h == 0) ? 1.0f : std::max(640.0f / float(w), 400.0f / float(h));
	}
	return factor;
}

// Mode 7 shows 400 lines with tall pixels, wide enough for 4:3.
float TallPixelFactor(int w, int h)
{
	static int lastWidth = -1;
	static int lastHeight = -1;
	static float factor = 1.0f;
	if (w != lastWidth || h != lastHeight)
	{
		lastWidth = w;
		lastHeight = h;
		const float stretched = float(w) * 1.2f;
		factor = (h == 0 || stretched <= 0) ? 1.0f : std::max(400.0f / float(h), 533.3333333333334f / stretched);
	}
	return factor;
}

const ScaleMode ScaleModes[ScaleModeCount] = {
	{[](int w, int) { return w; }, [](int, int h) { return h; }, 1.0f, false},
	{[](int w, int h) { return int(unsigned(MinimumFactor(w, h) * float(w))); },
		[](int w, int h) { return int(unsigned(MinimumFactor(w, h) * float(h))); }, 1.0f, false},
	{[](int, int) { return 640; }, [](int, int) { return 400; }, 1.2f, false},
	{[](int, int) { return 960; }, [](int, int) { return 600; }, 1.2f, false},
	{[](int, int) { return 1280; }, [](int, int) { return 800; }, 1.2f, false},
	{[](int, int) { return int(vid_scale_customwidth); }, [](int, int) { return int(vid_scale_customheight); }, 1.0f,
		true},
	{[](int, int) { return 320; }, [](int, int) { return 200; }, 1.2f, false},
	{[](int w, int h) { return int(unsigned(float(unsigned(TallPixelFactor(w, h) * float(w) * 1.2f)) * 1.2f)); },
		[](int w, int h) { return int(unsigned(TallPixelFactor(w, h) * float(h))); }, 1.2f, false},
};

const ScaleMode& CurrentMode()
{
	if (!IsValidScaleMode(vid_scalemode))
	{
		vid_scalemode = 0;
	}
	return ScaleModes[*vid_scalemode];
}

void CropWidth(int& w, int h)
{
	const float ratio = ActiveRatio(w, h);
	if (ratio < float(w) / float(h))
	{
		w = int(ratio * float(h));
	}
}

void CropHeight(int w, int& h)
{
	const float ratio = ActiveRatio(w, h);
	if (ratio > float(w) / float(h))
	{
		h = int(float(w) / ratio);
	}
}

int ClientWidth()
{
	return activeFrameBuffer != nullptr ? activeFrameBuffer->GetClientWidth() : 0;
}

int ClientHeight()
{
	return activeFrameBuffer != nullptr ? activeFrameBuffer->GetClientHeight() : 0;
}

void PrintCurrentScaling()
{
	const int w = ClientWidth();
	const int h = ClientHeight();
	Printf("Current vid_scalefactor: %f\n", double(*vid_scalefactor));
	Printf("Real resolution: %i x %i\nEmulated resolution: %i x %i\n", w, h, ViewportScaledWidth(w, h),
		ViewportScaledHeight(w, h));
}

bool IsTrue(const char* text)
{
	return strcasecmp(text, "true") == 0 || strcmp(text, "1") == 0;
}

} // namespace

int ViewportScaledWidth(int width, int height)
{
	const ScaleMode& mode = CurrentMode();
	if (vid_cropaspect && height > 0)
	{
		CropWidth(width, height);
		CropHeight(width, height);
	}
	return std::max(640, int(vid_scalefactor * float(mode.width(width, height))));
}

int ViewportScaledHeight(int width, int height)
{
	const ScaleMode& mode = CurrentMode();
	if (vid_cropaspect && height > 0)
	{
		CropHeight(width, height);
		CropWidth(width, height);
	}
	return std::max(400, int(vid_scalefactor * float(mode.height(width, height))));
}

float ViewportPixelAspect()
{
	const ScaleMode& mode = CurrentMode();
	return mode.custom ? float(vid_scale_custompixelaspect) : mode.pixelAspect;
}

bool ViewportLinearScale()
{
	const int w = ClientWidth();
	const int h = ClientHeight();
	float aspect = ViewportPixelAspect();
	if (aspect > 1.0f)
	{
		aspect = 1.0f / aspect;
	}
	if (aspect * float(w) < float(ViewportScaledWidth(w, h)) || aspect * float(h) < float(ViewportScaledHeight(w, h)))
	{
		return true;
	}
	return vid_scale_linear;
}

CCMD(vid_showcurrentscaling)
{
	PrintCurrentScaling();
}

CCMD(vid_scaletowidth)
{
	if (argv.argc() < 2)
	{
		return;
	}
	vid_scalefactor = 1.0f;
	vid_scalefactor = float(atof(argv[1]) / ViewportScaledWidth(ClientWidth(), ClientHeight()));
}

CCMD(vid_scaletoheight)
{
	if (argv.argc() < 2)
	{
		return;
	}
	vid_scalefactor = 1.0f;
	vid_scalefactor = float(atof(argv[1]) / ViewportScaledHeight(ClientWidth(), ClientHeight()));
}

CCMD(vid_setscale)
{
	if (argv.argc() < 3)
	{
		Printf("Usage: vid_setscale <x> <y> [bool linear] [float pixel-shape]\n"
			   "This command will create a custom viewport scaling mode.\n");
		return;
	}
	vid_scale_customwidth = atoi(argv[1]);
	vid_scale_customheight = atoi(argv[2]);
	if (argv.argc() > 3)
	{
		vid_scale_linear = IsTrue(argv[3]);
	}
	if (argv.argc() > 4)
	{
		vid_scale_custompixelaspect = float(atof(argv[4]));
	}
	vid_scalemode = 5;
	vid_scalefactor = 1.0f;
}

CCMD(vid_scaletolowest)
{
	const int choice = argv.argc() > 1 ? atoi(argv[1]) : 0;
	const int w = ClientWidth();
	const int h = ClientHeight();
	const float factor = MinimumFactor(w, h);
	switch (choice)
	{
	case 2:
		vid_scalemode = 1;
		vid_scalefactor = 1.0f;
		break;
	case 1:
		vid_scalemode = 5;
		vid_scalefactor = 1.0f;
		vid_scale_custompixelaspect = 1.0f;
		vid_scale_customwidth = int(factor * float(w));
		vid_scale_customheight = int(factor * float(h));
		break;
	default:
		vid_scalemode = 0;
		vid_scalefactor = factor;
		break;
	}
}
