// The automap's window onto the level: its scale and zoom limits, panning,
// following the player, rotation with the camera, the whole-map view, the
// marks and the saved state.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/buttons.h"
#include "draw2d/video.h"
#include "level/game_serializer.h"
#include "world/world_state.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "utility/clock.h"
#include "world/viewpoint.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "textures/texture_serializer.h"
#include "ui/automap/automap.h"

IMPLEMENT_CLASS(DAutomap, false, false)

FRotationCache RotationCache;

namespace
{

// The frame clock of the previous Drawer call, shared by every automap.
uint64_t automapLastFrameTime = 0;

// At the closest zoom the screen height spans this many map units, one
// player's width.
constexpr double CLOSEST_ZOOM_UNITS = 32;
// 4 screen pixels per tic at 35 tics a second.
constexpr double PAN_PIXELS_PER_SECOND = 4 * 35;
// The background offsets are clamped so that a recentring jump of the
// followed camera (from the "recentre" marker) cannot overflow them.
constexpr double PARCHMENT_LIMIT = 40000;
// Line flag: the line is never shown on the map.
constexpr uint32_t LINE_DONTDRAW = 0x80;

// Where the status bar's own strip begins on the screen; the whole screen
// height while no status bar tells.
double StatusBarTop()
{
	if (StatusBar != nullptr)
	{
		return StatusBar->BarTop;
	}
	return ScreenHeight();
}

// The console player's camera, or null when there is none or it is gone.
AActor* ConsoleCamera()
{
	AActor* camera = players[consoleplayer].camera;
	if (camera == nullptr || (camera->Flags & FlagDestroyed)) return nullptr;
	return camera;
}

bool ButtonHeld(const char* name)
{
	FButtonStatus* button = buttonMap.FindButton(name);
	return button != nullptr && button->IsDown;
}

} // namespace

double AM_InterpolateYaw(double previous, double current, double fraction)
{
	// The difference goes through 32-bit binary angles so that a turn across
	// the 180 degree seam is taken the short way.
	const int32_t bam = int32_t(DegreesToBAM(current - previous));
	const double difference = bam * (360.0 / 4294967296.0);
	return previous + fraction * difference;
}

DAutomap::~DAutomap() = default;

void DAutomap::SetScale(double scale)
{
	scale_mtof = scale;
	scale_ftom = 1 / scale;
}

bool DAutomap::IsRotating() const
{
	return *am_rotate == 1 || (*am_rotate == 2 && viewactive);
}

double DAutomap::CameraYaw() const
{
	AActor* camera = ConsoleCamera();
	if (camera == nullptr) return 90;
	// Actors keep no start-of-tic angle yet, so the frame's yaw is the tic's.
	const double yaw = camera->Angles.Yaw.Degrees();
	return AM_InterpolateYaw(yaw, yaw, MainViewpoint.TicFrac);
}

void DAutomap::activateNewScale()
{
	win_x += win_w / 2;
	win_y += win_h / 2;
	win_w = scale_ftom * frame_w;
	win_h = scale_ftom * frame_h;
	win_x -= win_w / 2;
	win_y -= win_h / 2;
	win_x2 = win_x + win_w;
	win_y2 = win_y + win_h;
}

void DAutomap::saveScaleAndLoc()
{
	saved_x = win_x;
	saved_y = win_y;
	saved_w = win_w;
	saved_h = win_h;
}

void DAutomap::restoreScaleAndLoc()
{
	win_w = saved_w;
	win_h = saved_h;
	AActor* camera = *am_followplayer ? ConsoleCamera() : nullptr;
	if (camera != nullptr)
	{
		win_x = camera->pos.X - win_w / 2;
		win_y = camera->pos.Y - win_h / 2;
	}
	else
	{
		win_x = saved_x;
		win_y = saved_y;
	}
	win_x2 = win_x + win_w;
	win_y2 = win_y + win_h;
	// Before the map was first shown there is no window or frame to go back
	// to; dividing by them would leave a scale that no later zoom repairs.
	if (frame_w > 0 && win_w > 0)
	{
		SetScale(frame_w / win_w);
	}
}

