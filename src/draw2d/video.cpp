#include "draw2d/video.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/display_callbacks.h"
#include "console/printf.h"
#include "draw2d/buffers.h"
#include "draw2d/drawer2d.h"
#include "draw2d/text_colors.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"

IVideo* videoDevice = nullptr;
F2DDrawer* drawer2D = nullptr;
F2DDrawer screenDrawer;
int CleanXfac = 1;
int CleanYfac = 1;
int CleanWidth = 320;
int CleanHeight = 200;
int CleanXfac_1 = 1;
int CleanYfac_1 = 1;
int CleanWidth_1 = 320;
int CleanHeight_1 = 200;
int outputWidth = 0;
int outputHeight = 0;
bool viewSizeChanged = false;
bool setmodeneeded = false;
VideoStartupCallbacks VideoStartup;

// Tic dots at the bottom of the screen; on by default for developers (V_Init2).
CVAR(Bool, ticker, false, 0)

CVAR(Int, vid_defwidth, 640, Archived | GlobalSection)
CVAR(Int, vid_defheight, 480, Archived | GlobalSection)

CUSTOM_CVAR(Int, vid_rendermode, 4, Archived | NoInitialCallback | GlobalSection)
{
	// Modes 2 and 3 were the paletted and true-colour forms of 0 and 1, whose
	// distinction the renderers no longer make; stored configurations keep them.
	if (self > 4)
		self = 4;
	else if (self == 2 || self == 3)
		self = self - 2;
}
CVAR(Bool, cl_capfps, false, Archived | GlobalSection)
CVAR(Bool, r_skipmats, false, Archived | GlobalSection | NoInitialCallback)

// Window placement; -1 (or less) leaves it to the window layer.
CVAR(Int, win_x, -1, Archived | GlobalSection)
CVAR(Int, win_y, -1, Archived | GlobalSection)
CVAR(Int, win_w, -1, Archived | GlobalSection)
CVAR(Int, win_h, -1, Archived | GlobalSection)
CVAR(Bool, win_maximized, false, Archived | GlobalSection | NoInitialCallback)

// Below the game's tic rate of 35 a limit would drop tics; above 1000 the
// limiter's microsecond steps lose their meaning.
CUSTOM_CVAR(Int, vid_maxfps, 500, Archived | GlobalSection)
{
	if (self != 0 && self < 35)
	{
		self = 35;
	}
	else if (self > 1000)
	{
		self = 1000;
	}
}

CUSTOM_CVAR(Bool, vid_vsync, false, Archived | GlobalSection)
{
	if (activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->SetVSync(self);
	}
}

// A forced aspect ratio: 0 measures the screen, 1..6 pick one.
CUSTOM_CVAR(Int, vid_aspect, 0, Archived | GlobalSection)
{
	viewSizeChanged = true;
}

// The display loop performs the change between two frames.
CUSTOM_CVAR(Bool, vid_fullscreen, true, Archived | GlobalSection | NoInitialCallback)
{
	setmodeneeded = true;
}

CUSTOM_CVAR(Bool, vid_hdr, false, Archived | GlobalSection | NoInitialCallback)
{
	Printf("This won't take effect until Velmor is restarted.\n");
}

CUSTOM_CVAR(Int, gl_pipeline_depth, 0, Archived | GlobalSection | NoInitialCallback)
{
	if (self != 0 && self != 1)
	{
		self = 0;
		return;
	}
	Printf("Changing the pipeline depth requires a restart for Velmor.\n");
}

// The user-interface scale; 0 picks one from the screen size.
CUSTOM_CVAR(Int, uiscale, 0, Archived | NoInitialCallback)
{
	if (self < 0)
	{
		self = 0;
		return;
	}
	viewSizeChanged = true;
}

// The translucency of styles that ask for it instead of their own alpha.
// Below a quarter such things would vanish; above 1 is not translucency.
CUSTOM_CVAR(Float, transsouls, 0.75f, Archived)
{
	if (self < 0.25f)
	{
		self = 0.25f;
	}
	else if (self > 1.0f)
	{
		self = 1.0f;
	}
}

namespace
{

// The clean factors of a virtual size; the larger-text set goes with the
// output size.
void ComputeCleanFactors(int virtualWidth, int virtualHeight, int width, int height)
{
	int factor = std::min(virtualHeight / 240, virtualWidth / 400);
	if (factor < 2)
	{
		factor = 1;
	}
	else if (factor > 3)
	{
		factor--;
	}
	CleanXfac = CleanYfac = factor;
	CleanWidth = virtualWidth / factor;
	CleanHeight = virtualHeight / factor;

	// Very wide screens count as 1.7:1, so the text does not grow with the
	// width alone.
	double fullWidth = virtualWidth;
	const double ratio = virtualHeight > 0 ? double(virtualWidth) / virtualHeight : 0;
	if (ratio > 1.7)
	{
		fullWidth = int(virtualWidth * 1.7 / ratio);
	}
	const int full = int(fullWidth);
	int larger = full < 1360 ? 1 : full < 1920 ? 2 : int((full / 640) * 0.7);
	if (larger < 1)
	{
		larger = 1;
	}
	CleanXfac_1 = CleanYfac_1 = larger;
	CleanWidth_1 = width / larger;
	CleanHeight_1 = height / larger;
	outputWidth = width;
	outputHeight = height;
}

} // namespace

