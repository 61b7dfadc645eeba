#include "render/software/render_scene.h"

#include "draw2d/software_canvas.h"
#include "level/level_locals.h"
#include "render/scene/view_setup.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/clip_segment.h"
#include "render/software/draw_segment.h"
#include "render/software/drawer_tables.h"
#include "render/software/light_visibility.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"
#include "world/actor.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

namespace swrenderer
{

RenderScene::RenderScene()
{
	threads.push_back(std::make_unique<RenderThread>(this, true));
}

RenderScene::~RenderScene() = default;

void RenderScene::RenderViewToCanvas(AActor* viewer, DCanvas* canvas, int x, int y, int width, int height,
	bool dontmaplines)
{
	RenderViewport* viewport = MainThread()->viewport.get();

	const FRenderViewpoint savedViewpoint = viewport->viewpoint;
	const FViewWindow savedWindow = viewport->viewWindow;
	DCanvas* const savedTarget = viewport->renderTarget;
	const int savedWindowX = ViewWindowX, savedWindowY = ViewWindowY;
	const int savedWidth = ViewWidth, savedHeight = ViewHeight;
	const bool savedActive = viewactive;

	viewport->renderTarget = canvas;
	viewport->renderingToCanvas = true;
	R_SetWindow(viewport->viewpoint, viewport->viewWindow, 12, width, height, height, true);
	ViewWindowX = x;
	ViewWindowY = y;
	viewactive = true;
	viewport->SetViewport(viewer != nullptr ? viewer->Level : nullptr, MainThread(), width, height,
		viewport->viewWindow.AspectRatio);

	RenderActorView(viewer, false, dontmaplines);

	viewport->renderingToCanvas = false;
	viewport->viewpoint = savedViewpoint;
	viewport->viewWindow = savedWindow;
	viewport->renderTarget = savedTarget;
	ViewWindowX = savedWindowX;
	ViewWindowY = savedWindowY;
	ViewWidth = savedWidth;
	ViewHeight = savedHeight;
	viewactive = savedActive;
}

void RenderScene::RenderActorView(AActor* actor, bool /*renderPlayerSprites*/, bool dontmaplines)
{
	RenderViewport* viewport = MainThread()->viewport.get();
	R_SetupFrame(viewport->viewpoint, viewport->viewWindow, actor);
	CameraLight::Instance()->SetCamera(viewport->viewpoint, viewport->renderTarget, actor);
	viewport->SetupFreelook();
	dontMapLines = dontmaplines;
	R_UpdateFuzzPosFrameStart();

	// Portals and mirrors move the viewpoint while drawing.
	const FRenderViewpoint savedViewpoint = viewport->viewpoint;
	RenderThreadSlices();
	viewport->viewpoint = savedViewpoint;
}

void RenderScene::RenderThreadSlices()
{
	RenderThread* main = MainThread();
	main->sliceStart = 0;
	main->sliceEnd = ViewWidth;
	FSoftwareTexture::CurrentUpdate++;
	RenderThreadSlice(main);
	main->sliceStart = 0;
	main->sliceEnd = ViewWidth;
}

void RenderScene::RenderThreadSlice(RenderThread* thread)
{
	thread->frameMemory->Clear();
	thread->clip3D->Cleanup();
	thread->clip3D->ResetClip();
	thread->portal->CopyStackedViewParameters();
	thread->clipSegments->Clear(0, int16_t(ViewWidth));
	thread->drawSegments->Clear();
	thread->planeList->Clear();
	thread->translucentPass->Clear();
	thread->opaquePass->ClearClip();
	thread->opaquePass->ResetUnderwater();
	thread->portal->SetMainPortal();

	VisibleSegmentRenderer visitor;
	if (thread->sliceStart >= 1)
		thread->clipSegments->Clip(0, thread->sliceStart, true, &visitor);
	if (thread->sliceEnd < ViewWidth)
		thread->clipSegments->Clip(thread->sliceEnd, ViewWidth, true, &visitor);

	thread->opaquePass->RenderScene(thread->viewport->viewpoint.Level);
	thread->clip3D->ResetClip();

	if (viewactive)
	{
		thread->planeList->Render();
		thread->portal->RenderPlanePortals();
		thread->portal->RenderLinePortals();
		thread->translucentPass->Render();
	}
}

}
