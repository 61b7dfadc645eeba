#include "render/software/scene_drawer.h"

int SWSceneDrawer::liveCount = 0;

SWSceneDrawer::SWSceneDrawer()
{
	liveCount++;
}

SWSceneDrawer::~SWSceneDrawer()
{
	liveCount--;
}

sector_t* SWSceneDrawer::RenderView(player_t* player)
{
	renderViewCount++;
	lastPlayer = player;
	return nullptr;
}