void IVideo::DumpAdapters()
{
	Printf("Multi-monitor support unavailable.\n");
}

bool IVideo::SetResolution()
{
	DFrameBuffer* device = CreateFrameBuffer();
	if (device == nullptr)
	{
		return false;
	}
	activeFrameBuffer = device;
	device->InitializeState();
	ComputeCleanFactors(device->GetWidth(), device->GetHeight(), device->GetWidth(), device->GetHeight());
	return true;
}

void V_OutputResized(int width, int height)
{
	const int virtualWidth = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : width;
	const int virtualHeight = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : height;
	ComputeCleanFactors(virtualWidth, virtualHeight, width, height);
	screenDrawer.SetSize(virtualWidth, virtualHeight);
	screenDrawer.inFrame = false;
	viewSizeChanged = true;
	C_AdjustToScreen();
}

void V_InitScreenSize()
{
	const char* widthText = Args != nullptr ? Args->CheckValue("-width") : nullptr;
	const char* heightText = Args != nullptr ? Args->CheckValue("-height") : nullptr;
	int width = widthText != nullptr ? atoi(widthText) : 0;
	int height = heightText != nullptr ? atoi(heightText) : 0;
	if (width == 0 && height == 0)
	{
		width = vid_defwidth;
		height = vid_defheight;
	}
	else if (height == 0)
	{
		height = width * 6 / 8;
	}
	else if (width == 0)
	{
		width = height * 8 / 6;
	}
	vid_defwidth = width;
	vid_defheight = height;
}

void V_InitScreen()
{
	activeFrameBuffer = new DDummyFrameBuffer(vid_defwidth, vid_defheight);
}

void V_Init2()
{
	DFrameBuffer* placeholder = activeFrameBuffer;
	activeFrameBuffer = nullptr;
	delete placeholder;

	UCVarValue tickerDefault;
	tickerDefault.Bool = Args != nullptr && Args->CheckParm("-devparm") > 0;
	ticker->SetGenericRepDefault(tickerDefault, ECVarType::Bool);

	if (VideoStartup.InitGraphics == nullptr)
	{
		I_FatalError("Unable to create the video device");
	}
	VideoStartup.InitGraphics();
	// The start-up that went on without a device would call through null at
	// its first frame.
	if (videoDevice == nullptr || !videoDevice->SetResolution())
	{
		I_FatalError("Unable to create the video device");
	}

	const int width = activeFrameBuffer->GetWidth();
	const int height = activeFrameBuffer->GetHeight();
	Printf("Resolution: %d x %d\n", width, height);
	for (const auto& [name, value] :
		{std::pair{"menu_resolution_custom_width", width}, std::pair{"menu_resolution_custom_height", height}})
	{
		if (FBaseCVar* variable = FindCVar(name, nullptr))
		{
			UCVarValue stored;
			stored.Int = value;
			variable->SetGenericRep(stored, ECVarType::Int);
		}
	}
	screenDrawer.SetSize(width, height);
	drawer2D = &screenDrawer;
	activeFrameBuffer->SetVSync(vid_vsync);
	FBaseCVar::ResetColors();
	C_AdjustToScreen();
	viewSizeChanged = true;
}

void V_ApplyLuminosityTranslation(int translation, uint8_t* pixels, int count)
{
	if (pixels == nullptr || count <= 0)
	{
		return;
	}
	// The texels are BGRA, the byte order of a PalEntry in memory.
	V_ApplyLuminosityTranslation(LuminosityTranslationDesc::From(translation), reinterpret_cast<PalEntry*>(pixels),
		count);
}

CCMD(clean)
{
	Printf("CleanXfac: %d\nCleanYfac: %d\n", CleanXfac, CleanYfac);
}

CCMD(vid_setsize)
{
	if (argv.argc() < 3)
	{
		Printf("Usage: vid_setsize width height\n");
		return;
	}
	if (activeFrameBuffer == nullptr)
	{
		return;
	}
	activeFrameBuffer->SetWindowSize(int(strtol(argv[1], nullptr, 0)), int(strtol(argv[2], nullptr, 0)));
	V_OutputResized(activeFrameBuffer->GetClientWidth(), activeFrameBuffer->GetClientHeight());
}

CCMD(vid_listadapters)
{
	if (videoDevice != nullptr)
	{
		videoDevice->DumpAdapters();
	}
}
