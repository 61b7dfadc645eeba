#include "render/software/visible_plane.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/light_visibility.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/plane_renderers.h"
#include "render/software/render_memory.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

CVAR(Bool, tilt, false, 0)

namespace swrenderer
{

VisiblePlane::VisiblePlane(RenderThread* thread)
{
	planeEq.normal = DVector3(0, 0, 1);
	planeEq.D = 0;
	planeEq.negiC = -1;
	minX = ViewWidth;
	maxX = 0;
	const int width = std::max(std::clamp(ViewWidth, 0, 12000), 1);
	planeBottom = thread->frameMemory->AllocArray<uint16_t>(width);
	planeTop = thread->frameMemory->AllocArray<uint16_t>(width);
	std::fill(planeBottom, planeBottom + width, uint16_t(0));
	std::fill(planeTop, planeTop + width, uint16_t(0x7FFF));
}

void VisiblePlane::AddLights(RenderThread* thread, FLightNode* node)
{
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	if (!r_dynlights || cameraLight->fixedColormap != nullptr || cameraLight->fixedLightLevel >= 0)
		return;
	for (; node != nullptr; node = node->nextLight)
	{
		FDynamicLight* light = node->lightsource;
		if (light == nullptr || !light->active)
			continue;
		const double side = planeEq.normal.X * light->Pos.X + planeEq.normal.Y * light->Pos.Y
			+ planeEq.normal.Z * light->Pos.Z + planeEq.D;
		if (!(side > 1.0 / 65536))
			continue;
		bool found = false;
		for (PlaneLightNode* existing = planeLights; existing != nullptr; existing = existing->next)
		{
			if (existing->lightsource == light)
			{
				found = true;
				break;
			}
		}
		if (!found)
		{
			auto* added = thread->frameMemory->NewObject<PlaneLightNode>();
			added->lightsource = light;
			added->next = planeLights;
			planeLights = added;
		}
	}
}

void VisiblePlane::Render(RenderThread* thread, int alpha, bool additive, bool masked)
{
	if (minX >= maxX)
		return;

	if (textureId == skyflatnum)
	{
		RenderSkyPlane renderer(thread);
		renderer.Render(this);
		return;
	}

	FSoftwareTexture* tex = GetPalettedSWTexture(textureId, true, false, true);
	if (tex == nullptr)
		return;
	if (!additive && !masked)
	{
		alpha = 0x10000;
	}
	else if (masked)
	{
		FGameTexture* game = tex->GetGameTexture();
		masked = game != nullptr && game->GetTexture() != nullptr && game->GetTexture()->isMasked();
	}
	const double xscale = planeTransform.xScale * tex->GetScaleX();
	const double yscale = planeTransform.yScale * tex->GetScaleY();

	// On the stack (some 10 KB with its row table): a plane drawn costs no
	// heap allocation.
	if (planeEq.normal.X == 0 && planeEq.normal.Y == 0 && !tilt)
	{
		RenderFlatPlane renderer(thread);
		renderer.Render(this, xscale, yscale, alpha, additive, masked, planeColormap, tex);
	}
	else
	{
		RenderSlopePlane renderer(thread);
		renderer.Render(this, xscale, yscale, alpha, false, false, planeColormap, tex);
	}
}

// --- the plane list --------------------------------------------------------------------

void VisiblePlaneList::Clear()
{
	for (VisiblePlane*& head : visplanes)
		head = nullptr;
}

void VisiblePlaneList::ClearKeepFakePlanes()
{
	for (int i = 0; i < MaxVisplanes; i++)
	{
		VisiblePlane** link = &visplanes[i];
		while (*link != nullptr)
		{
			if ((*link)->skyOrFakeAlpha >= 0)
				*link = (*link)->nextInBucket;
			else
				link = &(*link)->nextInBucket;
		}
	}
}

VisiblePlane* VisiblePlaneList::Add(unsigned hash)
{
	auto* plane = thread->frameMemory->NewObject<VisiblePlane>(thread);
	plane->nextInBucket = visplanes[hash];
	visplanes[hash] = plane;
	return plane;
}

unsigned VisiblePlaneList::Hash(FTextureID picnum, int lightlevel, const secplane_t& height)
{
	const int d = int(height.D * 65536.0);
	return unsigned(picnum.GetIndex() * 3 + lightlevel + d * 7) & (MaxVisplanes - 1);
}

bool VisiblePlaneList::IsSkyboxPortal(FSectorPortal* portal) const
{
	return portal != nullptr && thread->portal->skyboxesInProgress.count(portal) == 0;
}

VisiblePlane* VisiblePlaneList::GetRange(VisiblePlane* pl, int start, int stop)
{
	const int lo = std::max(start, pl->minX);
	const int hi = std::min(stop, pl->maxX);
	bool unused = true;
	for (int x = lo; x < hi; x++)
	{
		if (pl->planeTop[x] != 0x7FFF)
		{
			unused = false;
			break;
		}
	}
	if (lo >= hi || unused)
	{
		pl->minX = std::min(pl->minX, start);
		pl->maxX = std::max(pl->maxX, stop);
		return pl;
	}

	const unsigned hash = IsSkyboxPortal(pl->sectorPortal) && viewactive
		? unsigned(MaxVisplanes)
		: Hash(pl->textureId, pl->planeLight, pl->planeEq);
	VisiblePlane* created = Add(hash);
	created->planeEq = pl->planeEq;
	created->textureId = pl->textureId;
	created->planeLight = pl->planeLight;
	created->planeTransform = pl->planeTransform;
	created->planeColormap = pl->planeColormap;
	created->sectorPortal = pl->sectorPortal;
	created->portalExtraLight = pl->portalExtraLight;
	created->portalVisibility = pl->portalVisibility;
	created->portalViewPos = pl->portalViewPos;
	created->portalViewAngle = pl->portalViewAngle;
	created->skyOrFakeAlpha = pl->skyOrFakeAlpha;
	created->alpha16 = pl->alpha16;
	created->isAdditive = pl->isAdditive;
	created->mirrorState = pl->mirrorState;
	created->skyboxDepth = pl->skyboxDepth;
	created->portalUniq = pl->portalUniq;
	created->planeLights = pl->planeLights;
	created->minX = start;
	created->maxX = stop;
	return created;
}

VisiblePlane* VisiblePlaneList::FindPlane(const secplane_t& height, FTextureID picnum, int lightlevel, bool foggy,
	double alpha, bool additive, const FTransform& xxform, int sky, FSectorPortal* portal,
	FDynamicColormap* basecolormap, Fake3DOpaque::Kind fakeKind, int fakeAlpha)
{
	const RenderPortal* renderportal = thread->portal.get();
	const FRenderViewpoint& vp = thread->viewport->viewpoint;
	const Clip3DFloors* clip3d = thread->clip3D.get();

	const int extralight = foggy ? 0 : vp.ExtraLight * 16;
	const int alpha16 = int(alpha * 65536.0);
	const bool isskybox = IsSkyboxPortal(portal);

	secplane_t plane = height;
	FTransform nulltransform;
	const FTransform* xform = &xxform;
	unsigned hash;
	int skyValue = sky;
	int fakeValue;
	int planeAlpha = alpha16;
	if (picnum == skyflatnum)
	{
		const double c = height.normal.Z;
		xform = &nulltransform;
		additive = false;
		lightlevel = 0;
		plane.normal = DVector3(0, 0, c);
		plane.D = 0;
		plane.negiC = c != 0 ? -1.0 / c : 0.0;
		hash = isskybox ? unsigned(MaxVisplanes) : Hash(picnum, 0, height);
		fakeValue = skyValue;
	}
	else if (isskybox)
	{
		lightlevel += extralight;
		hash = MaxVisplanes;
		fakeValue = skyValue;
	}
	else
	{
		lightlevel += extralight;
		fakeValue = (fakeKind == Fake3DOpaque::Floor3D || fakeKind == Fake3DOpaque::Ceiling3D)
			? int(0x80000000u | unsigned(fakeAlpha))
			: 0;
		planeAlpha = 0x10000;
		portal = nullptr;
		hash = Hash(picnum, lightlevel, height);
	}

	auto sameTransform = [](const FTransform& a, const FTransform& b) {
		return a.xOffs == b.xOffs && a.xScale == b.xScale && a.yScale == b.yScale
			&& a.yOffs + a.baseyOffs == b.yOffs + b.baseyOffs && a.Angle + a.baseAngle == b.Angle + b.baseAngle;
	};
	auto samePlane = [&](const VisiblePlane* check) {
		return check->planeEq.normal.X == plane.normal.X && check->planeEq.normal.Y == plane.normal.Y
			&& check->planeEq.normal.Z == plane.normal.Z && check->planeEq.D == plane.D;
	};

	VisiblePlane* check;
	if (isskybox)
	{
		for (check = visplanes[hash]; check != nullptr; check = check->nextInBucket)
		{
			if (portal != check->sectorPortal || !samePlane(check))
				continue;
			if (portal->mType == PORTS_SKYVIEWPOINT)
				return check;
			if (check->portalExtraLight != renderportal->stackedExtraLight
				|| check->portalVisibility != renderportal->stackedVisibility
				|| check->portalViewPos != renderportal->stackedViewPos)
				continue;
			if (portal->mType != 1)
				return check;
			if (check->alpha16 != planeAlpha || check->isAdditive != additive)
				continue;
			if (planeAlpha != 0
				&& (check->textureId != picnum || check->planeLight != lightlevel
					|| check->planeColormap != basecolormap || !sameTransform(check->planeTransform, *xform)))
				continue;
			if (check->portalViewAngle == renderportal->stackedAngles.Y)
				return check;
		}
	}
	else
	{
		for (check = visplanes[hash]; check != nullptr; check = check->nextInBucket)
		{
			if (samePlane(check) && check->textureId == picnum && check->planeLight == lightlevel
				&& check->planeColormap == basecolormap && sameTransform(check->planeTransform, *xform)
				&& check->skyOrFakeAlpha == fakeValue && check->portalUniq == renderportal->portalUniq
				&& check->mirrorState == renderportal->viewMirrorFlags && check->skyboxDepth == clip3d->skyboxDepth
				&& check->portalViewPos == vp.Pos)
				return check;
		}
	}

	check = Add(hash);
	check->planeEq = plane;
	check->textureId = picnum;
	check->planeLight = lightlevel;
	check->planeTransform = *xform;
	check->planeColormap = basecolormap;
	check->sectorPortal = portal;
	check->skyOrFakeAlpha = fakeValue;
	check->portalExtraLight = renderportal->stackedExtraLight;
	check->portalVisibility = renderportal->stackedVisibility;
	check->portalViewPos = renderportal->stackedViewPos;
	check->portalViewAngle = renderportal->stackedAngles.Y;
	check->alpha16 = planeAlpha;
	check->isAdditive = additive;
	check->skyboxDepth = clip3d->skyboxDepth;
	check->portalUniq = renderportal->portalUniq;
	check->mirrorState = renderportal->viewMirrorFlags;
	return check;
}

VisiblePlane* VisiblePlaneList::PopFirstPortalPlane()
{
	VisiblePlane* plane = visplanes[MaxVisplanes];
	if (plane != nullptr)
	{
		visplanes[MaxVisplanes] = plane->nextInBucket;
		plane->nextInBucket = nullptr;
	}
	return plane;
}

int VisiblePlaneList::Render()
{
	const RenderPortal* renderportal = thread->portal.get();
	const int skyboxDepth = thread->clip3D->skyboxDepth;
	int count = 0;
	for (int i = 0; i < MaxVisplanes; i++)
	{
		for (VisiblePlane* pl = visplanes[i]; pl != nullptr; pl = pl->nextInBucket)
		{
			if (pl->portalUniq == renderportal->portalUniq && pl->skyboxDepth == skyboxDepth && pl->skyOrFakeAlpha >= 0)
			{
				count++;
				pl->Render(thread, 0x10000, false, false);
			}
		}
	}
	return count;
}

void VisiblePlaneList::RenderHeight(double height)
{
	RenderPortal* renderportal = thread->portal.get();
	FRenderViewpoint& vp = thread->viewport->viewpoint;
	const TVector3<double> oldPos = vp.Pos;
	const DAngle oldYaw = vp.Angles.Yaw;
	const int skyboxDepth = thread->clip3D->skyboxDepth;
	for (int i = 0; i < MaxVisplanes; i++)
	{
		for (VisiblePlane* pl = visplanes[i]; pl != nullptr; pl = pl->nextInBucket)
		{
			if (pl->skyboxDepth != skyboxDepth || pl->portalUniq != renderportal->portalUniq || pl->skyOrFakeAlpha >= 0)
				continue;
			if (pl->planeEq.D * pl->planeEq.negiC != height)
				continue;
			vp.Pos = pl->portalViewPos;
			vp.Angles.Yaw = DAngle::fromDeg(pl->portalViewAngle);
			renderportal->viewMirrorFlags = uint16_t(pl->mirrorState);
			pl->Render(thread, pl->skyOrFakeAlpha & 0x7FFFFFFF, pl->isAdditive, true);
		}
	}
	vp.Pos = oldPos;
	vp.Angles.Yaw = oldYaw;
}

}
