// One frame of the automap: the colour set, the frame rectangle and the
// layers in their drawing order.

#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "ui/automap/automap.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/viewpoint.h"

int DAutomap::ViewGroup() const
{
	if (!*am_portaloverlay) return 0;
	player_t& player = players[consoleplayer];
	AActor* camera = player.camera;
	if (camera == nullptr || (camera->Flags & FlagDestroyed)) return 0;
	sector_t* sector = camera->Sector;
	const double eyeHeight = camera->player != nullptr ? camera->player->viewheight : camera->Height / 2;
	camera->GetPortalTransition(eyeHeight, &sector);
	return sector != nullptr ? sector->PortalGroup : 0;
}

void DAutomap::drawMap(int height)
{
	AM_SetColors(viewactive);
	if (viewactive)
	{
		frame_x = ViewWindowX;
		frame_y = ViewWindowY;
		frame_w = ViewWidth;
		frame_h = ViewHeight;
	}
	else
	{
		frame_x = 0;
		frame_y = 0;
		frame_w = ScreenWidth();
		frame_h = height;
		clearFB(ActiveColors[AMC_Background]);
	}
	activateNewScale();
	view_group = ViewGroup();

	const bool allmap = Level != nullptr && (Level->flags2 & LEVEL2_ALLMAP);
	if (*am_textured && !viewactive) drawSubsectors();
	if (*am_showgrid) drawGrid(AMC_GridColor);
	drawWalls(allmap);
	drawPlayers();
	if (G_SkillProperty(SKILLP_EasyKey) != 0 || *am_showkeys_always) drawKeys();

	const int cheat = *am_cheat;
	bool allThings = false;
	if (allmap)
	{
		AActor* mo = players[consoleplayer].mo;
		allThings = mo != nullptr && !(mo->Flags & FlagDestroyed) && mo->FindInventory(FName("PowerScanner"), true) != nullptr;
	}
	if ((cheat >= 2 && cheat != 4) || allThings) drawThings();
	drawAuthorMarkers();
	if (!viewactive) drawCrosshair(ActiveColors[AMC_XHairColor]);
	drawMarks();
	showSS();
}
