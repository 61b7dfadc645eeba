#include "render/software/render_particle.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "level/particles.h"
#include "render/software/colormaps.h"
#include "render/software/draw_segment.h"
#include "render/software/opaque_pass.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/translucent_pass.h"
#include "render/software/viewport.h"
#include "render/software/visible_sprite_list.h"
#include "session/session_state.h"
#include "simulation/movement/line_sides.h"
#include "textures/palette.h"
#include "world/viewpoint.h"

namespace swrenderer
{

namespace
{

// A screen position far outside any view, kept inside int range.
int RoundToColumn(double value)
{
	return int(std::lround(std::clamp(value, -1.0e6, 1.0e6)));
}

// The sprite colour table of a sector: its light colour (grey on a level
// without coloured sprite lighting) tinted by its sprite special colour.
FDynamicColormap* SpriteColormap(const sector_t* sector, const FLevelLocals* level)
{
	uint32_t color = sector->Colormap.LightColor;
	if (level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
		color = GreySpriteLight(color);
	return GetSectorColormap(color, sector->SpecialColors[sector_t::sprites], sector->Colormap.FadeColor,
		sector->Colormap.Desaturation);
}

}

void RenderParticle::Project(RenderThread* thread, particle_t* particle, const sector_t* sector, int lightlevel,
	WaterFakeSide fakeside, bool foggy)
{
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	const RenderPortal* renderportal = thread->portal.get();
	const FLevelLocals* level = sector->Level;

	const bool frozen = level != nullptr && level->frozenstate != 0;
	const double timefrac = (paused != 0 || frozen) ? 0.0 : vp.TicFrac;

	// A particle behind the line the view looks out of belongs to the room
	// the portal leads away from.
	if (renderportal->currentPortal != nullptr && renderportal->currentPortal->destLine != nullptr
		&& P_PointOnLineSide(particle->Pos.X, particle->Pos.Y, renderportal->currentPortal->destLine) != 0)
		return;

	const double x = particle->Pos.X + timefrac * particle->Vel.X;
	const double y = particle->Pos.Y + timefrac * particle->Vel.Y;
	const double tx0 = x - vp.Pos.X, ty0 = y - vp.Pos.Y;
	const double tz = tx0 * vp.TanCos + ty0 * vp.TanSin;
	if (tz < 1.0 / 128)
		return;
	double tx = tx0 * vp.Sin - ty0 * vp.Cos;
	if (renderportal->viewMirrorFlags & 1)
		tx = -tx;
	// Outside the 90-degree cone the view sees.
	if (tz <= std::fabs(tx))
		return;

	const double halfSize = particle->size / 8.0;
	const int centerX = viewport->viewWindow.CenterX;
	const double xscale = centerX / tz;
	const int x1 = std::max(renderportal->windowLeft, centerX + RoundToColumn((tx - halfSize) * xscale));
	const int x2 = std::min(renderportal->windowRight, centerX + RoundToColumn((tx + halfSize) * xscale));
	if (x1 >= x2)
		return;

	const double z = particle->Pos.Z + timefrac * particle->Vel.Z;
	const double zc = (z - vp.Pos.Z) * viewport->yAspectMul;
	const RenderOpaquePass* pass = thread->opaquePass.get();
	const int bottom = std::min({ RoundToColumn(viewport->centerY + (halfSize - zc) * xscale),
		pass->openBottom[x1] - 1, pass->openBottom[x2 - 1] - 1 });
	const int top = std::max({ RoundToColumn(viewport->centerY - (zc + halfSize) * xscale), int(pass->openTop[x1]),
		int(pass->openTop[x2 - 1]) });
	if (bottom < top)
		return;

	// The planes the particle must lie between and the sector its light
	// colour comes from, by the side of a height-transfer sector's fake
	// planes the view is on.
	const sector_t* heightsec = (sector->MoreFlags & SECMF_IGNOREHEIGHTSEC) ? nullptr : sector->heightsec;
	const sector_t* topSector = sector;
	int topPlane = sector_t::ceiling;
	const sector_t* bottomSector = sector;
	int bottomPlane = sector_t::floor;
	const sector_t* lightSector = sector;
	if (heightsec != nullptr)
	{
		switch (fakeside)
		{
		case WaterFakeSide::AboveCeiling:
			bottomSector = heightsec;
			bottomPlane = sector_t::ceiling;
			lightSector = heightsec;
			break;
		case WaterFakeSide::BelowFloor:
			topSector = heightsec;
			topPlane = sector_t::floor;
			lightSector = heightsec;
			break;
		case WaterFakeSide::Center:
			topSector = heightsec;
			bottomSector = heightsec;
			break;
		}
	}
	const secplane_t& topSurface = topPlane == sector_t::ceiling ? topSector->ceilingplane : topSector->floorplane;
	const secplane_t& bottomSurface =
		bottomPlane == sector_t::ceiling ? bottomSector->ceilingplane : bottomSector->floorplane;
	// A sky plane is open: a particle may fly through it.
	if (bottomSector->GetTexture(bottomPlane) != skyflatnum
		&& z < bottomSurface.ZatPoint(particle->Pos.X, particle->Pos.Y))
		return;
	if (topSector->GetTexture(topPlane) != skyflatnum && z >= topSurface.ZatPoint(particle->Pos.X, particle->Pos.Y))
		return;

	auto* vis = thread->frameMemory->NewObject<RenderParticle>();
	vis->heightSector = const_cast<sector_t*>(heightsec);
	vis->portalUniq = renderportal->portalUniq;
	vis->particleScale = int32_t(xscale * 65536);
	vis->screenYScale = float(xscale);
	vis->viewDepth = float(tz);
	vis->inverseDepth = float(1 / tz);
	vis->worldPos = TVector3<float>(float(x), float(y), float(z));
	vis->particleTop = top;
	vis->particleBottom = bottom;
	vis->firstColumn = int16_t(x1);
	vis->endColumn = int16_t(x2);
	vis->colorIndex = uint8_t(uint32_t(particle->SColor) >> 24);
	vis->picture = nullptr;
	vis->spriteFlags = uint16_t(int(particle->Alpha * 255 + 0.5));
	vis->waterSide = fakeside;
	vis->floorClipTexels = 0;
	vis->isFoggy = foggy;
	vis->light.SetColormap(thread, tz, lightlevel, foggy, SpriteColormap(lightSector, level),
		(particle->Flags & PTF_FULLBRIGHT) != 0, false, false, false, true);
	thread->spriteList->Push(vis);
}

void RenderParticle::Render(RenderThread* thread, int16_t* /*clipBottom*/, int16_t* /*clipTop*/, int /*minZ*/,
	int /*maxZ*/, Fake3DTranslucent clip3DFloor)
{
	const int x1 = firstColumn, x2 = endColumn;
	if (particleBottom < particleTop || x1 >= x2 || light.baseColormap == nullptr)
		return;

	const uint8_t* maps = light.baseColormap->maps;
	const uint8_t index = maps != nullptr ? maps[colorIndex] : colorIndex;
	DrawMaskedSegsBehindParticle(thread, clip3DFloor);

	// The palette colour darkened by the colormap level the light chose.
	const double darkness = std::clamp(light.colormapNum / 32.0, 0.0, 0.96875);
	const uint32_t multiplier = uint32_t(256 - int(darkness * 65536) / 256);
	const PalEntry entry = GPalette.GameColors[index];
	const uint32_t color = 0xFF000000 | (((entry.r * multiplier) >> 8) << 16) | (((entry.g * multiplier) >> 8) << 8)
		| ((entry.b * multiplier) >> 8);
	const uint32_t alpha = (uint32_t(spriteFlags) + 1) & ~3u;

	const uint32_t step = uint32_t(0x400000 / (x2 - x1));
	uint32_t position = step / 2;
	SWPixelFormatDrawers* drawers = thread->Drawers(thread->viewport.get());
	RenderTranslucentPass* pass = thread->translucentPass.get();
	for (int x = x1; x < x2; x++, position += step)
	{
		if (pass->ClipSpriteColumnWithPortals(x, this))
			continue;
		drawers->DrawParticleColumn(x, particleTop, particleBottom - particleTop + 1, color, alpha, position);
	}
}

void RenderParticle::DrawMaskedSegsBehindParticle(RenderThread* thread, const Fake3DTranslucent& clip3DFloor)
{
	const int x1 = firstColumn, x2 = endColumn;
	const int middle = (x1 + x2) / 2;
	DrawSegmentList* segments = thread->drawSegments.get();
	RenderDrawSegment renderer(thread);
	for (unsigned i = 0; i < segments->TranslucentSegmentsCount(); i++)
	{
		DrawSegment* ds = segments->TranslucentSegment(i);
		if (ds->x1 >= x2 || ds->x2 <= x1 || ds->clipInfo.portalUniq != portalUniq)
			continue;
		const FWallCoords& wall = ds->wallCoords;
		const double left = 1.0 / wall.depthLeft, right = 1.0 / wall.depthRight;
		const int span = wall.screenRight - wall.screenLeft;
		const double wallInverseDepth = span != 0 ? left + (right - left) * (middle - wall.screenLeft) / span : left;
		if (inverseDepth > wallInverseDepth)
			renderer.Render(ds, std::max<int>(ds->x1, x1), std::min<int>(ds->x2, x2), clip3DFloor);
	}
}

}
