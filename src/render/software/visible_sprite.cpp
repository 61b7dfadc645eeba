#include "render/software/visible_sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "render/software/colormaps.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/viewport.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/viewpoint.h"

namespace swrenderer
{

namespace
{

bool SegmentHasSilhouette(const DrawSegment* ds)
{
	return (ds->clipInfo.silhouette & 0x3) != 0 || (ds->maskedFlags & 0xF) != 0;
}

// The sprite lies in front of the draw segment: by depth alone for
// pictures standing towards the view, else by the side of the segment's
// line it is on.
bool SpriteInFront(const VisibleSprite* sprite, const DrawSegment* ds)
{
	const bool wallSprite = sprite->IsWallSpriteKind();
	const float nearDepth = std::min(ds->wallCoords.depthLeft, ds->wallCoords.depthRight);
	const float farDepth = std::max(ds->wallCoords.depthLeft, ds->wallCoords.depthRight);
	if (!wallSprite && nearDepth > sprite->viewDepth)
		return true;
	if (wallSprite || farDepth > sprite->viewDepth)
	{
		const seg_t* seg = ds->lineSegment;
		if (seg == nullptr || seg->v1 == nullptr || seg->v2 == nullptr)
			return false;
		const double ax = seg->v1->fX(), ay = seg->v1->fY();
		const double bx = seg->v2->fX(), by = seg->v2->fY();
		const double cross = (bx - ax) * (sprite->worldPos.Y - ay) - (sprite->worldPos.X - ax) * (by - ay);
		return cross <= 0;
	}
	return false;
}

int16_t ClampRow(double row)
{
	if (!(row > 0))
		return 0;
	return int16_t(std::min(row, 32767.0));
}

}

int SpriteScreenRow(RenderThread* thread, double z, double scale)
{
	const RenderViewport* viewport = thread->viewport.get();
	const double row = std::nearbyint(viewport->centerY - (z - viewport->viewpoint.Pos.Z) * scale);
	return int(std::clamp(row, -32768.0, 32767.0));
}

void VisibleSprite::Apply3DFloorLight(RenderThread* thread, Fake3DTranslucent clip3DFloor)
{
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	if (cameraLight->fixedColormap != nullptr || cameraLight->fixedLightLevel >= 0)
		return;
	if (spriteSector->e == nullptr || spriteSector->e->lightList.Size() == 0)
		return;

	const RenderViewport* viewport = thread->viewport.get();
	const TArray<lightlist_t>& lights = spriteSector->e->lightList;
	const double h = clip3DFloor.hasTop
		? clip3DFloor.topHeight
		: spriteSector->ceilingplane.ZatPoint(viewport->viewpoint.Pos.X, viewport->viewpoint.Pos.Y);
	int found = -1;
	for (int i = int(lights.Size()) - 1; i >= 0; i--)
	{
		if (lights[i].plane.ZatPoint(0, 0) >= h)
		{
			found = i;
			break;
		}
	}
	if (found < 0)
		return;
	const lightlist_t& entry = lights[found];
	const F3DFloor* rover = entry.lightSource;
	if (rover == nullptr || rover->model == nullptr)
		return;
	if ((rover->flags & 0x10000) && rover->bottom.plane != nullptr && h <= rover->bottom.plane->ZatPoint(0, 0))
		return;

	const sector_t* model = rover->model;
	const FColormap& colors = (rover->flags & 0x8000000) ? model->Colormap : entry.colormap;
	uint32_t lightColor = colors.LightColor;
	const FLevelLocals* level = viewport->viewpoint.Level;
	if (level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
		lightColor = GreySpriteLight(lightColor);
	FDynamicColormap* colormap = GetSectorColormap(lightColor, spriteSector->SpecialColors[sector_t::sprites],
		colors.FadeColor, colors.Desaturation);
	if (style == LegacyRenderStyles[STYLE_Add] && colormap != nullptr && (colormap->fadeColor & 0xFFFFFF) != 0)
		colormap = GetSpecialLights(colormap->lightColor, 0, colormap->desaturation);

	const bool fullbright = !isFoggy && (spriteFlags & SpriteFullBright);
	const bool invert = InvertsColormap(style);
	light.SetColormap(thread, viewDepth, model->lightlevel, isFoggy, colormap, fullbright, invert, false, false, false);
}

void VisibleSprite::Render(RenderThread* thread, Fake3DTranslucent clip3DFloor)
{
	if (IsParticleKind())
	{
		if (clip3DFloor.hasBottom && clip3DFloor.bottomHeight >= worldPos.Z)
			return;
		if (clip3DFloor.hasTop && clip3DFloor.topHeight <= worldPos.Z)
			return;
		Render(thread, nullptr, nullptr, 0, 0, clip3DFloor);
		return;
	}

	if (firstColumn >= endColumn || spriteSector == nullptr)
		return;
	if (clip3DFloor.hasBottom && clip3DFloor.bottomHeight >= topZ)
		return;
	if (clip3DFloor.hasTop && clip3DFloor.topHeight <= bottomZ)
		return;

	struct RestoreLight
	{
		ColormapLight& light;
		ColormapLight saved;
		~RestoreLight() { light = saved; }
	} restoreLight{ light, light };

	Apply3DFloorLight(thread, clip3DFloor);

	RenderViewport* viewport = thread->viewport.get();
	const bool voxel = IsVoxelKind();
	const double viewZ = viewport->viewpoint.Pos.Z;
	const double viewHeight = ViewHeight;
	const double scale = viewport->invZToScale * inverseDepth;
	auto row = [&](double z) { return double(SpriteScreenRow(thread, z, scale)); };

	double topclip = 0;
	double bottomclip = viewHeight;
	double lowZ = (voxel && floorClipTexels != 0) ? double(bottomZ) : -std::numeric_limits<double>::infinity();
	double highZ = std::numeric_limits<double>::infinity();

	if (heightSector != nullptr)
	{
		if (waterSide != WaterFakeSide::AboveCeiling)
		{
			const double f = heightSector->floorplane.ZatPoint(worldPos.X, worldPos.Y);
			if (waterSide == WaterFakeSide::BelowFloor)
			{
				if (!voxel)
					topclip = std::max(topclip, std::min(row(f), viewHeight));
				highZ = std::min(highZ, f);
			}
			else
			{
				if (!voxel)
					bottomclip = std::min(bottomclip, std::max(0.0, row(f)));
				lowZ = std::max(lowZ, f);
			}
		}
		if (waterSide != WaterFakeSide::BelowFloor && !(heightSector->MoreFlags & SECMF_FAKEFLOORONLY))
		{
			const double c = heightSector->ceilingplane.ZatPoint(worldPos.X, worldPos.Y);
			if (waterSide == WaterFakeSide::AboveCeiling)
			{
				if (!voxel)
					bottomclip = std::min(bottomclip, std::max(0.0, row(c)));
				lowZ = std::max(lowZ, c);
			}
			else
			{
				if (!voxel)
					topclip = std::max(topclip, std::min(row(c), viewHeight));
				highZ = std::min(highZ, c);
			}
		}
	}
	else if (!voxel && floorClipTexels != 0 && picture != nullptr)
	{
		const double pictureHeight = picture->GetGameTexture() != nullptr
			? picture->GetGameTexture()->GetTexelHeight()
			: picture->GetPhysicalHeight();
		const double clipRow =
			std::nearbyint(viewport->centerY + (pictureHeight - textureMid - floorClipTexels) * screenYScale);
		bottomclip = std::min(bottomclip, std::max(0.0, clipRow));
	}

	if (clip3DFloor.hasBottom)
	{
		if (!voxel)
		{
			double z = clip3DFloor.bottomHeight;
			if (fake3DFloor != nullptr && fake3DFloor->top.plane != nullptr && fake3DFloor->bottom.plane != nullptr)
			{
				const double top = fake3DFloor->top.plane->ZatPoint(0, 0);
				if (top == z && viewZ > top)
					z = fake3DFloor->bottom.plane->ZatPoint(0, 0);
			}
			bottomclip = std::min(bottomclip, std::max(0.0, row(z)));
		}
		lowZ = std::max(lowZ, clip3DFloor.bottomHeight);
	}
	if (clip3DFloor.hasTop)
	{
		if (!voxel)
		{
			double z = clip3DFloor.topHeight;
			if (fake3DCeiling != nullptr && fake3DCeiling->top.plane != nullptr && fake3DCeiling->bottom.plane != nullptr)
			{
				const double bottom = fake3DCeiling->bottom.plane->ZatPoint(0, 0);
				if (bottom == z && viewZ < bottom)
					z = fake3DCeiling->top.plane->ZatPoint(0, 0);
			}
			topclip = std::max(topclip, std::min(row(z), viewHeight));
		}
		highZ = std::min(highZ, clip3DFloor.topHeight);
	}

	const int16_t topRow = ClampRow(topclip);
	const int16_t bottomRow = ClampRow(bottomclip);
	if (topRow >= std::min<int>(bottomRow, ViewHeight))
		return;

	int16_t* clipBottom = thread->spriteClipBottom;
	int16_t* clipTop = thread->spriteClipTop;
	const int x1 = std::max<int>(firstColumn, 0);
	const int x2 = std::min<int>(endColumn, MaxViewWidth);
	std::fill(clipBottom + x1, clipBottom + x2, bottomRow);
	std::fill(clipTop + x1, clipTop + x2, topRow);

	DrawSegmentList* segments = thread->drawSegments.get();
	const int portalUniqNow = thread->portal->portalUniq;

	// Masked walls behind the sprite are drawn first, so it covers them.
	for (unsigned i = 0; i < segments->TranslucentSegmentsCount(); i++)
	{
		DrawSegment* ds = segments->TranslucentSegment(i);
		if (ds->clipInfo.portalUniq != portalUniqNow)
			continue;
		const int r1 = std::max<int>(ds->x1, x1);
		const int r2 = std::min<int>(ds->x2, x2);
		if (r1 >= r2)
			continue;
		if (SpriteInFront(this, ds))
			RenderDrawSegment(thread).Render(ds, r1, r2, clip3DFloor);
	}

	for (const SegmentBlock& block : segments->segmentBlocks)
	{
		const int b1 = std::max<int>(block.blockX1, x1);
		const int b2 = std::min<int>(block.blockX2, x2);
		if (b1 >= b2 || block.blockNear > viewDepth)
			continue;
		if (block.blockFar < viewDepth)
		{
			for (int x = b1; x < b2; x++)
			{
				clipBottom[x] = std::min(clipBottom[x], block.blockBottomClip[x - block.blockX1]);
				clipTop[x] = std::max(clipTop[x], block.blockTopClip[x - block.blockX1]);
			}
			continue;
		}
		for (uint32_t index = block.blockBegin; index < block.blockEnd; index++)
		{
			const DrawSegment* ds = segments->Segment(index);
			const int r1 = std::max<int>(ds->x1, x1);
			const int r2 = std::min<int>(ds->x2, x2);
			if (r1 >= r2 || !SegmentHasSilhouette(ds) || SpriteInFront(this, ds))
				continue;
			if ((ds->clipInfo.silhouette & 0x1) && ds->clipInfo.spriteBottomClip != nullptr)
			{
				for (int x = r1; x < r2; x++)
					clipBottom[x] = std::min(clipBottom[x], ds->clipInfo.spriteBottomClip[x]);
			}
			if ((ds->clipInfo.silhouette & 0x2) && ds->clipInfo.spriteTopClip != nullptr)
			{
				for (int x = r1; x < r2; x++)
					clipTop[x] = std::max(clipTop[x], ds->clipInfo.spriteTopClip[x]);
			}
		}
	}

	if (!voxel)
	{
		Render(thread, clipBottom, clipTop, 0, 0, clip3DFloor);
		return;
	}

	bool anyOpen = false;
	for (int x = x1; x < x2 && !anyOpen; x++)
		anyOpen = clipTop[x] < clipBottom[x];
	if (!anyOpen)
		return;
	const int viewWidth = std::clamp(ViewWidth, 0, MaxViewWidth);
	const int16_t fullHeight = int16_t(std::clamp(ViewHeight, 0, 32767));
	std::fill(clipTop, clipTop + std::min(x1, viewWidth), fullHeight);
	if (x2 < viewWidth - 1)
		std::fill(clipTop + x2, clipTop + viewWidth, fullHeight);
	const int minZ = topZ <= highZ ? 0 : int(std::nearbyint((topZ - highZ) / screenYScale));
	const int maxZ = bottomZ > lowZ ? INT_MAX : int(std::nearbyint((topZ - lowZ) / screenYScale));
	Render(thread, clipBottom, clipTop, minZ, maxZ, clip3DFloor);
}

bool HiddenByHeightSector(const AActor* thing, const TVector3<double>& pos, double top, double bottom,
	WaterFakeSide fakeside, sector_t*& heightSector)
{
	heightSector = nullptr;
	if (thing == nullptr || thing->Sector == nullptr || thing->Sector->heightsec == nullptr
		|| (thing->Sector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
	{
		return false;
	}
	heightSector = thing->Sector->heightsec;
	const double floorHeight = heightSector->floorplane.ZatPoint(pos.X, pos.Y);
	const double ceilingHeight = heightSector->ceilingplane.ZatPoint(pos.X, pos.Y);
	if (fakeside == WaterFakeSide::BelowFloor)
	{
		return bottom >= floorHeight;
	}
	if (fakeside == WaterFakeSide::AboveCeiling)
	{
		return top < ceilingHeight;
	}
	return top < floorHeight || (!(heightSector->MoreFlags & SECMF_FAKEFLOORONLY) && bottom >= ceilingHeight);
}

}
