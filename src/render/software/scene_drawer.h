#pragma once
// The software renderer's scene drawer as the hardware scene's entry sees
// it: made by the first frame drawn with the software renderer and kept
// until the scene lets it go. Until the software renderer draws levels, it
// counts what it was asked to do.

struct player_t;
struct sector_t;

class SWSceneDrawer
{
public:
	SWSceneDrawer();
	~SWSceneDrawer();
	SWSceneDrawer(const SWSceneDrawer&) = delete;
	SWSceneDrawer& operator=(const SWSceneDrawer&) = delete;

	// Renders the player's view; returns the sector the view is in, null
	// while nothing is drawn.
	sector_t* RenderView(player_t* player);

	int renderViewCount = 0;
	player_t* lastPlayer = nullptr;

	// Drawers alive now; a test counts them across CleanSWDrawer.
	static int liveCount;
};
