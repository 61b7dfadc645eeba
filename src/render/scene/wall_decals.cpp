// The decals stuck to a wall's side, in their least form until they are
// drawn: the call is recorded so that the wall processing that leads to it
// can be checked.
#include "render/scene/unbuilt_scene_calls.h"
#include "render/scene/wall.h"

FUnbuiltSceneCalls* UnbuiltSceneCalls = nullptr;

void HWWall::ProcessDecals(HWDrawInfo*)
{
	LogUnbuiltSceneCall("ProcessDecals", seg != nullptr ? seg->segnum : -1, type);
}
