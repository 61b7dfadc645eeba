#include "render/software/render_portal.h"

#include <algorithm>
#include <cstring>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "render/software/light_visibility.h"
#include "render/software/render_memory.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"

namespace swrenderer
{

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
}

void RenderPortal::CopyStackedViewParameters()
{
	const FRenderViewpoint& vp = thread->viewport->viewpoint;
	stackedViewPos = vp.Pos;
	stackedAngles = { vp.Angles.Pitch.Degrees(), vp.Angles.Yaw.Degrees(), vp.Angles.Roll.Degrees() };
	stackedExtraLight = vp.ExtraLight;
	stackedVisibility = thread->light->currentVisibility;
}

void RenderPortal::AddLinePortal(line_t* linedef, int x1, int x2, const int16_t* topclip, const int16_t* bottomclip)
{
	auto* portal = thread->frameMemory->NewObject<PortalDrawseg>();
	portal->sourceLine = linedef;
	portal->isMirror = linedef->special == 182;
	portal->destLine = portal->isMirror ? linedef : nullptr;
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
	while (VisiblePlane* plane = thread->planeList->PopFirstPortalPlane())
	{
		plane->Render(thread, 0x10000, false, false);
	}
}

void RenderPortal::RenderLinePortals()
{
	linePortals.Clear();
	currentPortal = nullptr;
}

}
