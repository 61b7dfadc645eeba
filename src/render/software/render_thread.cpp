#include "render/software/render_thread.h"

#include "level/mapload/map_records.h"
#include "level/nodes/node_builder.h"
#include "render/scene/sky_vertex_buffer.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/clip_segment.h"
#include "render/software/draw_segment.h"
#include "render/software/opaque_pass.h"
#include "render/software/palette_drawers.h"
#include "render/software/player_sprites.h"
#include "render/software/render_portal.h"
#include "render/software/render_scene.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/truecolor_drawers.h"
#include "render/software/visible_plane.h"
#include "render/software/visible_sprite_list.h"

namespace swrenderer
{

std::mutex loadmutex;
std::mutex polyObjectFallbackMutex;

RenderThread::RenderThread(RenderScene* scene, bool mainThread)
	: scene(scene), mainThread(mainThread), frameMemory(std::make_unique<RenderMemory>()),
	  opaquePass(std::make_unique<RenderOpaquePass>(this)),
	  translucentPass(std::make_unique<RenderTranslucentPass>(this)),
	  spriteList(std::make_unique<VisibleSpriteList>()), portal(std::make_unique<RenderPortal>(this)),
	  clip3D(std::make_unique<Clip3DFloors>(this)),
	  playerSprites(std::make_unique<RenderPlayerSprites>(this)), planeList(std::make_unique<VisiblePlaneList>(this)),
	  drawSegments(std::make_unique<DrawSegmentList>(this)), clipSegments(std::make_unique<RenderClipSegment>()),
	  viewport(std::make_unique<RenderViewport>()), light(std::make_unique<LightVisibility>()),
	  palDrawers(std::make_unique<SWPalDrawers>(this)),
	  truecolorDrawers(std::make_unique<SWTruecolorDrawers>(this))
{
}

SWPixelFormatDrawers* RenderThread::Drawers(const RenderViewport* target) const
{
	return target != nullptr && target->RenderTargetIsBgra() ? truecolorDrawers.get() : palDrawers.get();
}

std::pair<PalEntry, PalEntry> RenderThread::GetSkyCapColor(FSoftwareTexture* tex)
{
	std::lock_guard<std::mutex> lock(loadmutex);
	return R_GetSkyCapColor(tex->GetGameTexture());
}

void RenderThread::PreparePolyObject(subsector_t* sub)
{
	std::lock_guard<std::mutex> lock(scene != nullptr ? scene->polyObjectMutex : polyObjectFallbackMutex);
	if (sub->BSP == nullptr || sub->BSP->Dirty)
		sub->BuildPolyBSP();
}

RenderThread::~RenderThread() = default;

}
