#pragma once
// Video start-up and the size of the virtual screen: the platform's video
// object, the output scaling modes, the clean scale factors of 320x200-style
// layouts, and the 2D drawer of the screen.

#include <cstdint>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"

class F2DDrawer;

// The video driver: makes the frame buffer of the platform's window.
class IVideo
{
public:
	IVideo() = default;
	virtual ~IVideo() = default;
	IVideo(const IVideo&) = delete;
	IVideo& operator=(const IVideo&) = delete;

	// The real device; null when none can be made.
	virtual DFrameBuffer* CreateFrameBuffer() = 0;
	virtual void DumpAdapters();
	// Makes the device, which becomes activeFrameBuffer, initialises it and
	// computes the clean factors from its size; false when no device could be
	// made.
	bool SetResolution();
};

// Made by I_InitGraphics; null before and after.
extern IVideo* videoDevice;

// The drawer of the screen: everything 2D that a frame draws goes through it.
extern F2DDrawer* drawer2D;
// The drawer of the screen, alive for the whole run; drawer2D points at it
// once video has started.
extern F2DDrawer screenDrawer;

// Scale of the 320x200 "clean" layout on the current screen, at least 1, and
// the virtual size it leaves; the _1 set is the larger-text scale.
extern int CleanXfac;
extern int CleanYfac;
extern int CleanWidth;
extern int CleanHeight;
extern int CleanXfac_1;
extern int CleanYfac_1;
extern int CleanWidth_1;
extern int CleanHeight_1;
// The output size last passed to V_OutputResized.
extern int outputWidth;
extern int outputHeight;
// Set whenever something that shapes the view window changes; the view
// set-up recomputes the window and clears it.
extern bool viewSizeChanged;
// A full-screen change waits for the display loop.
extern bool setmodeneeded;

// The virtual screen size for a client size under vid_scalemode and
// vid_scalefactor.
int ViewportScaledWidth(int width, int height);
int ViewportScaledHeight(int width, int height);
// Width over height of one output pixel.
float ViewportPixelAspect();
// Whether the scaled view is filtered linearly when shown.
bool ViewportLinearScale();

// The virtual size changed: clean factors, the screen drawer's size, the
// view size and the console's layout follow.
void V_OutputResized(int width, int height);
// The default size from "-width" and "-height", else the stored one.
void V_InitScreenSize();
// The stand-in device until video starts.
void V_InitScreen();
// Starts video: the real device replaces the stand-in.
void V_Init2();

// Recolours count BGRA texels through a luminosity translation (bit 30 set)
// and the text colour ramps. The ramps come with the font manager; until then
// the texels stay as they are.
void V_ApplyLuminosityTranslation(int translation, uint8_t* pixels, int count);

// Made by the platform layer (platform/sdl_video.cpp), which sits on this
// one and fills it in its own start-up; the drawing layer starts video
// through it. Unset: V_Init2 ends with a fatal
// error.
struct VideoStartupCallbacks
{
	void (*InitGraphics)() = nullptr;
};
extern VideoStartupCallbacks VideoStartup;

EXTERN_CVAR(Int, vid_scalemode)
EXTERN_CVAR(Float, vid_scalefactor)
EXTERN_CVAR(Bool, vid_cropaspect)
EXTERN_CVAR(Bool, ticker)
EXTERN_CVAR(Int, vid_defwidth)
EXTERN_CVAR(Int, vid_defheight)
EXTERN_CVAR(Int, vid_rendermode)
EXTERN_CVAR(Bool, cl_capfps)
EXTERN_CVAR(Bool, r_skipmats)
EXTERN_CVAR(Int, win_x)
EXTERN_CVAR(Int, win_y)
EXTERN_CVAR(Int, win_w)
EXTERN_CVAR(Int, win_h)
EXTERN_CVAR(Bool, win_maximized)
EXTERN_CVAR(Int, vid_maxfps)
EXTERN_CVAR(Bool, vid_vsync)
EXTERN_CVAR(Int, vid_aspect)
EXTERN_CVAR(Bool, vid_fullscreen)
EXTERN_CVAR(Int, gl_pipeline_depth)
EXTERN_CVAR(Int, uiscale)
EXTERN_CVAR(Float, transsouls)
