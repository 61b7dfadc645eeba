#include "game/display/display.h"
#include "render/scene/level_render_data.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_entry.h"
#include "render/scene/screen_blend.h"
#include "render/scene/vanilla_translucency.h"
#include "render/scene/view_setup.h"

#include <algorithm>
#include <cstdio>

#include "common/audio/movies/screen_job.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/frame_time_split.h"
#include "draw2d/stat_display.h"
#include "draw2d/video.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "game/flow/title_sequence.h"
#include "ui/chat.h"
#include "hud/script_virtual.h"
#include "scripting/vm/vm.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "level/interpolator.h"
#include "level/level_locals.h"
#include "world/player.h"
#include "utility/clock.h"
#include "platform/window_focus.h"
#include "platform/touch_layer.h"
#include "world/actor.h"
#include "world/viewpoint.h"
#include "textures/palette.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "ui/automap/automap.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "utility/cycle_timer.h"
#include "utility/stats.h"
#include "utility/string_table.h"
#include "simulation/movement/effects.h"
#include "console/command_buffer.h"
#include "game/flow/system_callbacks.h"
#include "render/scene/view_settings.h"

const char* IconName = nullptr;
uint64_t LastFrameTime = 0;
uint64_t LastFrameLength = 0;
uint64_t LastFrameRate = 0;
uint64_t FrameTime = 0;
int64_t TickerLastTic = 0;

namespace
{

uint64_t lastSecond = 0;
// The drawer size the status bar last laid itself out for, and that bar: each
// new game makes a bar of its own, which has not seen the screen yet.
int statusBarWidth = 0;
int statusBarHeight = 0;
const DBaseStatusBar* laidOutBar = nullptr;
uint64_t framesThisSecond = 0;

// Dots of the tic bar at the bottom of the screen; each stands for one tic
// run since the previous frame.
constexpr int TickerDots = 20;

void DrawFrameRate(F2DDrawer* drawer)
{
	if (NewConsoleFont == nullptr)
		return;
	char text[64];
	snprintf(text, sizeof(text), "%2llu ms (%3llu fps)", (unsigned long long)LastFrameLength,
		(unsigned long long)LastFrameRate);
	const int scale = GetConScale(drawer, con_scale);
	const int virtualWidth = drawer->GetWidth() / scale;
	const int virtualHeight = drawer->GetHeight() / scale;
	const int textWidth = NewConsoleFont->StringWidth(text);
	const int x = virtualWidth - textWidth;
	drawer->AddColorOnlyQuad(x * scale, 0, textWidth * scale, NewConsoleFont->GetHeight() * scale,
		GPalette.GameColors[GPalette.BlackColorIndex] | 0xff000000);
	DrawText(drawer, NewConsoleFont, CR_WHITE, x, 0, text, DrawTag_VirtualWidth, virtualWidth, DrawTag_VirtualHeight,
		virtualHeight, DrawTag_PreserveAspect, true, DrawTag_End);
}

void DrawTickerDots(F2DDrawer* drawer)
{
	const int64_t now = I_GetTime();
	int64_t lit = now - TickerLastTic;
	TickerLastTic = now;
	if (lit > TickerDots)
		lit = TickerDots;
	const int bottom = drawer->GetHeight() - 1;
	for (int i = 0; i < TickerDots; i++)
	{
		const PalEntry color = GPalette.GameColors[i < lit ? 255 : 0] | 0xff000000;
		drawer->AddColorOnlyQuad(i * 2, bottom, 1, 1, color);
	}
}

void DrawPaletteGrid(F2DDrawer* drawer)
{
	const int side = drawer->GetHeight() / 50;
	const FRemapTable* remap =
		vid_showpalette >= 2 ? GPalette.TranslationToTable(int(vid_showpalette) - 2) : nullptr;
	for (int i = 0; i < 256; i++)
	{
		PalEntry color = 0xff000000;
		if (remap != nullptr)
			color = remap->TargetColors[i] | 0xff000000;
		drawer->AddColorOnlyQuad((i & 15) * side, (i >> 4) * side, side, side, color);
	}
}

FScriptVirtual DrawPausedVirtual("DrawPaused");

// The status bar's own pause drawing; true when it drew the pause.
bool StatusBarDrewPause()
{
	VMFunction* function = DrawPausedVirtual.Find(StatusBar, RUNTIME_CLASS(DBaseStatusBar));
	if (function == nullptr)
		return false;
	VMValue arguments[] = {VMValue(static_cast<DObject*>(StatusBar)), VMValue(paused - 1)};
	int drawn = 0;
	VMReturn result(&drawn);
	VMCall(function, arguments, 2, &result, 1);
	return drawn != 0;
}

} // namespace