void DAutomap::findMinMaxBoundaries()
{
	min_x = min_y = FOLLOW_RECENTRE;
	max_x = max_y = -2147483648.0;
	if (Level != nullptr)
	{
		for (const vertex_t& vertex : Level->vertexes)
		{
			// Every coordinate meets both bounds: vertices in descending
			// order would otherwise leave the maximum at its start value and
			// give a negative extent.
			min_x = std::min(min_x, vertex.fX());
			max_x = std::max(max_x, vertex.fX());
			min_y = std::min(min_y, vertex.fY());
			max_y = std::max(max_y, vertex.fY());
		}
	}
	max_w = max_x - min_x;
	max_h = max_y - min_y;
	min_w = CLOSEST_ZOOM_UNITS;
	min_h = CLOSEST_ZOOM_UNITS;
	calcMinMaxMtoF();
}

void DAutomap::calcMinMaxMtoF()
{
	const double margin = 1 - *am_emptyspacemargin / 100.0;
	// A level without extent in a direction (one vertex, or none) zooms out
	// no further than the closest window, rather than dividing by zero.
	const double extentX = max_w > 0 ? max_w : min_w;
	const double extentY = max_h > 0 ? max_h : min_h;
	const double a = margin * (ScreenWidth() / extentX);
	const double b = margin * (StatusBarTop() / extentY);
	min_scale_mtof = a < b ? a : b;
	max_scale_mtof = ScreenHeight() / CLOSEST_ZOOM_UNITS;
}

void DAutomap::minOutWindowScale()
{
	SetScale(min_scale_mtof);
}

void DAutomap::maxOutWindowScale()
{
	SetScale(max_scale_mtof);
}

void DAutomap::changeWindowScale(double elapsed)
{
	const double zoomdir = *am_zoomdir;
	double factor;
	if (zoomdir > 0) factor = zoomdir * 1.02;
	else if (zoomdir < 0) factor = -0.9803921568627451 / zoomdir;
	else if (ButtonHeld("am_zoomin")) factor = 1 + elapsed;
	else if (ButtonHeld("am_zoomout")) factor = 1 - 0.8 * elapsed;
	else factor = 1;
	am_zoomdir = 0.f;

	double scale = scale_mtof * factor;
	if (scale < min_scale_mtof) scale = min_scale_mtof;
	else if (scale > max_scale_mtof) scale = max_scale_mtof;
	SetScale(scale);
}

void DAutomap::changeWindowLoc()
{
	if (pan_inc.X != 0 || pan_inc.Y != 0)
	{
		am_followplayer = false;
		last_follow.X = FOLLOW_RECENTRE;
	}
	const double plainX = pan_inc.X * ScreenWidth() / 320;
	const double plainY = pan_inc.Y * ScreenHeight() / 200;
	double incx = plainX;
	double incy = plainY;
	const double oldx = win_x;
	const double oldy = win_y;
	if (IsRotating())
	{
		rotate(&incx, &incy, CameraYaw() - 90);
	}
	win_x += incx;
	win_y += incy;
	ClipRotatedExtents(oldx + win_w / 2, oldy + win_h / 2);
	ScrollParchment(win_x != oldx ? plainX : 0, win_y != oldy ? -plainY : 0);
}

void DAutomap::ClipRotatedExtents(double, double)
{
	if (*am_rotate == 0 || (*am_rotate == 2 && !viewactive))
	{
		const double centreX = win_x + win_w / 2;
		const double centreY = win_y + win_h / 2;
		if (centreX > max_x) win_x = max_x - win_w / 2;
		else if (centreX < min_x) win_x = min_x - win_w / 2;
		if (centreY > max_y) win_y = max_y - win_h / 2;
		else if (centreY < min_y) win_y = min_y - win_h / 2;
	}
	win_x2 = win_x + win_w;
	win_y2 = win_y + win_h;
}

void DAutomap::ScrollParchment(double dmapx, double dmapy)
{
	back_x -= dmapx * scale_mtof;
	back_y -= dmapy * scale_mtof;
	back_x = std::clamp(back_x, -PARCHMENT_LIMIT, PARCHMENT_LIMIT);
	back_y = std::clamp(back_y, -PARCHMENT_LIMIT, PARCHMENT_LIMIT);

	FGameTexture* background = mapback.isValid() ? TexMan.GetGameTexture(mapback) : nullptr;
	if (background == nullptr) return;
	const int tileWidth = int(background->GetDisplayWidth() * float(CleanXfac));
	const int tileHeight = int(background->GetDisplayHeight() * float(CleanYfac));
	// A picture too small to make a one-pixel tile is never drawn; wrapping
	// by it would not end.
	if (tileWidth < 1 || tileHeight < 1) return;
	while (back_x > 0) back_x -= tileWidth;
	while (back_x <= -tileWidth) back_x += tileWidth;
	while (back_y > 0) back_y -= tileHeight;
	while (back_y <= -tileHeight) back_y += tileHeight;
}

