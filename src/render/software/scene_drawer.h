#pragma once
// The software renderer's scene drawer as the scene's frame entry sees it
// (ISceneDrawer, render/scene/software_entry.h): made by the first frame
// drawn with the software renderer and kept until the scene lets it go.
// Until the software renderer draws levels, it counts what it was asked to
// do.

#include "render/scene/software_entry.h"

class SWSceneDrawer : public ISceneDrawer
{
public:
	SWSceneDrawer();
	~SWSceneDrawer() override;
	SWSceneDrawer(const SWSceneDrawer&) = delete;
	SWSceneDrawer& operator=(const SWSceneDrawer&) = delete;

	// Renders the player's view; returns the sector the view is in, null
	// while nothing is drawn.
	sector_t* RenderView(player_t* player) override;

	int renderViewCount = 0;
	player_t* lastPlayer = nullptr;

	// Drawers alive now; a test counts them across CleanSWDrawer.
	static int liveCount;
};
