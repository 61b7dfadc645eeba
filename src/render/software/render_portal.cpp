#include "render/software/render_portal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "level/setup/line_action_numbers.h"
#include "objects/object.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/clip_segment.h"
#include "render/software/draw_segment.h"
#include "render/software/level_fog.h"
#include "render/software/light_visibility.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_memory.h"
#include "render/software/render_scene.h"
#include "render/software/render_thread.h"
#include "render/software/translucent_pass.h"
#include "render/software/viewport.h"
#include "render/software/visible_sprite_list.h"
#include "render/software/visible_plane.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"
#include "textures/palette.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

// Off: every sky-box and stacked-sector plane is drawn as the plane it is.
CVAR(Bool, r_skyboxes, true, 0)
// How many mirrors and line portals deep a view is drawn before the rest
// is filled black.
CVAR(Int, r_portal_recursions, 4, Archived)

namespace swrenderer
{

namespace
{

bool NoLightFade(const FLevelLocals* level)
{
	return level != nullptr && (level->flags3 & LEVEL3_NOLIGHTFADE) != 0;
}

bool IsBeingDestroyed(const AActor* actor)
{
	return (static_cast<const DObject*>(actor)->Flags & FlagDestroyed) != 0;
}

// The line portal record a line's index names, none when the index lies
// outside the level's list or the portal has no destination.
const FLinePortal* ValidLinePortal(const line_t* line)
{
	if (line == nullptr || line->portalindex < 0 || line->frontsector == nullptr)
		return nullptr;
	const FLevelLocals* level = line->frontsector->Level;
	if (level == nullptr || unsigned(line->portalindex) >= level->linePortals.Size())
		return nullptr;
	const FLinePortal* portal = &level->linePortals[unsigned(line->portalindex)];
	return portal->mDestination != nullptr ? portal : nullptr;
}

// The position reflected across the line through a with direction (dx, dy).
TVector2<double> ReflectAcross(const TVector2<double>& pos, const TVector2<double>& a, double dx, double dy)
{
	if (dx == 0)
		return { 2 * a.X - pos.X, pos.Y };
	if (dy == 0)
		return { pos.X, 2 * a.Y - pos.Y };
	const double u = ((pos.X - a.X) * dx + (pos.Y - a.Y) * dy) / (dx * dx + dy * dy);
	return { 2 * (a.X + dx * u) - pos.X, 2 * (a.Y + dy * u) - pos.Y };
}

}

void RenderPortal::SetMainPortal()
{
	windowLeft = thread->sliceStart;
	windowRight = thread->sliceEnd;
	viewMirrorFlags = 0;
	insideMirror = false;
	currentPortal = nullptr;
	portalUniq = 0;
	inSkyboxRoot = false;
	linePortals.Clear();
	skyboxesInProgress.clear();
	viewPosStack.Clear();
	planeStack.Clear();
	portalCamera = nullptr;
	portalCameraHidden = false;
	// The slice starts with fresh 3D-floor records, so the count may start
	// over too.
	viewCount = 0;
}

void RenderPortal::CopyStackedViewParameters()
{
	const FRenderViewpoint& vp = thread->viewport->viewpoint;
	stackedViewPos = vp.Pos;
	stackedAngles = { vp.Angles.Pitch.Degrees(), vp.Angles.Yaw.Degrees(), vp.Angles.Roll.Degrees() };
	stackedExtraLight = vp.ExtraLight;
	stackedVisibility = thread->light->currentVisibility;
}

bool RenderPortal::IsHiddenCamera(const AActor* actor) const
{
	if (actor != nullptr && actor == portalCamera)
		return portalCameraHidden;
	return actor != nullptr && (actor->renderflags & RF_MAYBEINVISIBLE) != 0;
}

bool RenderPortal::CameraHiddenInPortalView(const FRenderViewpoint& vp, const line_t* destination)
{
	if (vp.ShowViewer || vp.camera == nullptr || destination == nullptr)
		return false;
	const TVector2<double> p0(vp.Path[0].X, vp.Path[0].Y), p1(vp.Path[1].X, vp.Path[1].Y);
	const TVector2<double> view(vp.Pos.X, vp.Pos.Y);
	const double pathLength = (p1 - p0).Length();
	return P_PointOnLineSidePrecise(p0.X, p0.Y, destination) != P_PointOnLineSidePrecise(p1.X, p1.Y, destination)
		&& pathLength > 1.0 / 65536 && (view - p0).Length() + (view - p1).Length() < pathLength + 1;
}

void RenderPortal::ReleaseDestroyedViewpoints(FLevelLocals* level)
{
	if (level == nullptr)
		return;
	for (FSectorPortal& portal : level->sectorPortals)
	{
		if (portal.mSkybox != nullptr && IsBeingDestroyed(portal.mSkybox))
			portal.mSkybox = nullptr;
	}
}

void RenderPortal::AddLinePortal(line_t* linedef, int x1, int x2, const int16_t* topclip, const int16_t* bottomclip)
{
	const bool mirror = linedef->special == Line_Mirror;
	line_t* destination = nullptr;
	if (mirror)
	{
		destination = linedef;
	}
	else if (const FLinePortal* linePortal = ValidLinePortal(linedef))
	{
		destination = linePortal->mDestination;
	}
	if (destination == nullptr)
		return;

	auto* portal = thread->frameMemory->NewObject<PortalDrawseg>();
	portal->sourceLine = linedef;
	portal->isMirror = mirror;
	portal->destLine = destination;
	portal->firstX = x1;
	portal->endX = x2;
	portal->columnCount = std::max(x2 - x1, 0);
	portal->topCopy = thread->frameMemory->AllocArray<int16_t>(std::max(portal->columnCount, 1));
	portal->bottomCopy = thread->frameMemory->AllocArray<int16_t>(std::max(portal->columnCount, 1));
	if (portal->columnCount > 0)
	{
		std::memcpy(portal->topCopy, topclip + x1, sizeof(int16_t) * portal->columnCount);
		std::memcpy(portal->bottomCopy, bottomclip + x1, sizeof(int16_t) * portal->columnCount);
	}
	linePortals.Push(portal);
}

void RenderPortal::RenderPlanePortals()
{
	skyboxCount = 0;
	VisiblePlaneList* planes = thread->planeList.get();
	if (!planes->HasPortalPlanes())
		return;

	Clip3DFloors* clip3d = thread->clip3D.get();
	RenderViewport* viewport = thread->viewport.get();
	FRenderViewpoint& vp = viewport->viewpoint;
	RenderOpaquePass* pass = thread->opaquePass.get();

	clip3d->EnterSkybox();
	inSkyboxRoot = true;
	const FRenderViewpoint saved = vp;
	const double savedVisibility = thread->light->currentVisibility;
	FLevelLocals* level = vp.Level;
	const bool noLightFade = NoLightFade(level);

	while (VisiblePlane* plane = planes->PopFirstPortalPlane())
	{
		FSectorPortal* portal = plane->sectorPortal;
		// A live viewpoint is read, never cleared here: other threads read
		// the same portal, and the main thread drops destroyed ones.
		AActor* skyViewpoint = portal != nullptr && portal->mType == PORTS_SKYVIEWPOINT ? portal->mSkybox : nullptr;
		if (skyViewpoint != nullptr && IsBeingDestroyed(skyViewpoint))
			skyViewpoint = nullptr;
		const bool stacked = portal != nullptr && portal->mType >= 1 && portal->mType <= 3;
		if (plane->maxX <= plane->minX || !*r_skyboxes || skyboxCount >= MaxSkyboxViews
			|| (skyViewpoint == nullptr && !stacked))
		{
			plane->Render(thread, 0x10000, false, false);
			continue;
		}
		skyboxCount++;

		if (stacked)
		{
			vp.ExtraLight = plane->portalExtraLight;
			thread->light->SetVisibility(viewport, plane->portalVisibility, noLightFade);
			vp.Pos.X = portal->mDisplacement.X + plane->portalViewPos.X;
			vp.Pos.Y = portal->mDisplacement.Y + plane->portalViewPos.Y;
			vp.Pos.Z = plane->portalViewPos.Z;
			vp.Angles.Yaw = DAngle::fromDeg(plane->portalViewAngle);
		}
		else
		{
			vp.ExtraLight = 0;
			thread->light->SetVisibility(viewport, skyViewpoint->args[0] * 0.25, noLightFade);
			const double fraction = (skyViewpoint->renderflags & RF_DONTINTERPOLATE) ? 1.0 : saved.TicFrac;
			const TVector3<double>& prev = skyViewpoint->Prev;
			const TVector3<double>& pos = skyViewpoint->pos;
			vp.Pos = { prev.X + (pos.X - prev.X) * fraction, prev.Y + (pos.Y - prev.Y) * fraction,
				prev.Z + (pos.Z - prev.Z) * fraction };
			const double turn = (skyViewpoint->Angles.Yaw - skyViewpoint->PrevRotation.Yaw).Normalized180().Degrees();
			vp.Angles.Yaw = DAngle::fromDeg(
				skyViewpoint->PrevRotation.Yaw.Degrees() + turn * saved.TicFrac + saved.Angles.Yaw.Degrees());
			CopyStackedViewParameters();
		}

		FSectorPortal* partner = nullptr;
		if (portal->mPartner != 0 && level != nullptr && portal->mPartner < level->sectorPortals.Size())
			partner = &level->sectorPortals[portal->mPartner];
		skyboxesInProgress.insert(portal);
		if (partner != nullptr)
			skyboxesInProgress.insert(partner);

		vp.camera = nullptr;
		vp.ViewSector = portal->mDestination;
		vp.SetViewAngle(viewport->viewWindow);
		viewport->SetupPolyViewport(viewMirrorFlags);

		clip3d->floorStates.clear();
		planes->ClearKeepFakePlanes();

		thread->clipSegments->Clear(int16_t(plane->minX), int16_t(plane->maxX));
		windowLeft = plane->minX;
		windowRight = plane->maxX;
		for (int x = plane->minX; x < plane->maxX; x++)
		{
			if (plane->planeTop[x] == 0x7FFF)
			{
				pass->openTop[x] = short(ViewHeight);
				pass->openBottom[x] = -1;
			}
			else
			{
				pass->openTop[x] = short(plane->planeTop[x]);
				pass->openBottom[x] = short(plane->planeBottom[x]);
			}
		}

		thread->drawSegments->PushPortal();
		thread->spriteList->PushPortal();
		viewPosStack.Push(vp.Pos);
		planeStack.Push(plane);

		// Sprites of this view stay inside the plane's rows.
		auto* window = thread->frameMemory->NewObject<DrawSegment>();
		window->x1 = int16_t(plane->minX);
		window->x2 = int16_t(plane->maxX);
		window->clipInfo.portalUniq = portalUniq;
		window->clipInfo.silhouette = 0x3;
		window->clipInfo.SetTopClip(thread, plane->minX, plane->maxX, pass->openTop);
		window->clipInfo.SetBottomClip(thread, plane->minX, plane->maxX, pass->openBottom);
		thread->drawSegments->Push(window);

		pass->RenderScene(level);
		clip3d->ResetClip();
		if (thread->mainThread)
			PlaneCycles.Clock();
		planes->Render();
		if (thread->mainThread)
			PlaneCycles.Unclock();

		skyboxesInProgress.erase(portal);
		if (partner != nullptr)
			skyboxesInProgress.erase(partner);
	}

	// The masked parts of the views, newest first, each from its own
	// position.
	while (viewPosStack.Size() > 0)
	{
		viewPosStack.Pop(vp.Pos);
		viewport->SetupPolyViewport(viewMirrorFlags);
		thread->translucentPass->Render();
		VisiblePlane* plane = nullptr;
		if (planeStack.Size() > 0)
			planeStack.Pop(plane);
		if (plane != nullptr && plane->alpha16 > 0 && !IsSkyFlat(plane->textureId))
			plane->Render(thread, plane->alpha16, plane->isAdditive, true);
		thread->spriteList->PopPortal();
		thread->drawSegments->PopPortal();
	}

	vp = saved;
	thread->light->SetVisibility(viewport, savedVisibility, noLightFade);
	viewport->SetupPolyViewport(viewMirrorFlags);
	inSkyboxRoot = false;
	clip3d->LeaveSkybox();

	if (!clip3d->heightsUsed)
		planes->ClearPortalPlanes();
}

void RenderPortal::RenderLinePortals()
{
	const unsigned count = linePortals.Size();
	for (unsigned i = 0; i < count; i++)
		RenderLinePortal(linePortals[i], 0);
	currentPortal = nullptr;
	portalUniq = 0;
}

void RenderPortal::FillPortalBlack(const PortalDrawseg* portal)
{
	const RenderViewport* viewport = thread->viewport.get();
	const int columns = viewport->DrawableColumns();
	const int rows = viewport->DrawableRows();
	// Index 0 is the transparent one: the present pass would show a hole.
	const int index = BestColor(GPalette.GameColors, 0, 0, 0, 1, 256);
	const PalEntry color = GPalette.GameColors[index];
	const uint32_t bgra = 0xFF000000 | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
	const bool truecolor = viewport->RenderTargetIsBgra();
	const int x1 = std::max(portal->firstX, 0);
	const int x2 = std::min(portal->endX, columns);
	for (int x = x1; x < x2; x++)
	{
		const int top = std::max<int>(portal->topCopy[x - portal->firstX], 0);
		const int bottom = std::min<int>(portal->bottomCopy[x - portal->firstX], rows);
		for (int y = top; y < bottom; y++)
		{
			uint8_t* dest = viewport->GetDest(x, y);
			if (truecolor)
				std::memcpy(dest, &bgra, sizeof(bgra));
			else
				*dest = uint8_t(index);
		}
	}
}

void RenderPortal::RenderLinePortal(PortalDrawseg* portal, int depth)
{
	if (depth >= *r_portal_recursions)
	{
		FillPortalBlack(portal);
		return;
	}
	if (portal->destLine == nullptr || portal->columnCount <= 0)
		return;

	RenderViewport* viewport = thread->viewport.get();
	FRenderViewpoint& vp = viewport->viewpoint;
	const FRenderViewpoint saved = vp;
	PortalDrawseg* savedPortal = currentPortal;
	const uint16_t savedMirrorFlags = viewMirrorFlags;
	const int savedWindowLeft = windowLeft, savedWindowRight = windowRight;
	const AActor* savedCamera = portalCamera;
	const bool savedCameraHidden = portalCameraHidden;

	// The camera's own sprite may show through the portal; whether it does
	// is this thread's decision, the shared actor stays as it is.
	portalCamera = vp.camera;
	portalCameraHidden = false;
	const int uniq = ++portalUniq;

	const line_t* source = portal->sourceLine;
	if (portal->isMirror)
	{
		insideMirror = true;
		const TVector2<double> a(source->v1->fX(), source->v1->fY());
		const double dx = source->v2->fX() - a.X, dy = source->v2->fY() - a.Y;
		const TVector2<double> reflected = ReflectAcross(TVector2<double>(vp.Pos.X, vp.Pos.Y), a, dx, dy);
		vp.Pos.X = reflected.X;
		vp.Pos.Y = reflected.Y;
		vp.Angles.Yaw = DAngle::fromDeg(2 * std::atan2(dy, dx) * (180.0 / M_PI) - vp.Angles.Yaw.Degrees());
	}
	else
	{
		P_TranslatePortalXY(source, vp.Pos.X, vp.Pos.Y);
		P_TranslatePortalZ(source, vp.Pos.Z);
		P_TranslatePortalAngle(source, vp.Angles.Yaw);
		for (TVector3<double>& point : vp.Path)
		{
			P_TranslatePortalXY(source, point.X, point.Y);
			P_TranslatePortalZ(source, point.Z);
		}
		portalCameraHidden = CameraHiddenInPortalView(vp, portal->destLine);
	}

	vp.Sin = vp.Angles.Yaw.Sin();
	vp.Cos = vp.Angles.Yaw.Cos();
	vp.TanSin = viewport->viewWindow.FocalTangent * vp.Sin;
	vp.TanCos = viewport->viewWindow.FocalTangent * vp.Cos;
	CopyStackedViewParameters();
	viewCount++;

	Clip3DFloors* clip3d = thread->clip3D.get();
	RenderOpaquePass* pass = thread->opaquePass.get();
	currentPortal = portal;
	thread->planeList->ClearKeepFakePlanes();
	thread->clipSegments->Clear(int16_t(portal->firstX), int16_t(portal->endX));
	windowLeft = portal->firstX;
	windowRight = portal->endX;
	if (portal->isMirror)
		viewMirrorFlags ^= 1;
	viewport->SetupPolyViewport(viewMirrorFlags);
	clip3d->EnterSkybox();
	inSkyboxRoot = false;

	std::memcpy(pass->openTop + portal->firstX, portal->topCopy, sizeof(int16_t) * portal->columnCount);
	std::memcpy(pass->openBottom + portal->firstX, portal->bottomCopy, sizeof(int16_t) * portal->columnCount);

	const unsigned firstNested = linePortals.Size();
	pass->RenderScene(vp.Level);
	clip3d->ResetClip();
	if (thread->mainThread)
		PlaneCycles.Clock();
	thread->planeList->Render();
	if (thread->mainThread)
		PlaneCycles.Unclock();
	RenderPlanePortals();

	const unsigned endNested = linePortals.Size();
	for (unsigned i = firstNested; i < endNested; i++)
		RenderLinePortal(linePortals[i], depth + 1);

	const int highest = portalUniq;
	portalUniq = uniq;
	thread->translucentPass->Render();
	portalUniq = highest;

	clip3d->LeaveSkybox();
	currentPortal = savedPortal;
	viewMirrorFlags = savedMirrorFlags;
	windowLeft = savedWindowLeft;
	windowRight = savedWindowRight;
	vp = saved;
	insideMirror = false;
	portalCamera = savedCamera;
	portalCameraHidden = savedCameraHidden;
	viewport->SetupPolyViewport(viewMirrorFlags);
}

}