void DAutomap::doFollowPlayer()
{
	AActor* camera = ConsoleCamera();
	if (camera == nullptr) return;
	TVector2<double> position(camera->pos.X, camera->pos.Y);
	if (!(camera->renderflags & RF_DONTINTERPOLATE))
	{
		const double fraction = MainViewpoint.TicFrac;
		position = TVector2<double>(camera->Prev.X + fraction * (camera->pos.X - camera->Prev.X),
			camera->Prev.Y + fraction * (camera->pos.Y - camera->Prev.Y));
	}
	if (position == last_follow) return;

	win_x = position.X - win_w / 2;
	win_y = position.Y - win_h / 2;
	win_x2 = win_x + win_w;
	win_y2 = win_y + win_h;
	double dx = position.X - last_follow.X;
	double dy = last_follow.Y - position.Y;
	if (IsRotating())
	{
		rotate(&dx, &dy, CameraYaw() - 90);
	}
	ScrollParchment(dx, dy);
	last_follow = position;
}

void DAutomap::rotate(double* x, double* y, double angle)
{
	if (angle != RotationCache.angle)
	{
		RotationCache.angle = angle;
		RotationCache.sinv = DM_SinDeg(angle);
		RotationCache.cosv = DM_CosDeg(angle);
	}
	const double turnedX = *x * RotationCache.cosv - *y * RotationCache.sinv;
	const double turnedY = *x * RotationCache.sinv + *y * RotationCache.cosv;
	*x = turnedX;
	*y = turnedY;
}

void DAutomap::rotatePoint(double* x, double* y)
{
	const double pivotX = win_x + win_w / 2;
	const double pivotY = win_y + win_h / 2;
	*x -= pivotX;
	*y -= pivotY;
	rotate(x, y, 90 - CameraYaw());
	*x += pivotX;
	*y += pivotY;
}

void DAutomap::UpdateView(double elapsed)
{
	if (*am_followplayer)
	{
		doFollowPlayer();
	}
	else
	{
		pan_inc = { 0, 0 };
		const double step = elapsed * scale_ftom * PAN_PIXELS_PER_SECOND;
		if (ButtonHeld("am_panleft")) pan_inc.X -= step;
		if (ButtonHeld("am_panright")) pan_inc.X += step;
		if (ButtonHeld("am_panup")) pan_inc.Y += step;
		if (ButtonHeld("am_pandown")) pan_inc.Y -= step;
	}
	if (ButtonHeld("am_zoomin") || ButtonHeld("am_zoomout") || *am_zoomdir != 0)
	{
		changeWindowScale(elapsed);
	}
	changeWindowLoc();
}

void DAutomap::Drawer(int height)
{
	if (!automapactive) return;
	const uint64_t now = I_msTimeFS();
	const double elapsed = double(int64_t(now - automapLastFrameTime)) * 0.001;
	automapLastFrameTime = now;
	UpdateView(elapsed);
	drawMap(height);
}

void DAutomap::Ticker()
{
	if (automapactive) tic_count++;
}

void DAutomap::NewResolution()
{
	if (min_scale_mtof == 0) return;
	const double oldMin = min_scale_mtof;
	calcMinMaxMtoF();
	double scale = scale_mtof * (min_scale_mtof / oldMin);
	if (scale < min_scale_mtof) scale = min_scale_mtof;
	else if (scale > max_scale_mtof) scale = max_scale_mtof;
	SetScale(scale);
	frame_w = ScreenWidth();
	frame_h = int(StatusBarTop());
	activateNewScale();
}

void DAutomap::LevelInit()
{
	const char* background = "AUTOPAGE";
	if (Level != nullptr && Level->info != nullptr && Level->info->MapBackground.IsNotEmpty())
	{
		background = Level->info->MapBackground.GetChars();
	}
	mapback = TexMan.CheckForTexture(background, TexUse_Graphic, TEXMAN_TryAny);
	clearMarks();
	findMinMaxBoundaries();
	SetScale(min_scale_mtof / 0.7);
	if (scale_mtof > max_scale_mtof) minOutWindowScale();
	UpdateShowAllLines();
}

