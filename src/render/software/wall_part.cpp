#include "render/software/wall_part.h"

#include <algorithm>
#include <cstring>

#include "console/cvars.h"
#include "level/mapload/map_records.h"
#include "render/software/colormaps.h"
#include "render/software/light_visibility.h"
#include "render/software/render_memory.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/truecolor_drawers.h"
#include "render/software/viewport.h"
#include "utility/render_style.h"
#include "world/viewpoint.h"

namespace swrenderer
{

void RenderWallPart::Render(sector_t* frontsector, seg_t* curline, int tier, const FWallCoords& wallc,
	FSoftwareTexture* pic, int wx1, int wx2, const int16_t* walltop, const int16_t* wallbottom,
	const ProjectedWallTexcoords& texcoords, bool wmask, bool wadditive, int walpha)
{
	if (pic == nullptr)
		return;
	x1 = std::max(wx1, 0);
	x2 = std::min(wx2, std::min(ViewWidth, int(WallMaxColumns)));
	if (x1 >= x2)
		return;
	texture = pic;
	frontSector = frontsector;
	lineSegment = curline;
	part = tier;
	wallCoords = wallc;
	mask = wmask;
	additive = wadditive;
	alpha = walpha;
	lightList = GetLightList();

	wallLight.SetColormap(frontsector, curline, tier, nullptr);

	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	if (cameraLight->fixedLightLevel >= 0 || cameraLight->fixedColormap != nullptr)
	{
		lightLeft = 1.0f;
		lightStep = 0.0f;
	}
	else
	{
		const float vis = float(thread->light->WallGlobVis(wallLight.foggy));
		lightLeft = vis / wallCoords.depthLeft;
		lightStep = wallCoords.screenRight > wallCoords.screenLeft
			? (vis / wallCoords.depthRight - lightLeft) / float(wallCoords.screenRight - wallCoords.screenLeft)
			: 0.0f;
	}

	if (cameraLight->fixedLightLevel < 0 && cameraLight->fixedColormap == nullptr && frontsector->e != nullptr
		&& frontsector->e->lightList.Size() > 0)
		ProcessStripedWall(walltop, wallbottom, texcoords);
	else
		ProcessNormalWall(walltop, wallbottom, texcoords);
}

FLightNode* RenderWallPart::GetLightList()
{
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	if (cameraLight->fixedLightLevel >= 0 || cameraLight->fixedColormap != nullptr)
		return nullptr;
	return lineSegment != nullptr && lineSegment->sidedef != nullptr ? lineSegment->sidedef->lighthead : nullptr;
}

void RenderWallPart::ProcessNormalWall(const int16_t* uwal, const int16_t* dwal, const ProjectedWallTexcoords& texcoords)
{
	RenderViewport* viewport = thread->viewport.get();
	const CameraLight* cameraLight = &thread->viewport->cameraLight;

	WallDrawerArgs drawerargs;
	drawerargs.SetStyle(mask, additive, alpha, lightList != nullptr);

	if (cameraLight->fixedLightLevel >= 0)
	{
		drawerargs.SetBaseColormap(r_fullbrightignoresectorcolor ? &fullbrightColormap : wallLight.baseColormap);
		drawerargs.SetLight(0.0f, (cameraLight->fixedLightLevel << 8) & ~0xFFFF);
		drawerargs.fixedLight = true;
	}
	else if (cameraLight->fixedColormap != nullptr)
	{
		drawerargs.SetBaseColormap(cameraLight->fixedColormap);
		drawerargs.SetLight(0.0f, 0);
		drawerargs.fixedLight = true;
	}
	else
	{
		drawerargs.SetBaseColormap(wallLight.baseColormap);
		drawerargs.SetLight(0.0f, wallLight.lightLevel, wallLight.foggy, viewport);
		drawerargs.fixedLight = false;
	}
	drawerargs.light = 0.0f;

	drawerargs.x1 = x1;
	drawerargs.x2 = x2;
	int16_t* top = thread->frameMemory->AllocArray<int16_t>(x2 - x1);
	int16_t* bottom = thread->frameMemory->AllocArray<int16_t>(x2 - x1);
	std::memcpy(top, uwal + x1, sizeof(int16_t) * (x2 - x1));
	std::memcpy(bottom, dwal + x1, sizeof(int16_t) * (x2 - x1));
	drawerargs.columnTop = top - x1;
	drawerargs.columnBottom = bottom - x1;
	drawerargs.wallCoords = wallCoords;
	drawerargs.textureMapping = texcoords;
	drawerargs.lightList = lightList;
	// The light at the wall's left edge: the column walk evaluates each
	// column from there.
	drawerargs.lightLeft = lightLeft;
	drawerargs.lightStep = lightStep;

	drawerargs.textureWidth = texture->GetPhysicalWidth();
	drawerargs.textureHeight = texture->GetPhysicalHeight();
	if (viewport->RenderTargetIsBgra())
	{
		drawerargs.texturePixels = texture->GetPixelsBgra();
		drawerargs.textureFracBits = 32;
		drawerargs.mipmapped = r_mipmap && texture->HasMipmaps();
	}
	else
	{
		const bool alphaForm = (LegacyRenderStyles[STYLE_Normal].flags & STYLEF_RedIsAlpha) != 0;
		drawerargs.texturePixels = texture->GetPixels(alphaForm ? FSoftwareTexture::PixelsAlpha : 0);
		const int bits = texture->GetHeightBits();
		drawerargs.textureFracBits = bits != 0 ? 32 - bits : 0;
		drawerargs.mipmapped = false;
	}

	drawerargs.mirror = thread->portal->viewMirrorFlags;
	const FRenderViewpoint& vp = viewport->viewpoint;
	drawerargs.centerX = float(viewport->centerX);
	drawerargs.centerY = float(viewport->centerY);
	drawerargs.focalTangent = float(viewport->viewWindow.FocalTangent);
	drawerargs.invZToScale = float(viewport->invZToScale);
	drawerargs.viewPosX = float(vp.Pos.X);
	drawerargs.viewPosY = float(vp.Pos.Y);
	drawerargs.viewPosZ = float(vp.Pos.Z);
	drawerargs.viewCos = float(vp.Cos);
	drawerargs.viewSin = float(vp.Sin);
	drawerargs.viewTanCos = float(vp.TanCos);
	drawerargs.viewTanSin = float(vp.TanSin);
	drawerargs.SetDest(viewport);
	drawerargs.DrawWall(thread);
}

void RenderWallPart::ProcessStripedWall(const int16_t* uwal, const int16_t* dwal, const ProjectedWallTexcoords& texcoords)
{
	RenderViewport* viewport = thread->viewport.get();
	ProjectedWallLine* scratch = thread->frameMemory->AllocArray<ProjectedWallLine>(3);
	ProjectedWallLine& plane = scratch[0];
	const int16_t* up = uwal;
	int which = 1;
	TArray<lightlist_t>& lights = frontSector->e->lightList;
	for (unsigned i = 0; i < lights.Size(); i++)
	{
		if (plane.Project(viewport, lights[i].plane, &wallCoords, lineSegment,
				(thread->portal->viewMirrorFlags & 1) != 0)
			!= 1)
		{
			int16_t* down = scratch[which].screenRows;
			which = 3 - which;
			for (int x = x1; x < x2; x++)
				down[x] = std::max(up[x], std::min(dwal[x], plane.screenRows[x]));
			ProcessNormalWall(up, down, texcoords);
			up = down;
		}
		wallLight.SetColormap(frontSector, lineSegment, part, &lights[i]);
	}
	ProcessNormalWall(up, dwal, texcoords);
}

// --- fog boundaries -----------------------------------------------------------------------

void RenderFogBoundary::Render(RenderThread* thread, int x1, int x2, const int16_t* uclip, const int16_t* dclip,
	const ProjectedWallLight& wallLight)
{
	x1 = std::max(x1, 0);
	x2 = std::min(x2, std::min(ViewWidth, int(WallMaxColumns)));
	if (x1 >= x2)
		return;
	RenderViewport* viewport = thread->viewport.get();
	const int level = wallLight.lightLevel + (wallLight.foggy ? 0 : 16 * viewport->viewpoint.ExtraLight);
	const int wallshade = LightVisibility::LightLevelToShadeImpl(viewport, level, wallLight.foggy);
	auto levelAt = [&](int x) {
		const float light = wallLight.lightLeft + wallLight.lightStep * float(x - wallLight.x);
		return ColormapLevel(wallshade, light);
	};
	const int height = std::min(ViewHeight, 5000);
	auto clampRow = [&](int y) { return std::clamp(y, 0, height); };

	int x = x2 - 1;
	int t2 = clampRow(uclip[x]);
	int b2 = clampRow(dclip[x]);
	int rcolormap = levelAt(x);
	int lcolormap;

	for (int y = t2; y < b2; ++y)
		spanEnd[y] = int16_t(x);
	drawerargs.SetBaseColormap(wallLight.baseColormap);
	drawerargs.SetLight(wallLight.lightLeft + wallLight.lightStep * float(x - wallLight.x), wallshade);
	drawerargs.viewport = viewport;

	for (--x; x >= x1; --x)
	{
		int t1 = clampRow(uclip[x]);
		int b1 = clampRow(dclip[x]);
		const int xr = x + 1;
		lcolormap = levelAt(x);
		if (lcolormap == rcolormap)
		{
			int stop;
			if (rcolormap != 0)
			{
				// The previous column's rows the new one does not cover.
				for (stop = std::min(t1, b2); t2 < stop; ++t2)
					RenderSection(thread, t2, t2 + 1, xr);
				for (stop = std::max(b1, t2); b2 > stop;)
				{
					--b2;
					RenderSection(thread, b2, b2 + 1, xr);
				}
			}
			else
			{
				t2 = std::max(t2, std::min(t1, b2));
				b2 = std::min(b2, std::max(b1, t2));
			}
			for (stop = std::min(t2, b1); t1 < stop; ++t1)
				spanEnd[t1] = int16_t(x);
			for (stop = std::max(b2, t2); b1 > stop;)
			{
				--b1;
				spanEnd[b1] = int16_t(x);
			}
		}
		else
		{
			if (rcolormap != 0)
			{
				for (int y = t2; y < b2; ++y)
					RenderSection(thread, y, y + 1, xr);
			}
			for (int y = std::min(t1, t2); y < std::max(b1, b2); ++y)
				spanEnd[y] = int16_t(x);
			drawerargs.SetLight(wallLight.lightLeft + wallLight.lightStep * float(x - wallLight.x), wallshade);
			rcolormap = lcolormap;
		}
		t2 = clampRow(uclip[x]);
		b2 = clampRow(dclip[x]);
	}
	if (rcolormap != 0)
	{
		for (int y = t2; y < b2; ++y)
			RenderSection(thread, y, y + 1, x1);
	}
}

void RenderFogBoundary::RenderSection(RenderThread* thread, int y, int y2, int x1)
{
	for (; y < y2; ++y)
		drawerargs.DrawFogBoundaryLine(thread, y, x1, spanEnd[y]);
}

}