// The status bar's own pause first; else the pause sign at the top, and in
// a multiplayer game who paused.
void D_DrawPause(F2DDrawer* drawer)
{
	if (StatusBarDrewPause())
		return;
	const FTextureID sign = TexMan.GetTextureID(gameinfo.pausesign.GetChars(), TexUse_Graphic);
	FGameTexture* picture = TexMan.GetGameTexture(sign);
	if (picture == nullptr)
		return;
	const double width = picture->GetDisplayWidth() * CleanXfac;
	const double height = picture->GetDisplayHeight() * CleanYfac;
	const double x = (drawer->GetWidth() - width) / 2 +
		picture->GetTexelLeftOffset() / picture->GetScaleX() * CleanXfac;
	DrawTexture(drawer, sign, false, x, 4, DrawTag_TargetWidth, width, DrawTag_TargetHeight, height, DrawTag_End);
	if (!multiplayer || paused < 1 || paused > MAXPLAYERS)
		return;
	FFont* font = generic_ui ? NewSmallFont : SmallFont;
	if (font == nullptr)
		return;
	FString text = LocalStrings.GetString("TXT_BY");
	text.Substitute("%s", players[paused - 1].userinfo.GetName());
	const double textWidth = font->StringWidth(text.GetChars()) * CleanXfac;
	DrawText(drawer, font, CR_RED, (drawer->GetWidth() - textWidth) / 2, height + 4, text.GetChars(), DrawTag_End);
}

namespace
{

// The programs the frame buffer builds ahead (a mod's user shaders, which
// may not build) are built as frames come rather than at start-up: all of
// them before the first frame that shows a level, so that one that does
// not build ends the start and not a game, and one a frame before that, so
// that the title and the menus appear at once. The built-in programs are
// built when a draw first asks for each.
void BuildShaderPrograms(DFrameBuffer* screen)
{
	if (gamestate == GS_LEVEL || gamestate == GS_TITLELEVEL)
	{
		while (!screen->CompileNextShader())
		{
		}
	}
	else
	{
		screen->CompileNextShader();
	}
}

// The view's field of view and window for this frame: the camera's field
// of view, and a new layout when the screen size, the field of view or the
// output size changed.
void SetViewForFrame(F2DDrawer* drawer)
{
	double fov = 90;
	if (const AActor* camera = players[consoleplayer].camera)
	{
		fov = camera->player != nullptr ? camera->player->FOV : camera->CameraFOV;
	}
	R_SetFOV(MainViewpoint, fov);
	// A game started from the title loop, which has no bar, finds the size
	// unchanged: without this the view would keep the title's layout, which
	// never set up the view window, and the world would draw nothing.
	if (drawer->GetWidth() != statusBarWidth || drawer->GetHeight() != statusBarHeight || StatusBar != laidOutBar)
	{
		// The bar lays itself out for the new size first: the view height
		// follows its top line.
		statusBarWidth = drawer->GetWidth();
		statusBarHeight = drawer->GetHeight();
		laidOutBar = StatusBar;
		if (StatusBar != nullptr)
			StatusBar->CallScreenSizeChanged();
		ViewResizePending = true;
	}
	// The status bar's scale settings and the output settings ask for a new
	// layout through the video layer's flag.
	if (viewSizeChanged)
	{
		viewSizeChanged = false;
		ViewResizePending = true;
	}
	if (!ViewResizePending)
		return;
	if (StatusBar != nullptr)
	{
		const int barTop = std::clamp(StatusBar->BarTop, 0, drawer->GetHeight());
		R_ExecuteSetViewSize(MainViewpoint, MainViewWindow, barTop);
	}
	else
	{
		ViewWidth = drawer->GetWidth();
		ViewHeight = drawer->GetHeight();
		activeFrameBuffer->SetSceneWindow(0, 0, ViewWidth, ViewHeight);
	}
	ViewResizePending = false;
}

// The view's own fraction: a capped frame rate or a suspended
// interpolation draws the tic as it stands.
double TicFraction()
{
	return cl_capfps || InterpolationSuspended ? 1.0 : I_GetTimeFrac(35);
}

// The 3D view of the console player and the tint over it.
void DrawView()
{
	player_t* player = &players[consoleplayer];
	// Between a level's start and the player's spawn there is no view yet;
	// a camera on its way out is no view either.
	if (player->camera != nullptr && (player->camera->Flags & FlagDestroyed))
		player->camera = nullptr;
	if (player->camera == nullptr)
		return;
	if (player->camera->Level != nullptr) P_FindParticleSubsectors(player->camera->Level);
	sector_t* viewSector = nullptr;
	{
		FFramePartScope scene(EFramePart::Scene);
		D_Render([&] { viewSector = RenderView(player); }, true);
	}
	V_DrawBlend(viewSector);
}

// What the status bar draws over a level: the bar, the full-screen HUD, the
// alternative HUD or nothing, as the view size asks.
EHudState FrameHudState()
{
	if (hud_toggled || screenblocks > 11)
		return HUD_None;
	if (FullscreenHudShown)
		return hud_althud ? HUD_AltHud : HUD_Fullscreen;
	return HUD_StatusBar;
}

void DrawAutomap(F2DDrawer* drawer)
{
	if (automapactive)
		AM_Drawer(AutomapHeight(drawer->GetHeight()));
}

// The status bar's passes over a level: under the HUD, the bar or HUD
// itself, and over it (messages, notices, log).
void DrawStatusBar(F2DDrawer* drawer)
{
	if (StatusBar == nullptr)
		return;
	const EHudState state = FrameHudState();
	if (!automapactive || viewactive)
		StatusBar->RefreshViewBorder();
	const double ticFrac = MainViewpoint.TicFrac;
	StatusBar->DrawBottomStuff(state);
	if (state == HUD_AltHud)
	{
		StatusBar->DrawAltHUD();
		StatusBar->DrawCrosshair(ticFrac);
	}
	StatusBar->CallDraw(state, ticFrac);
	StatusBar->DrawTopStuff(state);
}
}