void DAutomap::UpdateShowAllLines()
{
	const int threshold = *am_showalllines;
	if (threshold == 0)
	{
		show_hidden_lines = true;
		return;
	}
	show_hidden_lines = false;
	if (threshold < 0 || Level == nullptr) return;

	int counted = 0;
	int hidden = 0;
	for (const line_t& line : Level->lines)
	{
		const sector_t* front = line.frontsector;
		if (front == nullptr || line.backsector == front) continue;
		// Lines in sectors with 3D floors stand for the floors' sides, which
		// the map hides on purpose.
		if (front->e != nullptr && (front->e->extraFloors.Size() > 0 || front->e->attachedSectors.Size() > 0)) continue;
		counted++;
		if (line.flags & LINE_DONTDRAW) hidden++;
	}
	show_hidden_lines = counted > 0 && hidden * 100 / counted >= threshold;
}

void DAutomap::GoBig()
{
	bigstate = !bigstate;
	if (bigstate)
	{
		saveScaleAndLoc();
		minOutWindowScale();
	}
	else
	{
		restoreScaleAndLoc();
	}
}

void DAutomap::ResetFollowLocation()
{
	last_follow.X = FOLLOW_RECENTRE;
}

int DAutomap::addMark()
{
	if (strcasecmp(*am_markfont, "AMMNUMx") == 0 && !MarkNumbers[0].isValid())
	{
		return -1;
	}
	const int used = markpointnum;
	markpoints[used] = GetPosition();
	markpointnum = (markpointnum + 1) % NUMMARKPOINTS;
	return used;
}

bool DAutomap::clearMarks()
{
	for (TVector2<double>& mark : markpoints)
	{
		mark.X = NO_MARK;
	}
	markpointnum = 0;
	return MarkNumbers[0].isValid();
}

TVector2<double> DAutomap::GetPosition()
{
	return { win_x + win_w / 2, win_y + win_h / 2 };
}

void DAutomap::startDisplay()
{
	last_follow.X = FOLLOW_RECENTRE;
	tic_count = 0;
	pan_inc = { 0, 0 };
	win_w = scale_ftom * ScreenWidth();
	win_h = scale_ftom * ScreenHeight();

	int player = consoleplayer;
	if (!playeringame[player])
	{
		for (player = 0; player < MAXPLAYERS && !playeringame[player]; player++)
		{
		}
	}
	if (player < MAXPLAYERS && players[player].camera != nullptr)
	{
		const AActor* camera = players[player].camera;
		win_x = camera->pos.X - win_w / 2;
		win_y = camera->pos.Y - win_h / 2;
	}
	changeWindowLoc();
	saveScaleAndLoc();
}

void DAutomap::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("markpointnum", markpointnum);
	if (arc.isWriting())
	{
		if (arc.BeginArray("markpoints"))
		{
			for (TVector2<double>& mark : markpoints)
			{
				::Serialize(arc, nullptr, mark.X, nullptr);
				::Serialize(arc, nullptr, mark.Y, nullptr);
			}
			arc.EndArray();
		}
	}
	else if (arc.BeginArray("markpoints"))
	{
		// A longer array than the ten marks is read only as far as they go.
		const unsigned count = std::min(arc.ArraySize(), unsigned(NUMMARKPOINTS * 2));
		for (unsigned i = 0; i < count; i++)
		{
			TVector2<double>& mark = markpoints[i / 2];
			::Serialize(arc, nullptr, (i & 1) ? mark.Y : mark.X, nullptr);
		}
		arc.EndArray();
	}
	arc("scale_mtof", scale_mtof)
		("scale_ftom", scale_ftom)
		("bigstate", bigstate)
		("min_x", min_x)
		("min_y", min_y)
		("max_x", max_x)
		("max_y", max_y)
		("min_w", min_w)
		("min_h", min_h)
		("max_w", max_w)
		("max_h", max_h)
		("min_scale_mtof", min_scale_mtof)
		("max_scale_mtof", max_scale_mtof)
		("mapback", mapback);
	::Serialize(arc, "level", Level, nullptr);
}

DAutomap* AM_Create(FLevelLocals* level)
{
	// A process that never started the object runtime has no automap.
	if (RUNTIME_CLASS(DAutomap) == nullptr) return nullptr;
	auto* map = Create<DAutomap>();
	map->Level = level;
	return map;
}
