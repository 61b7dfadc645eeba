// The sky's wall pieces and the wall decals, in their least form until the
// sky and the decals are drawn: each records its call so that the seg
// processing that leads to them can be checked.
#include "render/scene/unbuilt_scene_calls.h"
#include "render/scene/wall.h"

FUnbuiltSceneCalls* UnbuiltSceneCalls = nullptr;

namespace
{

int SegIndex(const seg_t* seg)
{
	return seg != nullptr ? seg->segnum : -1;
}

} // namespace

void HWWall::SkyPlane(HWWallDispatcher*, sector_t* sector, int plane, bool)
{
	LogUnbuiltSceneCall("SkyPlane", SegIndex(seg), plane);
}

void HWWall::SkyLine(HWWallDispatcher*, sector_t* sector, line_t* line)
{
	LogUnbuiltSceneCall("SkyLine", SegIndex(seg), line != nullptr ? line->Index() : -1);
}

void HWWall::SkyNormal(HWWallDispatcher*, sector_t* sector, vertex_t*, vertex_t*)
{
	LogUnbuiltSceneCall("SkyNormal", SegIndex(seg), sector != nullptr ? sector->sectornum : -1);
}

void HWWall::SkyTop(HWWallDispatcher*, seg_t* seg, sector_t* fs, sector_t*, vertex_t*, vertex_t*)
{
	LogUnbuiltSceneCall("SkyTop", SegIndex(seg), fs != nullptr ? fs->sectornum : -1);
}

void HWWall::SkyBottom(HWWallDispatcher*, seg_t* seg, sector_t* fs, sector_t*, vertex_t*, vertex_t*)
{
	LogUnbuiltSceneCall("SkyBottom", SegIndex(seg), fs != nullptr ? fs->sectornum : -1);
}

void HWWall::ProcessDecals(HWDrawInfo*)
{
	LogUnbuiltSceneCall("ProcessDecals", SegIndex(seg), type);
}