void D_Render(const std::function<void()>& action, bool interpolate)
{
	FLevelLocals* level = ::Level;
	if (interpolate && level != nullptr) level->interpolator.DoInterpolations(TicFraction());
	action();
	if (interpolate && level != nullptr) level->interpolator.RestoreInterpolations();
}

uint32_t D_RendererCaps(int renderMode, int tonemap, bool voxels)
{
	uint32_t caps;
	switch (renderMode)
	{
	case 1: caps = 0x820; break;
	case 4: caps = tonemap == 5 ? 0x5DF : 0xDDF; break;
	default: caps = 0x220; break;
	}
	if (voxels)
		caps |= 0x1000;
	return caps;
}

int AutomapHeight(int screenHeight)
{
	// The bar's strip is only there while the bar is drawn: a full-screen
	// HUD, or none, leaves the whole view to the map, which would otherwise
	// show the 3D view through a band as high as the strip.
	if (StatusBar == nullptr || (FrameHudState() != HUD_StatusBar && ViewHeight == screenHeight))
		return screenHeight;
	return StatusBar->BarTop;
}

void CalcFps()
{
	const uint64_t now = FrameTime;
	if (now > LastFrameTime)
	{
		const uint64_t second = now / 1000;
		if (second > lastSecond)
		{
			LastFrameRate = framesThisSecond / (second - lastSecond);
			lastSecond = second;
			framesThisSecond = 0;
		}
		framesThisSecond++;
	}
	LastFrameLength = now - LastFrameTime;
	LastFrameTime = now;
}

void D_PageDrawer()
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr)
		return;
	drawer->AddColorOnlyQuad(0, 0, drawer->GetWidth(), drawer->GetHeight(), 0xff000000);
	// Placed by the full-screen scaling mode, which keeps the page's shape:
	// a 4:3 page on a wider screen stands between black bars.
	if (Page.isValid())
		DrawTexture(drawer, Page, false, 0, 0, DrawTag_FillScreen, true, DrawTag_End);
	if (Subtitle != nullptr)
	{
		FFont* font = generic_ui ? NewSmallFont : SmallFont;
		const char* text = LocalStrings.GetString(Subtitle[0] == '$' ? Subtitle + 1 : Subtitle);
		if (font != nullptr && text != nullptr)
		{
			const int width = font->StringWidth(text) * CleanXfac;
			DrawText(drawer, font, CR_UNTRANSLATED, (drawer->GetWidth() - width) / 2.,
				drawer->GetHeight() - font->GetHeight() * CleanYfac * 3, text, DrawTag_End);
		}
	}
	if (AdvisoryPage.isValid())
		DrawTexture(drawer, AdvisoryPage, false, 4, 160, DrawTag_VirtualWidth, 320, DrawTag_VirtualHeight, 200,
			DrawTag_End);
}

