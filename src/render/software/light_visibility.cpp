#include "render/software/light_visibility.h"

#include <algorithm>
#include <climits>

#include "draw2d/frame_buffer.h"
#include "draw2d/screen_geometry.h"
#include "level/level_locals.h"
#include "render/scene/view_setup.h"
#include "render/software/colormaps.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "textures/special_colormaps.h"
#include "world/actor.h"
#include "world/player.h"

CVAR(Bool, r_fullbrightignoresectorcolor, true, Archived | GlobalSection)

namespace swrenderer
{

namespace
{

// The inverse-light view's marker in the viewpoint's extra light.
constexpr int32_t InverseLightMarker = INT_MIN;
constexpr unsigned InverseLightSpecialColormap = 5;

}

void LightVisibility::SetVisibility(RenderViewport* viewport, double visibility, bool lightFadeOff)
{
	visibility = R_ClampVisibility(visibility);
	currentVisibility = visibility;
	const double focalTangent = viewport->viewWindow.FocalTangent;
	if (focalTangent == 0 || viewport->focalLengthY == 0)
	{
		return;
	}
	baseVisibility = visibility;

	// Without a screen the view is the whole picture.
	const double screenWidth = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : ViewWidth;
	const double screenHeight = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : ViewHeight;

	maxWallVisibility =
		focalTangent * 32767 * (screenHeight * ViewWidth) / (viewport->invZToScale * screenWidth * 200);
	maxFloorVisibility = viewport->focalLengthY * 204.79375000000002 / (ViewHeight >> 2);

	wallVisibility = std::clamp(visibility, -maxWallVisibility, maxWallVisibility);
	wallVisibility = (viewport->invZToScale * screenWidth) *
		(AspectBaseHeight(viewport->viewWindow.AspectRatio) * wallVisibility * focalTangent) /
		(ViewWidth * screenHeight * 3);

	floorVisibility = std::clamp(visibility, -maxFloorVisibility, maxFloorVisibility) * 160 / viewport->focalLengthY;
	slopeVisibility = float(visibility * 5120 * focalTangent / ViewWidth);
	noLightFade = lightFadeOff;
}

int32_t LightVisibility::LightLevelToShadeImpl(RenderViewport* viewport, int lightLevel, bool foggy)
{
	const FLevelLocals* level = viewport->viewpoint.Level;
	const bool levelFades = level == nullptr || (level->flags3 & LEVEL3_NOLIGHTFADE) == 0;
	if (foggy || levelFades)
	{
		// 61 - L / 4 in 16.16.
		return 0x3D0000 - lightLevel * 16384;
	}
	// (255 - L) / 8 in 16.16.
	return std::max(255 - lightLevel, 0) * 8192;
}

void CameraLight::SetCamera(FRenderViewpoint& viewpoint, DCanvas* /*target*/, AActor* viewer)
{
	AActor* camera = viewpoint.camera;
	player_t* player = nullptr;
	if (camera != nullptr && camera->player != nullptr)
	{
		player = camera->player;
	}
	else if (viewer != nullptr)
	{
		player = viewer->player;
	}

	fixedLightLevel = -1;
	fixedColormap = nullptr;
	specialColormap = nullptr;

	if (player != nullptr && camera == player->mo)
	{
		const int number = player->fixedcolormap;
		if (number >= 0 && unsigned(number) < SpecialColormaps.Size())
		{
			specialColormap = &SpecialColormaps[unsigned(number)];
			fixedColormap = &colormapTable;
		}
		else if (uint16_t(player->fixedlightlevel) <= 31)
		{
			fixedLightLevel = uint16_t(player->fixedlightlevel) * 256;
			if (*r_fullbrightignoresectorcolor)
			{
				fixedColormap = &fullbrightColormap;
			}
		}
	}

	if (fixedColormap == nullptr && viewpoint.ExtraLight == InverseLightMarker &&
		swSpecialColormaps.Size() > InverseLightSpecialColormap)
	{
		fixedColormap = &swSpecialColormaps[InverseLightSpecialColormap];
		viewpoint.ExtraLight = 0;
	}
}

void ColormapLight::SetColormap(RenderThread* thread, double z, int lightLevel, bool foggy,
	FDynamicColormap* colormap, bool fullbright, bool invertColormap, bool fadeToBlack, bool psprite, bool particle)
{
	if (fadeToBlack)
	{
		colormap = GetSpecialLights(colormap->lightColor, invertColormap ? 0x00FFFFFF : 0, colormap->desaturation);
		invertColormap = false;
	}
	if (invertColormap)
	{
		const PalEntry fade = colormap->fadeColor;
		colormap = GetSpecialLights(colormap->lightColor,
			PalEntry(fade.a, uint8_t(255 - fade.r), uint8_t(255 - fade.g), uint8_t(255 - fade.b)),
			colormap->desaturation);
	}

	const CameraLight* camera = &thread->viewport->cameraLight;
	FSWColormap* unlit = *r_fullbrightignoresectorcolor ? static_cast<FSWColormap*>(&fullbrightColormap)
													   : static_cast<FSWColormap*>(colormap);
	if (camera->fixedLightLevel >= 0)
	{
		baseColormap = unlit;
		colormapNum = camera->fixedLightLevel >> 8;
		return;
	}
	if (camera->fixedColormap != nullptr)
	{
		baseColormap = camera->fixedColormap;
		colormapNum = 0;
		return;
	}
	if (fullbright)
	{
		baseColormap = unlit;
		colormapNum = 0;
		return;
	}

	RenderViewport* viewport = thread->viewport.get();
	double visibility = thread->light->WallGlobVis(foggy) / std::max(z, 0.0078125);
	if (particle)
	{
		visibility *= 0.5;
	}
	const int level = lightLevel + (foggy ? 0 : 16 * viewport->viewpoint.ExtraLight);
	int32_t shade = LightVisibility::LightLevelToShadeImpl(viewport, level, foggy);
	if (psprite)
	{
		shade -= 0x180000;
		visibility = 0;
	}
	baseColormap = colormap;
	// Not a number fades as far as 24; a far negative visibility (an
	// r_visibility below 0) cannot brighten past row 0 anyway.
	const double capped = visibility < 24.0 ? std::max(visibility, -32768.0) : 24.0;
	const int64_t fade = int64_t(capped * 65536.0);
	colormapNum = int32_t(std::clamp<int64_t>((int64_t(shade) - fade) >> 16, 0, 31));
}

}
