#include "render/scene/view_setup.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "console/game_state.h"
#include "utility/printf.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/screen_geometry.h"
#include "level/interpolation_path.h"
#include "level/level_locals.h"
#include "level/nodes/polyobject_bsp.h"
#include "level/sector_portals.h"
#include "utility/clock.h"
#include "level/sky_setup.h"
#include "render/scene/level_render_data.h"
#include "render/scene/renderer_setup.h"
#include "render/scene/software_entry.h"
#include "render/scene/view_queries.h"
#include "simulation/movement/world_links.h"
#include "simulation/specials/effects/earthquakes.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "simulation/movement/view_offset.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/world_state.h"
#include "draw2d/video.h"
#include "render/scene/view_settings.h"

TArray<InterpolationViewer> PastViewers;
FRandom pr_torchflicker("TorchFlicker", true);
FRandom pr_clearcolor(true);

namespace
{

// The marker of an actor class that leaves its camera height to the
// actor's height.
constexpr double UnsetCameraHeight = -2147483648.0;
// Linked-portal crossings of one view are few; a broken portal pair that
// sends the eye back and forth must not hold the frame.
constexpr int MaxPlanePortalCrossings = 64;

DAngle Deg(double degrees)
{
	return DAngle::fromDeg(degrees);
}

sector_t* SectorAt(const FLevelLocals* level, double x, double y)
{
	if (level == nullptr)
	{
		return nullptr;
	}
	subsector_t* subsector = PointInRenderSubsector(level, DoubleToFixed(x), DoubleToFixed(y));
	return subsector != nullptr ? subsector->sector : nullptr;
}


// The vector turned by yaw about z, pitch about y and roll about x, in that
// order from the outside in, as an orientation quaternion built from the
// three angles turns it.
TVector3<double> RotateByAngles(const TVector3<double>& v, DAngle yaw, DAngle pitch, DAngle roll)
{
	const double cr = roll.Cos(), sr = roll.Sin();
	const TVector3<double> afterRoll(v.X, v.Y * cr - v.Z * sr, v.Y * sr + v.Z * cr);
	const double cp = pitch.Cos(), sp = pitch.Sin();
	const TVector3<double> afterPitch(afterRoll.X * cp + afterRoll.Z * sp, afterRoll.Y, -afterRoll.X * sp + afterRoll.Z * cp);
	const double cy = yaw.Cos(), sy = yaw.Sin();
	return TVector3<double>(afterPitch.X * cy - afterPitch.Y * sy, afterPitch.X * sy + afterPitch.Y * cy, afterPitch.Z);
}

DAngle Lerp(DAngle from, DAngle to, double fraction)
{
	return from + Deg((to - from).Normalized180().Degrees() * fraction);
}

bool IsActiveLinkedPortal(const sector_t* sector, int plane)
{
	return sector != nullptr && (sector->planes[plane].Flags & PLANEF_PORTALBITS) == PLANEF_LINKED;
}

const FSectorPortal* PlanePortal(const FRenderViewpoint& viewpoint, const sector_t* sector, int plane)
{
	if (viewpoint.Level == nullptr || !IsActiveLinkedPortal(sector, plane))
	{
		return nullptr;
	}
	const unsigned index = unsigned(sector->Portals[plane]);
	return index < viewpoint.Level->sectorPortals.Size() ? &viewpoint.Level->sectorPortals[index] : nullptr;
}

InterpolationViewer* FindPastViewer(AActor* camera)
{
	for (InterpolationViewer& viewer : PastViewers)
	{
		if (viewer.Camera == camera)
		{
			return &viewer;
		}
	}
	return nullptr;
}

InterpolationViewer* FindOrCreatePastViewer(AActor* camera)
{
	if (InterpolationViewer* viewer = FindPastViewer(camera))
	{
		return viewer;
	}
	R_ClearInterpolationPath();
	InterpolationViewer created;
	created.Camera = camera;
	PastViewers.Push(created);
	return &PastViewers.Last();
}

bool ChaseViewApplies(const player_t* player, const AActor* camera)
{
	return player != nullptr && gamestate != GS_TITLELEVEL &&
		((player->cheats & CF_CHASECAM) != 0 || (r_deathcamera && camera != nullptr && (camera->flags6 & MF6_KILLED)));
}

bool IsFrozen(const AActor* pawn)
{
	if (pawn->freezetics != 0)
	{
		return true;
	}
	if (pawn->flags5 & MF5_NOTIMEFREEZE)
	{
		return false;
	}
	const FLevelLocals* level = pawn->Level;
	if (level == nullptr || level->frozenstate == 0)
	{
		return false;
	}
	const player_t* player = pawn->player;
	if (player == nullptr || player->Bot != nullptr)
	{
		return true;
	}
	return (level->frozenstate & 1) != 0 && player->timefreezer == 0;
}

// Which side of the plane the point lies on: +1 above, -1 below, 0 on it,
// as seen from the plane's facing.
int PointOnPlaneSide(const secplane_t& plane, const TVector3<double>& point)
{
	const double value = PlaneValueAt(plane, point);
	int side = value > 1. / 65536 ? 1 : value < -1. / 65536 ? -1 : 0;
	if (plane.normal.Z < 0)
	{
		side = -side;
	}
	return side;
}

uint32_t ViewBlendOf(const sector_t* sector, const TVector3<double>& eye)
{
	if (sector == nullptr)
	{
		return 0;
	}
	if (sector->e != nullptr && sector->e->lightList.Size() > 0)
	{
		const TArray<lightlist_t>& lights = sector->e->lightList;
		for (unsigned i = 0; i < lights.Size(); i++)
		{
			const secplane_t& lower = i + 1 < lights.Size() ? lights[i + 1].plane : sector->floorplane;
			if (PointOnPlaneSide(lower, eye) > 0)
			{
				uint32_t blend = lights[i].blendColor;
				if ((blend & 0xFF000000) == 0 && blend != 0)
				{
					blend |= 0x80000000;
				}
				return blend;
			}
		}
		return 0;
	}
	const sector_t* heights = sector->heightsec;
	if (heights == nullptr || (sector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
	{
		return 0;
	}
	uint32_t value;
	if (PlaneValueAt(heights->floorplane, eye) < -1. / 65536)
	{
		value = heights->bottommap;
	}
	else if (PlaneValueAt(heights->ceilingplane, eye) < -1. / 65536)
	{
		value = heights->topmap;
	}
	else
	{
		value = heights->midmap;
	}
	if ((value & 0xFF000000) == 0 && value >= colormapLumps.Size())
	{
		return 0;
	}
	return value;
}

void SetClearColors()
{
	int mode = r_clearbuffer;
	if (activeFrameBuffer == nullptr)
	{
		return;
	}
	if (mode == 0)
	{
		activeFrameBuffer->SetClearColor(GPalette.BlackColorIndex);
		return;
	}
	if (mode == 3)
	{
		mode = 1 + int((activeFrameBuffer->frameTime >> 7) & 1);
	}
	int color;
	switch (mode)
	{
	case 1: color = GPalette.BlackColorIndex; break;
	case 2: color = GPalette.WhiteColorIndex; break;
	case 4: color = int((activeFrameBuffer->frameTime >> 5) & 255); break;
	default: color = pr_clearcolor() & 255; break;
	}
	activeFrameBuffer->SetClearColor(color);
	if (SWRenderer != nullptr)
	{
		SWRenderer->SetClearColor(color);
	}
}

} // namespace

void R_SetFOV(FRenderViewpoint& viewpoint, double fov)
{
	fov = std::clamp(fov, 5.0, 170.0);
	if (fov != viewpoint.FieldOfView)
	{
		viewpoint.FieldOfView = fov;
		ViewResizePending = true;
	}
}

void R_SetWindow(FRenderViewpoint& viewpoint, FViewWindow& window, int windowSize, int fullWidth, int fullHeight,
	int statusBarTop, bool renderingToCanvas)
{
	if (windowSize >= 11)
	{
		ViewWidth = fullWidth;
		FreelookViewHeight = ViewHeight = fullHeight;
	}
	else if (windowSize == 10)
	{
		ViewWidth = fullWidth;
		ViewHeight = statusBarTop;
		FreelookViewHeight = fullHeight;
	}
	else
	{
		ViewWidth = (ViewBlocks * fullWidth / 10) & ~15;
		ViewHeight = (ViewBlocks * statusBarTop / 10) & ~7;
		FreelookViewHeight = (ViewBlocks * fullHeight / 10) & ~7;
	}
	if (renderingToCanvas)
	{
		window.AspectRatio = float(fullWidth) / float(fullHeight);
	}
	else
	{
		window.AspectRatio = ActiveRatio(fullWidth, fullHeight);
		FullscreenHudShown = windowSize == 11;
	}
	R_InitSkyMap();
	window.CenterY = ViewHeight / 2;
	window.CenterX = ViewWidth / 2;
	if (AspectTallerThanWide(window.AspectRatio))
	{
		window.CenterXScaled = window.CenterX;
	}
	else
	{
		window.CenterXScaled = window.CenterX * AspectMultiplier(window.AspectRatio) / 48;
	}
	double fov = viewpoint.FieldOfView;
	if (window.CenterXScaled != window.CenterX && window.CenterXScaled != 0)
	{
		const double halfTangent = std::tan(fov * (M_PI / 360.0)) * window.CenterX / window.CenterXScaled;
		fov = std::min(2 * std::atan(halfTangent) * (180.0 / M_PI), 170.0);
	}
	window.FocalTangent = std::tan(fov * (M_PI / 360.0));
}

void R_ExecuteSetViewSize(FRenderViewpoint& viewpoint, FViewWindow& window, int statusBarTop)
{
	ViewResizePending = false;
	if (activeFrameBuffer == nullptr)
	{
		return;
	}
	const int width = activeFrameBuffer->GetWidth();
	const int height = activeFrameBuffer->GetHeight();
	R_SetWindow(viewpoint, window, ViewBlocks, width, height, statusBarTop, false);
	ViewWindowX = (width - ViewWidth) >> 1;
	ViewWindowY = ViewWidth == width ? 0 : (statusBarTop - ViewHeight) >> 1;
	activeFrameBuffer->SetSceneWindow(ViewWindowX, ViewWindowY, ViewWidth, ViewHeight);
}

double R_ClampVisibility(double visibility)
{
	return std::clamp(visibility, -204.7, 204.7);
}

double R_GetGlobVis(const FViewWindow& window, double visibility)
{
	if (activeFrameBuffer == nullptr || ViewWidth <= 0)
	{
		return 0;
	}
	const double width = activeFrameBuffer->GetWidth();
	const double height = activeFrameBuffer->GetHeight();
	double scaledWidth = width, scaledHeight = height;
	if (!AspectTallerThanWide(window.AspectRatio))
	{
		scaledWidth = width * AspectMultiplier(window.AspectRatio) / 48;
	}
	else
	{
		scaledHeight = height * AspectMultiplier(window.AspectRatio) / 48;
	}
	const double pixelAspect = (scaledHeight * 320) / (scaledWidth * 200);
	const double projection = pixelAspect * window.CenterX;
	visibility = R_ClampVisibility(visibility);
	const double limit = 32767 / ((projection * width * 200) / (window.FocalTangent * (height * ViewWidth)));
	visibility = std::clamp(visibility, -limit, limit);
	return (projection * width * AspectBaseHeight(window.AspectRatio) / (3 * ViewWidth * height)) *
		(window.FocalTangent * visibility) / window.FocalTangent;
}

void FRenderViewpoint::SetViewAngle(const FViewWindow& window)
{
	Sin = Angles.Yaw.Sin();
	Cos = Angles.Yaw.Cos();
	TanSin = window.FocalTangent * Sin;
	TanCos = window.FocalTangent * Cos;
	PitchSin = Angles.Pitch.Sin();
	PitchCos = Angles.Pitch.Cos();
	const double absCos = std::fabs(Cos), absSin = std::fabs(Sin);
	EdgeScale = 1 / std::max(absCos, absSin) + 1.4142135381698608;
	EdgeSlope = absCos < absSin ? std::fabs(Cos / Sin) : std::fabs(Sin / Cos);
	ViewVector = TVector2<double>(Cos, Sin);
	HWAngles.Yaw = FAngle::fromDeg(float(270.0 - Angles.Yaw.Degrees()));
	ViewVector3D = TVector3<double>(Cos * PitchCos, Sin * PitchCos, -PitchSin);
	const DViewPosition* position = LiveViewPosition(camera);
	if (position == nullptr || (position->Flags & (VPSF_ORTHOGRAPHIC | VPSF_ALLOWOUTOFBOUNDS)) == 0)
	{
		return;
	}
	const double distance = position->Offset.Length();
	AActor* tracer = camera->tracer.ForceGet();
	OrbitCenter = tracer != nullptr && !IsBeingDestroyed(tracer) ? tracer->pos : Pos + ViewVector3D * distance;
	if ((position->Flags & VPSF_ORTHOGRAPHIC) && position->Offset.XY().Length() > 0)
	{
		OrthoScale = 1.34396 / distance / std::tan(FieldOfView * (M_PI / 360.0));
		OrthoScaleY = OrthoScale * 0.5 / window.AspectRatio;
	}
}

bool P_NoInterpolation(player_t* player, AActor* actor)
{
	return player != nullptr && (player->cheats & CF_INTERPVIEW) == 0 && player == &players[consoleplayer] &&
		player->mo == actor && (player->cheats & (CF_TOTALLYFROZEN | CF_FROZEN)) == 0 && !demoplayback &&
		player->playerstate == PST_LIVE && player->mo->reactiontime == 0 && !SkipViewInterpolation && paused == 0 &&
		!KeyboardTurnedView && !IsFrozen(player->mo);
}

namespace
{

// The camera crossed portals this tic: the eye walks the path piece by
// piece instead of sweeping across the map between the two sides, and the
// yaws take the turns of the crossings along.
void WalkInterpolationPath(FRenderViewpoint& viewpoint, const InterpolationSnapshot& oldView,
	const InterpolationSnapshot& newView, double ticFrac, DAngle& oldYaw, DAngle& newYaw)
{
	InterpolationPath.Push({ TVector3<double>(newView.Pos.X, newView.Pos.Y, 0), Deg(0) });
	const TVector3<double> origin(oldView.Pos.X, oldView.Pos.Y, 0);
	double totalLength = 0, totalZ = 0, totalAngle = 0;
	for (unsigned i = 0; i < InterpolationPath.Size(); i += 2)
	{
		const TVector3<double> start = i == 0 ? origin : InterpolationPath[i - 1].pos;
		if (i > 0)
		{
			totalZ += start.Z;
			totalAngle += InterpolationPath[i - 1].angle.Degrees();
		}
		totalLength += (InterpolationPath[i].pos - start).Length();
	}
	double remaining = totalLength * ticFrac;
	double zSoFar = 0, angleSoFar = 0;
	bool placed = false;
	for (unsigned i = 0; i < InterpolationPath.Size(); i += 2)
	{
		const TVector3<double> start = i == 0 ? origin : InterpolationPath[i - 1].pos;
		if (i > 0)
		{
			zSoFar += start.Z;
			angleSoFar += InterpolationPath[i - 1].angle.Degrees();
		}
		const TVector3<double> end = InterpolationPath[i].pos;
		const double length = (end - start).Length();
		if (length > remaining)
		{
			const double ratio = remaining / length;
			viewpoint.Pos.X = start.X + (end.X - start.X) * ratio;
			viewpoint.Pos.Y = start.Y + (end.Y - start.Y) * ratio;
			viewpoint.Pos.Z = (1 - ticFrac) * (oldView.Pos.Z + zSoFar) + ticFrac * (newView.Pos.Z - (totalZ - zSoFar));
			oldYaw = oldView.Angles.Yaw + Deg(angleSoFar);
			newYaw = newView.Angles.Yaw - Deg(totalAngle - angleSoFar);
			placed = true;
			break;
		}
		remaining -= length;
	}
	if (!placed)
	{
		// The whole path is behind the eye (a walk of zero-length
		// segments, or the end of the tic): it stands at the newest spot.
		viewpoint.Pos = newView.Pos;
		oldYaw = oldView.Angles.Yaw + Deg(totalAngle);
	}
	InterpolationPath.Pop();
	viewpoint.Path[0] = oldView.Pos;
	viewpoint.Path[1] = viewpoint.Path[0];
	const TVector2<double> toFirst = InterpolationPath[0].pos.XY() - viewpoint.Path[0].XY();
	const double firstLength = toFirst.Length();
	// A camera standing on the crossing point has no direction to the
	// first crossing; the path then starts and ends there.
	if (firstLength > 0)
	{
		const TVector2<double> step = toFirst * (totalLength / firstLength);
		viewpoint.Path[1].X += step.X;
		viewpoint.Path[1].Y += step.Y;
	}
}

// Between the last two tics' positions; one that changed portal groups is
// moved back by their displacement, or, in a view allowed out of bounds,
// stands at the newest.
void InterpolatePosition(FRenderViewpoint& viewpoint, const InterpolationSnapshot& oldView,
	const InterpolationSnapshot& newView, double ticFrac)
{
	const sector_t* oldSector = SectorAt(viewpoint.Level, oldView.Pos.X, oldView.Pos.Y);
	const sector_t* newSector = SectorAt(viewpoint.Level, newView.Pos.X, newView.Pos.Y);
	const int oldGroup = oldSector != nullptr ? oldSector->PortalGroup : 0;
	const int newGroup = newSector != nullptr ? newSector->PortalGroup : 0;
	if (oldGroup != newGroup && viewpoint.IsAllowedOoB())
	{
		viewpoint.Pos = viewpoint.Path[0] = viewpoint.Path[1] = newView.Pos;
	}
	else
	{
		DVector2 displacement;
		if (oldGroup != newGroup && viewpoint.Level != nullptr)
		{
			displacement = viewpoint.Level->Displacement(oldGroup, newGroup);
		}
		viewpoint.Pos.X = (1 - ticFrac) * oldView.Pos.X + ticFrac * (newView.Pos.X - displacement.X);
		viewpoint.Pos.Y = (1 - ticFrac) * oldView.Pos.Y + ticFrac * (newView.Pos.Y - displacement.Y);
		viewpoint.Pos.Z = (1 - ticFrac) * oldView.Pos.Z + ticFrac * newView.Pos.Z;
		viewpoint.Path[0] = viewpoint.Path[1] = newView.Pos;
	}
}

// An eye above a ceiling portal or below a floor portal sees from the other
// side of it.
void CrossPlanePortals(FRenderViewpoint& viewpoint)
{
	// Whether the eye went through the plane's portal at least once.
	const auto cross = [&viewpoint](int plane) {
		bool crossed = false;
		for (int crossing = 0; crossing < MaxPlanePortalCrossings; crossing++)
		{
			const FSectorPortal* portal = PlanePortal(viewpoint, viewpoint.ViewSector, plane);
			if (portal == nullptr ||
				(plane == sector_t::ceiling ? viewpoint.Pos.Z <= portal->mPlaneZ : viewpoint.Pos.Z >= portal->mPlaneZ))
			{
				break;
			}
			viewpoint.Pos.X += portal->mDisplacement.X;
			viewpoint.Pos.Y += portal->mDisplacement.Y;
			viewpoint.ActorPos.X += portal->mDisplacement.X;
			viewpoint.ActorPos.Y += portal->mDisplacement.Y;
			viewpoint.ViewSector = SectorAt(viewpoint.Level, viewpoint.Pos.X, viewpoint.Pos.Y);
			crossed = true;
		}
		return crossed;
	};
	if (!cross(sector_t::ceiling))
	{
		cross(sector_t::floor);
	}
}

// The player's own view turns as the input does; any other view's angles
// lie between the two tics'.
void InterpolateAngles(FRenderViewpoint& viewpoint, player_t* player, AActor* camera,
	const InterpolationSnapshot& oldView, const InterpolationSnapshot& newView, DAngle oldYaw, DAngle newYaw,
	double ticFrac)
{
	if (P_NoInterpolation(player, camera))
	{
		viewpoint.Angles.Yaw = newYaw + DAngle::fromBam(uint32_t(LocalViewAngle));
		const double pitchTurn = player->centering ? 0 : DAngle::fromBam(int32_t(LocalViewPitch)).Degrees();
		DAngle pitch = (newView.Angles.Pitch - Deg(pitchTurn)).Normalized180();
		if (pitch.Degrees() > player->MaxPitch)
		{
			pitch = Deg(player->MaxPitch);
		}
		if (pitch.Degrees() < player->MinPitch)
		{
			pitch = Deg(player->MinPitch);
		}
		viewpoint.Angles.Pitch = pitch;
		viewpoint.Angles.Roll = newView.Angles.Roll;
	}
	else
	{
		viewpoint.Angles.Pitch = Lerp(oldView.Angles.Pitch, newView.Angles.Pitch, ticFrac);
		viewpoint.Angles.Yaw = Lerp(oldYaw, newYaw, ticFrac);
		viewpoint.Angles.Roll = Lerp(oldView.Angles.Roll, newView.Angles.Roll, ticFrac);
	}
}

// The camera's view position offset, the chase camera's and the quakes',
// then the angle offsets and the camera's own view angles.
void AddViewOffsets(FRenderViewpoint& viewpoint, player_t* player, AActor* camera, InterpolationViewer* viewer,
	double ticFrac)
{
	const InterpolationSnapshot& oldView = viewer->Old;
	const InterpolationSnapshot& newView = viewer->New;
	const DViewPosition* position = LiveViewPosition(camera);
	if (position != nullptr && !(position->Flags & VPSF_ABSOLUTEPOS) && !ChaseViewApplies(player, camera))
	{
		TVector3<double> offset = newView.ViewPos;
		if (player == nullptr || !(player->cheats & CF_NOVIEWPOSINTERP))
		{
			offset = oldView.ViewPos * (1 - ticFrac) + newView.ViewPos * ticFrac;
		}
		if (position->Flags & VPSF_ABSOLUTEOFFSET)
		{
			viewer->ViewOffset += offset;
		}
		else
		{
			viewer->RelativeViewOffset += offset;
		}
	}

	TVector3<double> offset = viewer->ViewOffset;
	if (!viewer->RelativeViewOffset.isZero())
	{
		offset += RotateByAngles(viewer->RelativeViewOffset, viewpoint.Angles.Yaw, viewpoint.Angles.Pitch,
			viewpoint.Angles.Roll);
	}
	if (!offset.isZero())
	{
		const double distance = offset.Length();
		R_OffsetView(viewpoint, offset / distance, distance);
	}

	viewpoint.Angles.Pitch += viewer->AngleOffsets.Pitch;
	viewpoint.Angles.Yaw += viewer->AngleOffsets.Yaw;
	viewpoint.Angles.Roll += viewer->AngleOffsets.Roll;
	if (camera == nullptr || !(camera->flags8 & MF8_ABSVIEWANGLES))
	{
		if (player != nullptr && !(player->cheats & CF_INTERPVIEWANGLES))
		{
			viewpoint.Angles.Pitch += newView.ViewAngles.Pitch;
			viewpoint.Angles.Yaw += newView.ViewAngles.Yaw;
			viewpoint.Angles.Roll += newView.ViewAngles.Roll;
		}
		else
		{
			viewpoint.Angles.Pitch += Lerp(oldView.ViewAngles.Pitch, newView.ViewAngles.Pitch, ticFrac);
			viewpoint.Angles.Yaw += Lerp(oldView.ViewAngles.Yaw, newView.ViewAngles.Yaw, ticFrac);
			viewpoint.Angles.Roll += Lerp(oldView.ViewAngles.Roll, newView.ViewAngles.Roll, ticFrac);
		}
	}
}

} // namespace

void R_InterpolateView(FRenderViewpoint& viewpoint, player_t* player, double ticFrac, InterpolationViewer* viewer)
{
	if (SkipViewInterpolation)
	{
		R_ClearInterpolationPath();
		SkipViewInterpolation = false;
		viewer->Old = viewer->New;
	}
	const InterpolationSnapshot& oldView = viewer->Old;
	const InterpolationSnapshot& newView = viewer->New;
	DAngle oldYaw = oldView.Angles.Yaw;
	DAngle newYaw = newView.Angles.Yaw;
	AActor* camera = viewpoint.camera;
	if (cl_capfps)
	{
		viewpoint.Pos = viewpoint.Path[0] = viewpoint.Path[1] = newView.Pos;
	}
	else if ((oldView.Pos.X != newView.Pos.X || oldView.Pos.Y != newView.Pos.Y) && InterpolationPath.Size() > 0)
	{
		WalkInterpolationPath(viewpoint, oldView, newView, ticFrac, oldYaw, newYaw);
	}
	else
	{
		InterpolatePosition(viewpoint, oldView, newView, ticFrac);
	}

	viewpoint.ViewSector = SectorAt(viewpoint.Level, viewpoint.Pos.X, viewpoint.Pos.Y);
	if (!(viewpoint.IsAllowedOoB() && vid_rendermode == 4))
	{
		CrossPlanePortals(viewpoint);
	}
	InterpolateAngles(viewpoint, player, camera, oldView, newView, oldYaw, newYaw, ticFrac);
	AddViewOffsets(viewpoint, player, camera, viewer, ticFrac);
	viewpoint.Angles.Pitch = viewpoint.Angles.Pitch.Normalized180();
	viewpoint.Angles.Yaw = viewpoint.Angles.Yaw.Normalized180();
	viewpoint.Angles.Roll = viewpoint.Angles.Roll.Normalized180();
}

namespace
{

// Where the eye is: the console player's when the camera follows it (moved
// as its view position says), the main view's when it follows the player
// otherwise, else the camera's own eye.
TVector3<double> FollowedPosition(AActor* camera, InterpolationViewer* viewer, bool follow, bool followOther,
	AActor* consolePawn)
{
	TVector3<double> position;
	if (followOther && consolePawn != nullptr)
	{
		position = TVector3<double>(consolePawn->pos.X, consolePawn->pos.Y, players[consoleplayer].viewz);
		if (const DViewPosition* pawnPosition = LiveViewPosition(consolePawn))
		{
			if (pawnPosition->Flags & VPSF_ABSOLUTEPOS)
			{
				position = pawnPosition->Offset;
			}
			else if (pawnPosition->Flags & VPSF_ABSOLUTEOFFSET)
			{
				viewer->ViewOffset = pawnPosition->Offset;
			}
			else
			{
				viewer->ViewOffset = RotateByAngles(pawnPosition->Offset, consolePawn->Angles.Yaw,
					consolePawn->Angles.Pitch, consolePawn->Angles.Roll);
			}
		}
	}
	else if (follow)
	{
		position = MainViewpoint.Pos;
	}
	else
	{
		double z;
		if (camera->player != nullptr)
		{
			z = camera->player->viewz;
		}
		else
		{
			z = camera->pos.Z + (camera->CameraHeight == UnsetCameraHeight ? camera->Height / 2 : camera->CameraHeight);
		}
		position = TVector3<double>(camera->pos.X, camera->pos.Y, z);
	}
	return position;
}

// The camera's own view position: an absolute place, or an offset the view
// interpolates; either hides the camera's sprite unless it follows.
void ApplyCameraViewPosition(FRenderViewpoint& viewpoint, AActor* camera, InterpolationViewer* viewer, bool follow,
	TVector3<double>& position)
{
	if (const DViewPosition* cameraPosition = LiveViewPosition(camera))
	{
		if (!follow)
		{
			viewpoint.HideCameraSprite = (cameraPosition->Flags & VPSF_ABSOLUTEPOS) != 0 || !cameraPosition->Offset.isZero();
		}
		if (cameraPosition->Flags & VPSF_ABSOLUTEPOS)
		{
			viewer->New.ViewPos.Zero();
			if (!follow)
			{
				position = cameraPosition->Offset;
			}
		}
		else
		{
			viewer->New.ViewPos = cameraPosition->Offset;
		}
	}
	else
	{
		viewer->New.ViewPos.Zero();
	}
}

// Earthquakes shake the eye: a random jitter up to each intensity around
// each wave offset, scaled by the player's setting.
void ShakeForQuakes(const FRenderViewpoint& viewpoint, AActor* camera, InterpolationViewer* viewer)
{
	FQuakeJiggers jiggers;
	if (DEarthquake::StaticGetQuakeIntensities(viewpoint.TicFrac, camera, jiggers) > 0)
	{
		const double scale = r_quakeintensity;
		const auto shake = [&](double intensity, double offset) {
			double jitter = 0;
			if (intensity != 0) jitter = 2 * intensity * (pr_torchflicker.GenRand32() / 4294967296.0) - intensity;
			return (offset + jitter) * scale;
		};
		if (jiggers.RollIntensity != 0 || jiggers.RollWave != 0)
			viewer->AngleOffsets.Roll = Deg(shake(jiggers.RollIntensity, jiggers.RollWave));
		double* relative[3] = {&viewer->RelativeViewOffset.X, &viewer->RelativeViewOffset.Y, &viewer->RelativeViewOffset.Z};
		double* absolute[3] = {&viewer->ViewOffset.X, &viewer->ViewOffset.Y, &viewer->ViewOffset.Z};
		for (int i = 0; i < 3; i++)
		{
			if (jiggers.RelIntensity[i] != 0 || jiggers.RelOffset[i] != 0)
				*relative[i] += shake(jiggers.RelIntensity[i], jiggers.RelOffset[i]);
		}
		for (int i = 0; i < 3; i++)
		{
			if (jiggers.Intensity[i] != 0 || jiggers.Offset[i] != 0) *absolute[i] += shake(jiggers.Intensity[i], jiggers.Offset[i]);
		}
	}
}

// The angles of this tic's view: the followed player's, the main view's or
// the camera's, with the part of a scaled turn that is due by now.
void SetCameraAngles(const FRenderViewpoint& viewpoint, player_t* player, AActor* camera,
	InterpolationViewer* viewer, bool follow, bool followOther, AActor* consolePawn)
{
	if (followOther && consolePawn != nullptr)
	{
		viewer->New.Angles = consolePawn->ViewAngles;
		if (!(consolePawn->flags8 & MF8_ABSVIEWANGLES))
		{
			viewer->New.Angles = DRotator(consolePawn->Angles.Pitch + consolePawn->ViewAngles.Pitch,
				consolePawn->Angles.Yaw + consolePawn->ViewAngles.Yaw, consolePawn->Angles.Roll + consolePawn->ViewAngles.Roll);
		}
	}
	else if (follow)
	{
		viewer->New.Angles = MainViewpoint.Angles;
	}
	else
	{
		viewer->New.Angles = (camera->flags8 & MF8_ABSVIEWANGLES) ? camera->ViewAngles : camera->Angles;
	}
	viewer->New.ViewAngles = camera->ViewAngles;

	if (player != nullptr && (player->cheats & CF_SCALEDNOLERP) && !(player->cheats & CF_INTERPVIEW) &&
		player == &players[consoleplayer] && player->mo == camera && P_NoInterpolation(player, camera))
	{
		const DRotator& pending = player->angleOffsetTargets;
		if (std::fabs(pending.Pitch.Degrees()) >= 1. / 65536)
		{
			viewer->New.Angles.Pitch += Deg(viewpoint.TicFrac * pending.Pitch.Degrees());
		}
		if (std::fabs(pending.Yaw.Degrees()) >= 1. / 65536)
		{
			viewer->New.Angles.Yaw += Deg(viewpoint.TicFrac * pending.Yaw.Degrees());
		}
		if (std::fabs(pending.Roll.Degrees()) >= 1. / 65536)
		{
			viewer->New.Angles.Roll += Deg(viewpoint.TicFrac * pending.Roll.Degrees());
		}
	}
}

// The eye stays 4 units off a ceiling and a floor that are no linked
// portal.
void KeepOffSectorPlanes(FRenderViewpoint& viewpoint)
{
	const sector_t* sector = viewpoint.ViewSector;
	if (!IsActiveLinkedPortal(sector, sector_t::ceiling))
	{
		const double limit = sector->ceilingplane.ZatPoint(viewpoint.Pos.X, viewpoint.Pos.Y) - 4;
		if (viewpoint.Pos.Z > limit)
		{
			viewpoint.Pos.Z = limit;
		}
	}
	if (!IsActiveLinkedPortal(sector, sector_t::floor))
	{
		const double limit = sector->floorplane.ZatPoint(viewpoint.Pos.X, viewpoint.Pos.Y) + 4;
		if (viewpoint.Pos.Z < limit)
		{
			viewpoint.Pos.Z = limit;
		}
	}
}

// The hardware renderers' pitch, stretched by the level's pixel ratio, and
// roll.
void SetHardwareAngles(FRenderViewpoint& viewpoint)
{
	const DAngle pitch = viewpoint.Angles.Pitch.Normalized180();
	double stretch = 1.2;
	if (viewpoint.Level != nullptr)
	{
		stretch = viewpoint.Level->info != nullptr ? viewpoint.Level->info->pixelstretch : viewpoint.Level->pixelstretch;
	}
	const double s = pitch.Sin() * stretch;
	const double c = pitch.Cos();
	viewpoint.HWAngles.Pitch = FAngle::fromDeg(float(std::asin(s / dm_sqrt(c * c + s * s)) * 57.29578));
	viewpoint.HWAngles.Roll = FAngle::fromDeg(float(viewpoint.Angles.Roll.Degrees()));
}

} // namespace

void R_SetupFrame(FRenderViewpoint& viewpoint, FViewWindow& window, AActor* actor)
{
	viewpoint.TicFrac = (cl_capfps || InterpolationSuspended) ? 1. : I_GetTimeFrac(GameTicRate);
	const int frameTic = I_GetTime(GameTicRate);
	if (actor == nullptr)
	{
		I_Error("Tried to render from a null actor.");
	}
	viewpoint.Level = actor->Level;
	// The polyobjects that moved since the last frame are split into their
	// subsectors again before anything is drawn.
	if (viewpoint.Level != nullptr) PO_LinkToSubsectors(viewpoint.Level);

	player_t* player = actor->player;
	AActor* camera = actor;
	if (player != nullptr && player->mo == actor)
	{
		if (player->camera == nullptr || IsBeingDestroyed(player->camera))
		{
			player->camera = player->mo;
		}
		camera = player->camera;
	}
	if (camera == nullptr)
	{
		I_Error("You lost your body. Bad dehacked work is likely to blame.");
	}
	viewpoint.camera = camera;

	InterpolationViewer* viewer = FindOrCreatePastViewer(camera);
	viewer->ViewOffset.Zero();
	viewer->RelativeViewOffset.Zero();
	viewer->AngleOffsets = DRotator(Deg(0), Deg(0), Deg(0));
	if (viewer->PrevTic != -1 && frameTic > viewer->PrevTic)
	{
		viewer->PrevTic = frameTic;
		viewer->Old = viewer->New;
	}

	const bool follow = gamestate != GS_TITLELEVEL && camera->player == nullptr &&
		(camera->renderflags2 & RF2_CAMFOLLOWSPLAYER) != 0;
	AActor* consolePawn = players[consoleplayer].mo;
	const bool followOther = follow && consolePawn != MainViewpoint.camera;

	TVector3<double> position = FollowedPosition(camera, viewer, follow, followOther, consolePawn);
	viewpoint.ShowViewer = false;
	viewpoint.HideCameraSprite = follow;

	if (ChaseViewApplies(player, camera))
	{
		viewpoint.ShowViewer = true;
		position.Z = camera->pos.Z + camera->Height - camera->Floorclip;
		viewer->ViewOffset.Z = std::clamp(double(*chase_height), -1000.0, 1000.0);
		viewer->RelativeViewOffset.X = -std::clamp(double(*chase_dist), 0.0, 30000.0);
	}

	ApplyCameraViewPosition(viewpoint, camera, viewer, follow, position);
	viewer->New.Pos = viewpoint.ActorPos = position;
	viewpoint.ViewSector = SectorAt(viewpoint.Level, position.X, position.Y);

	if (!paused)
	{
		ShakeForQuakes(viewpoint, camera, viewer);
	}

	SetCameraAngles(viewpoint, player, camera, viewer, follow, followOther, consolePawn);

	if (follow && !followOther)
	{
		camera->renderflags |= RF_NOINTERPOLATEVIEW;
	}
	if (viewer->PrevTic == -1 || InterpolationSuspended || (camera->renderflags & RF_NOINTERPOLATEVIEW))
	{
		camera->renderflags &= ~RF_NOINTERPOLATEVIEW;
		R_ClearInterpolationPath();
		SkipViewInterpolation = true;
		viewer->PrevTic = frameTic;
	}

	R_InterpolateView(viewpoint, camera->player != nullptr ? camera->player : player, viewpoint.TicFrac, viewer);
	viewpoint.SetViewAngle(window);

	if (!(viewpoint.IsAllowedOoB() && vid_rendermode == 4) && viewpoint.ViewSector != nullptr)
	{
		KeepOffSectorPlanes(viewpoint);
	}

	viewpoint.ExtraLight = camera->player != nullptr ? camera->player->extralight : 0;
	CurrentViewBlend = ViewBlendOf(viewpoint.ViewSector, viewpoint.Pos);

	validcount++;

	SetClearColors();

	SetHardwareAngles(viewpoint);
	viewpoint.HiddenActor = viewpoint.ShowViewer ? nullptr : actor;
}

void R_ClearPastViewer(AActor* actor)
{
	R_ClearInterpolationPath();
	for (unsigned i = 0; i < PastViewers.Size(); i++)
	{
		if (PastViewers[i].Camera == actor)
		{
			PastViewers[i] = PastViewers.Last();
			PastViewers.Pop();
			return;
		}
	}
}

void R_FreePastViewers()
{
	R_ClearInterpolationPath();
	PastViewers.Clear();
}

void R_RebuildViewInterpolation(player_t* player)
{
	if (player == nullptr || player->camera == nullptr || !SkipViewInterpolation)
	{
		return;
	}
	SkipViewInterpolation = false;
	InterpolationViewer* viewer = FindOrCreatePastViewer(player->camera);
	viewer->Old = viewer->New;
	R_ClearInterpolationPath();
}

bool R_GetViewInterpolationStatus()
{
	return SkipViewInterpolation;
}

bool R_ShouldDrawSpriteShadow(AActor* actor)
{
	if (actor->renderflags & (RF_FLATSPRITE | RF_WALLSPRITE))
	{
		return false;
	}
	bool candidate = false;
	switch (int(r_actorspriteshadow))
	{
	case 1:
		candidate = (actor->renderflags & RF_CASTSPRITESHADOW) != 0;
		break;
	case 2:
		if (actor->renderflags & RF_CASTSPRITESHADOW)
		{
			candidate = true;
		}
		else if (actor->renderflags & RF_NOSPRITESHADOW)
		{
			candidate = false;
		}
		else
		{
			candidate = (actor->flags3 & MF3_ISMONSTER) != 0 || actor->player != nullptr;
		}
		break;
	default:
		return false;
	}
	if (!candidate)
	{
		return false;
	}
	if (actor->renderflags & RF_CASTSPRITESHADOW)
	{
		return true;
	}
	FRenderStyle style = actor->RenderStyle;
	style.CheckFuzz();
	return (style.operation == STYLEOP_Add || style.operation == STYLEOP_Shadow) &&
		(style.destFactor == STYLEALPHA_Zero || style.destFactor == STYLEALPHA_InvSrc);
}