void D_OverlayPass()
{
	F2DDrawer* drawer = drawer2D;
	M_Drawer();
	C_DrawConsole();
	if (drawer == nullptr)
		return;
	if (vid_fps)
		DrawFrameRate(drawer);
	if (ticker)
		DrawTickerDots(drawer);
	if (vid_showpalette != 0)
		DrawPaletteGrid(drawer);
	if (!hud_toggled)
		PrintStat(drawer);
	// The touch controls stay on top of everything, menus and console too.
	I_DrawTouchLayer(*drawer);
}

void D_Display()
{
	if (activeFrameBuffer == nullptr || drawer2D == nullptr)
		return;
	if (!ApplicationActive && (activeFrameBuffer->IsFullscreen() || !vid_activeinbackground))
		return;
	const int64_t cycleStart = GetClockCycle();
	r_renderercaps = D_RendererCaps(vid_rendermode, 0, false);

	if (setmodeneeded)
	{
		setmodeneeded = false;
		activeFrameBuffer->ToggleFullscreen(vid_fullscreen);
		V_OutputResized(activeFrameBuffer->GetWidth(), activeFrameBuffer->GetHeight());
	}

	BuildShaderPrograms(activeFrameBuffer);
	const int wipeType = D_WipeForFrame(gamestate, true, false, wipetype);
	FTexture* wipeStart = wipeType != wipe_None ? activeFrameBuffer->WipeStartScreen() : nullptr;

	FrameTime = I_msTimeFS();
	activeFrameBuffer->frameTime = int64_t(FrameTime);
	// Once a frame: the frame-rate display and "stat fps" both show this
	// frame's figures, and a second count in the same frame would measure
	// a frame of 0 ms.
	CalcFps();
	CheckBench();
	activeFrameBuffer->BeginFrame();
	texAnimator.UpdateAnimations(FrameTime);
	R_UpdateSky(FrameTime);
	F2DDrawer* drawer = drawer2D;
	drawer->SetSize(activeFrameBuffer->GetWidth(), activeFrameBuffer->GetHeight());
	drawer->Begin();
	VanillaTranslucencyActive = UseVanillaTransparency();
	SetViewForFrame(drawer);

	switch (gamestate)
	{
	case GS_DEMOSCREEN:
		D_PageDrawer();
		break;
	case GS_LEVEL:
	case GS_TITLELEVEL:
		DrawView();
		DrawAutomap(drawer);
		DrawStatusBar(drawer);
		break;
	case GS_INTRO:
	case GS_CUTSCENE:
		// Intermissions, text screens and movies are the runner's to draw.
		ScreenJobDraw();
		break;
	case GS_FULLCONSOLE:
		// The full console is all there is: no overlay pass and no wipe.
		D_PageDrawer();
		M_Drawer();
		C_DrawConsole();
		I_DrawTouchLayer(*drawer);
		drawer->End();
		ReleaseWipeScreen(wipeStart);
		activeFrameBuffer->Update();
		drawer->OnFrameDone();
		FrameTimeCountFrame();
		FrameCycles = uint64_t(GetClockCycle() - cycleStart);
		return;
	default:
		break;
	}

	if (!hud_toggled)
		CT_Drawer();
	if (paused != 0 && menuactive == MENU_Off)
		D_DrawPause(drawer);
	if (IconName != nullptr)
	{
		DrawTexture(drawer, TexMan.CheckForTexture(IconName, TexUse_Graphic), false, 160, 100, DrawTag_VirtualWidth, 320,
			DrawTag_VirtualHeight, 200, DrawTag_End);
		IconName = nullptr;
		NoWipe = 10;
	}

	if (wipeStart != nullptr && NoWipe >= 0 && wipeType != wipe_None && !hud_toggled)
	{
		FTexture* wipeEnd = activeFrameBuffer->WipeEndScreen();
		drawer->End();
		PerformWipe(wipeStart, wipeEnd, wipeType, false, &D_OverlayPass);
	}
	else
	{
		ReleaseWipeScreen(wipeStart);
		D_OverlayPass();
		drawer->End();
		// The device draws the frame's 2D layer and presents it; the wipe's
		// own loop did that for each of its frames.
		activeFrameBuffer->Update();
		drawer->OnFrameDone();
		FrameTimeCountFrame();
	}
	FrameCycles = uint64_t(GetClockCycle() - cycleStart);
}

// The frame length and rate, as "stat fps" shows them.
class Stat_fps : public FStat
{
public:
	Stat_fps() : FStat("fps") {}
	FString GetStats() override
	{
		return FStringf("%2llu ms (%3llu fps)", (unsigned long long)LastFrameLength, (unsigned long long)LastFrameRate);
	}
};

static Stat_fps statFps;
