// The middle of a two-sided line (masked textures, railings, the fog sheet
// between sectors of different fog) and the sides of 3D floors seen through
// it: placement, clipping to the open part, translucency and the cutting of
// masked textures into their opaque bands.
#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "render/scene/map_bits.h"
#include "render/scene/render_stats.h"
#include "render/scene/surface_queries.h"
#include "render/scene/wall.h"
#include "simulation/movement/extra_floors.h"
#include "textures/palette.h"
#include "utility/render_style.h"

namespace
{


struct PlaneEnds
{
	float left, right;
};

PlaneEnds EndsOf(const secplane_t* plane, const HWSeg& glseg)
{
	return {float(plane->ZatPoint(glseg.x1, glseg.y1)), float(plane->ZatPoint(glseg.x2, glseg.y2))};
}

bool Usable3DSide(const F3DFloor* floor)
{
	return (floor->flags & FF_EXISTS) && (floor->flags & FF_RENDERSIDES) && !(floor->flags & FF_THISINSIDE);
}

} // namespace

void HWWall::DoMidTexture(HWWallDispatcher* di, seg_t* seg, bool drawFogBoundary, sector_t* front, sector_t* back,
	sector_t* realFront, sector_t* realBack, float fch1, float fch2, float ffh1, float ffh2, float bch1, float bch2,
	float bfh1, float bfh2, float zalign, float skew)
{
	const HWSeg savedSeg = glseg;
	side_t* side = seg->sidedef;
	line_t* line = seg->linedef;
	const bool wrap = (line->flags & ML_WRAP_MIDTEX) || (side->Flags & SideWrapMidTex);
	const auto finish = [&]() {
		alpha = 1.f;
		glseg = savedSeg;
		flags &= ~(HWF_CLAMPX | HWF_CLAMPY | HWF_NOSPLITUPPER | HWF_NOSPLITLOWER);
		renderStyle = STYLE_Normal;
	};

	FTexCoordInfo tci;
	float textureTop = 0;
	float textureBottom = 0;
	if (texture != nullptr)
	{
		PlaceMidTexture(di, side, line, realFront, realBack, zalign, tci, textureTop, textureBottom);
	}

	float topLeft, topRight, bottomLeft, bottomRight;
	const bool ownHeights = realFront->heightsec != nullptr && !(realFront->MoreFlags & SECMF_IGNOREHEIGHTSEC);
	if (realFront != realBack || drawFogBoundary || wrap || ownHeights)
	{
		if (!side->GetTexture(side_t::top).isValid())
		{
			if (front->GetTexture(sector_t::ceiling) == skyflatnum && back->GetTexture(sector_t::ceiling) == skyflatnum
				&& !wrap)
			{
				topLeft = topRight = textureTop;
			}
			else
			{
				topLeft = std::max(bch1, fch1);
				topRight = std::max(bch2, fch2);
			}
		}
		else if ((bch1 <= fch1 && bch2 <= fch2)
			|| (seg->frontsector->GetTexture(sector_t::ceiling) == skyflatnum && seg->backsector != nullptr
				&& seg->backsector->GetTexture(sector_t::ceiling) != skyflatnum))
		{
			topLeft = std::min(bch1, fch1);
			topRight = std::min(bch2, fch2);
		}
		else
		{
			topLeft = bch1;
			topRight = bch2;
		}

		if (!side->GetTexture(side_t::bottom).isValid())
		{
			bottomLeft = std::min(bfh1, ffh1);
			bottomRight = std::min(bfh2, ffh2);
		}
		else
		{
			bottomLeft = bfh1;
			bottomRight = bfh2;
		}

		if (!drawFogBoundary && !wrap && skew == 0)
		{
			if (textureTop < topLeft && textureTop < topRight) topLeft = topRight = textureTop;
			if (textureBottom > bottomLeft && textureBottom > bottomRight) bottomLeft = bottomRight = textureBottom;
		}
	}
	else
	{
		// One sector on both sides: the texture hangs where it is placed,
		// whatever the planes do.
		topLeft = textureTop;
		topRight = textureTop + skew;
		bottomLeft = textureBottom;
		bottomRight = textureBottom + skew;
	}

	if (topLeft <= bottomLeft && topRight <= bottomRight)
	{
		finish();
		return;
	}

	float xOffset = 0;
	if (texture != nullptr)
	{
		const float width = tci.TextureAdjustWidth();
		xOffset = float(side->textures[side_t::mid].xOffset);
		if (width != 0)
		{
			if (xOffset >= 0)
			{
				const float repeats = xOffset / width;
				xOffset = (repeats - std::nearbyint(repeats)) * width;
			}
			else
			{
				const float repeats = -xOffset / width;
				xOffset = width - (repeats - std::nearbyint(repeats)) * width;
			}
		}
		const float offset = tci.TextureOffset(xOffset);
		const int right = int(offset) + side->TexelLength;
		if ((offset == 0 && right <= tci.UnitsWide) || (offset >= 0 && right == tci.UnitsWide))
			flags |= HWF_CLAMPX;
		else
			flags &= ~HWF_CLAMPX;
		if (!wrap) flags |= HWF_CLAMPY;
	}

	FLevelLocals* level = di->Level;
	if (unsigned(line->portalindex) < level->linePortals.Size() && (level->linePortals[unsigned(line->portalindex)].mFlags & 1))
	{
		flags |= HWF_SKYHACK;
	}

	SetWallCoordinates(seg, &tci, textureTop, topLeft, topRight, bottomLeft, bottomRight, xOffset, skew);

	if (drawFogBoundary)
	{
		flags |= HWF_NOSPLITUPPER | HWF_NOSPLITLOWER;
		type = WallFogBoundary;
		FGameTexture* saved = texture;
		texture = nullptr;
		PutWall(di, true);
		if (saved == nullptr)
		{
			// Only the sheet; the later tiers start from the whole line again.
			finish();
			return;
		}
		texture = saved;
		type = WallMiddleNoFog;
	}
	else
	{
		type = WallMiddle;
	}

	if (line->alpha != 0)
	{
		PutMidTexturePieces(di, seg, front, drawFogBoundary, skew);
	}
	finish();
}


void HWWall::PlaceMidTexture(HWWallDispatcher* di, side_t* side, line_t* line, sector_t* realFront, sector_t* realBack,
	float zalign, FTexCoordInfo& tci, float& textureTop, float& textureBottom)
{
	tci.GetFromTexture(texture, float(side->textures[side_t::mid].xScale), float(side->textures[side_t::mid].yScale),
		(di->Level->flags3 & LevelForceWorldPanning) != 0);
	// A mirrored texture is placed as an upright one, and never sliced.
	const bool mirrored = tci.UnitsHigh < 0;
	if (mirrored)
	{
		tci.UnitsHigh = -tci.UnitsHigh;
		tci.Scale[1] = -tci.Scale[1];
		flags |= HWF_NOSLICE;
	}
	const float rowOffset = tci.RowOffset(float(side->textures[side_t::mid].yOffset));
	if (line->flags & ML_DONTPEGBOTTOM)
	{
		textureBottom = std::max(float(realFront->GetPlaneTexZ(sector_t::floor)),
							float(realBack->GetPlaneTexZ(sector_t::floor)) + zalign)
			+ rowOffset;
		textureTop = textureBottom + float(tci.UnitsHigh);
	}
	else
	{
		textureTop = std::min(float(realBack->GetPlaneTexZ(sector_t::ceiling)) + zalign,
						 float(realFront->GetPlaneTexZ(sector_t::ceiling)))
			+ rowOffset;
		textureBottom = textureTop - float(tci.UnitsHigh);
	}
	if (mirrored)
	{
		tci.UnitsHigh = -tci.UnitsHigh;
		tci.Scale[1] = -tci.Scale[1];
	}
}

void HWWall::PutMidTexturePieces(HWWallDispatcher* di, seg_t* seg, sector_t* front, bool drawFogBoundary, float skew)
{
	line_t* line = seg->linedef;
	bool translucent;
	if (line->flags & ML_ADDTRANS)
	{
		renderStyle = STYLE_Add;
		alpha = float(line->alpha);
		translucent = true;
	}
	else
	{
		renderStyle = STYLE_Translucent;
		alpha = float(line->alpha);
		translucent = alpha < 1 || TextureIsTranslucent(texture);
	}

	const auto submit = [&](HWWall& piece) {
		if (front->e != nullptr && front->e->lightList.Size() > 0 && !di->isFullbrightScene())
			piece.SplitWall(di, front, translucent);
		else
			piece.PutWall(di, translucent);
	};

	FloatRect* areas = nullptr;
	const int areaCount = texture != nullptr ? texture->GetAreas(&areas) : 0;
	if (seg->frontsector == seg->backsector) flags |= HWF_NOSPLIT;
	if (areaCount > 0 && areas != nullptr && !drawFogBoundary && !(line->flags & ML_WRAP_MIDTEX)
		&& !(flags & HWF_NOSLICE) && skew == 0)
	{
		// Only the opaque bands of a masked texture are drawn, each as a
		// piece of its own.
		const float factor =
			(zBottom[0] - zTop[0]) / (texCoords[LowerLeft].v - texCoords[UpperLeft].v);
		const float topLimit = std::max(texCoords[UpperLeft].v, texCoords[UpperRight].v);
		const float bottomLimit = std::min(texCoords[LowerLeft].v, texCoords[LowerRight].v);
		bool drawn = false;
		for (int i = 0; i < areaCount; i++)
		{
			const float bandTop = areas[i].top;
			const float bandBottom = areas[i].top + areas[i].height;
			if (bandTop >= bottomLimit) break;
			if (bandBottom <= topLimit) continue;
			HWWall piece = *this;
			if (bandTop > topLimit)
			{
				piece.zTop[0] = piece.zTop[1] = zTop[0] + (bandTop - texCoords[UpperLeft].v) * factor;
				piece.texCoords[UpperLeft].v = piece.texCoords[UpperRight].v = bandTop;
			}
			if (bandBottom <= bottomLimit)
			{
				piece.zBottom[0] = piece.zBottom[1] = zTop[0] + (bandBottom - texCoords[UpperLeft].v) * factor;
				piece.texCoords[LowerLeft].v = piece.texCoords[LowerRight].v = bandBottom;
			}
			submit(piece);
			drawn = true;
		}
		if (drawn) wallTSplitCount++;
	}
	else
	{
		submit(*this);
	}
}

void HWWall::BuildFFBlock(HWWallDispatcher* di, seg_t* seg, F3DFloor* rover, int roverIndex, float topLeft,
	float topRight, float bottomLeft, float bottomRight)
{
	const int16_t savedLight = lightLevel;
	const FColormap savedColormap = colormap;
	const auto restore = [&]() {
		alpha = 1.f;
		lightLevel = savedLight;
		colormap = savedColormap;
		flags &= ~HWF_CLAMPY;
		renderStyle = STYLE_Normal;
	};
	line_t* line = seg->linedef;
	side_t* otherSide = line->sidedef[seg->sidedef == line->sidedef[0] ? 1 : 0];
	lightmapSurface = otherSide != nullptr && otherSide->lightmap != nullptr ? &otherSide->lightmap[4 + roverIndex] : nullptr;

	if (rover->flags & FF_FOG)
	{
		if (di->isFullbrightScene())
		{
			restore();
			return;
		}
		lightlist_t* light = P_GetPlaneLight(rover->target, rover->top.plane, true);
		colormap = FColormap();
		if (light != nullptr)
		{
			colormap.LightColor = light->colormap.FadeColor;
			if (light->lightLevelRef != nullptr) lightLevel = int16_t(std::clamp<int>(*light->lightLevelRef, 0, 255));
		}
		texture = nullptr;
		type = Wall3DBlock;
		lightmapIndex = -1;
		for (texcoord& corner : lightmapCoords) corner = {0, 0};
	}
	else
	{
		side_t* masterSide = rover->master != nullptr ? rover->master->sidedef[0] : nullptr;
		const bool middleTextured = !(rover->flags & (FF_UPPERTEXTURE | FF_LOWERTEXTURE));
		side_t* textureSide;
		int tier;
		if (rover->flags & FF_UPPERTEXTURE)
		{
			textureSide = seg->sidedef;
			tier = side_t::top;
		}
		else if (rover->flags & FF_LOWERTEXTURE)
		{
			textureSide = seg->sidedef;
			tier = side_t::bottom;
		}
		else
		{
			textureSide = masterSide;
			tier = side_t::mid;
		}
		texture = textureSide != nullptr ? ValidWallTexture(textureSide->GetTexture(tier), true) : nullptr;
		if (texture == nullptr)
		{
			restore();
			return;
		}
		FTexCoordInfo tci;
		tci.GetFromTexture(texture, float(textureSide->textures[tier].xScale), float(textureSide->textures[tier].yScale),
			(di->Level->flags3 & LevelForceWorldPanning) != 0);
		const float width = tci.UnitsWide != 0 ? float(tci.UnitsWide) : 1.f;
		const float height = tci.UnitsHigh != 0 ? float(tci.UnitsHigh) : 1.f;
		const float baseOffset = middleTextured ? tci.TextureOffset(float(masterSide->textures[side_t::mid].xOffset)) : 0;
		const float ul = (baseOffset + tci.TextureOffset(float(seg->sidedef->textures[side_t::mid].xOffset))) / width;
		const float length = float(seg->sidedef->TexelLength) / width;
		texCoords[UpperLeft].u = texCoords[LowerLeft].u = ul + length * glseg.fracLeft;
		texCoords[UpperRight].u = texCoords[LowerRight].u = ul + length * glseg.fracRight;

		const float reference = (middleTextured ? tci.RowOffset(float(masterSide->textures[side_t::mid].yOffset)) : 0)
			+ tci.RowOffset(float(seg->sidedef->textures[side_t::mid].yOffset))
			+ float(rover->top.model->GetPlaneTexZ(rover->top.isCeiling));
		texCoords[UpperLeft].v = (reference - topLeft) / height;
		texCoords[UpperRight].v = (reference - topRight) / height;
		texCoords[LowerLeft].v = (reference - bottomLeft) / height;
		texCoords[LowerRight].v = (reference - bottomRight) / height;
		type = Wall3DBlock;
		CheckTexturePosition(&tci);

		if (lightmapSurface != nullptr && lightmapSurface->Type != ST_NONE && lightmapSurface->TexCoords != nullptr)
		{
			const float* source = lightmapSurface->TexCoords;
			const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
			lightmapCoords[UpperLeft] = {lerp(source[2], source[4], glseg.fracLeft), source[3]};
			lightmapCoords[LowerLeft] = {lerp(source[0], source[6], glseg.fracLeft), source[1]};
			lightmapCoords[UpperRight] = {lerp(source[2], source[4], glseg.fracRight), source[5]};
			lightmapCoords[LowerRight] = {lerp(source[0], source[6], glseg.fracRight), source[7]};
			lightmapIndex = float(lightmapSurface->LightmapNum);
		}
		else
		{
			for (texcoord& corner : lightmapCoords) corner = {0, 0};
			lightmapIndex = -1;
		}
	}

	zTop[0] = topLeft;
	zTop[1] = topRight;
	zBottom[0] = bottomLeft;
	zBottom[1] = bottomRight;

	bool translucent;
	if (rover->flags & (FF_TRANSLUCENT | FF_FOG | FF_ADDITIVETRANS))
	{
		alpha = float(rover->alpha) * 0.003921569f;
		renderStyle = (rover->flags & FF_ADDITIVETRANS) ? STYLE_Add : STYLE_Translucent;
		translucent = true;
		type = texture != nullptr ? WallMiddle : WallColor;
	}
	else
	{
		alpha = 1.f;
		renderStyle = STYLE_Normal;
		translucent = false;
	}

	sector_t* sector = sub != nullptr ? sub->sector : seg->frontsector;
	if (sector->e == nullptr || sector->e->lightList.Size() == 0 || di->isFullbrightScene())
		PutWall(di, translucent);
	else
		SplitWall(di, sector, translucent);
	restore();
}

void HWWall::InverseFloors(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, float topLeft, float topRight,
	float bottomLeft, float bottomRight)
{
	if (frontsector->e == nullptr) return;
	TArray<F3DFloor*>& floors = frontsector->e->extraFloors;
	for (unsigned i = 0; i < floors.Size(); i++)
	{
		F3DFloor* rover = floors[i];
		if (!Usable3DSide(rover) || !(rover->flags & (FF_ALLSIDES | FF_INVERTSIDES))) continue;
		const PlaneEnds floorTop = EndsOf(rover->top.plane, glseg);
		const PlaneEnds floorBottom = EndsOf(rover->bottom.plane, glseg);
		if (floorBottom.left > topLeft && floorBottom.right > topRight) continue;

		const PlaneEnds blockTop = floorTop.left > topLeft && floorTop.right > topRight ? PlaneEnds{topLeft, topRight} : floorTop;
		const PlaneEnds blockBottom = floorBottom.left < bottomLeft && floorBottom.right < bottomRight
			? PlaneEnds{bottomLeft, bottomRight}
			: floorBottom;
		// A block whose ends would come out upside down is left out; the
		// next floor starts from the same top.
		if (blockTop.left < blockBottom.left || blockTop.right < blockBottom.right) continue;
		BuildFFBlock(di, seg, rover, int(i), blockTop.left, blockTop.right, blockBottom.left, blockBottom.right);
		if (blockBottom.left <= bottomLeft && blockBottom.right <= bottomRight) return;
		topLeft = blockBottom.left;
		topRight = blockBottom.right;
	}
}

void HWWall::ClipFFloors(HWWallDispatcher* di, seg_t* seg, F3DFloor* ffloor, int ffloorIndex, sector_t* frontsector,
	float topLeft, float topRight, float bottomLeft, float bottomRight)
{
	const uint32_t kind = ffloor->flags & (FF_SWIMMABLE | FF_TRANSLUCENT);
	if (frontsector->e != nullptr)
	{
		for (F3DFloor* rover : frontsector->e->extraFloors)
		{
			if (!Usable3DSide(rover) || (rover->flags & (FF_SWIMMABLE | FF_TRANSLUCENT)) != kind) continue;
			const PlaneEnds floorTop = EndsOf(rover->top.plane, glseg);
			const PlaneEnds floorBottom = EndsOf(rover->bottom.plane, glseg);
			if (floorTop.left < bottomLeft && floorTop.right < bottomRight) break;
			if (topLeft < floorBottom.left && topRight < floorBottom.right) continue;

			bool below = false;
			if (topLeft <= floorTop.left && topRight <= floorTop.right)
			{
				below = true;
			}
			else if (topLeft >= floorTop.left && topRight >= floorTop.right)
			{
				BuildFFBlock(di, seg, ffloor, ffloorIndex, topLeft, topRight, floorTop.left, floorTop.right);
				below = true;
			}
			if (!below) continue;
			// The rest of the block lies in the front floor's like inside,
			// which that floor's own sides show.
			if (floorBottom.left <= bottomLeft && floorBottom.right <= bottomRight) return;
			if (floorBottom.left > bottomLeft && floorBottom.right > bottomRight)
			{
				topLeft = floorBottom.left;
				topRight = floorBottom.right;
			}
		}
	}
	BuildFFBlock(di, seg, ffloor, ffloorIndex, topLeft, topRight, bottomLeft, bottomRight);
}

void HWWall::DoFFloorBlocks(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, sector_t* backsector,
	float fch1, float fch2, float ffh1, float ffh2, float bch1, float bch2, float bfh1, float bfh2)
{
	float topLeft, topRight, bottomLeft, bottomRight;
	if (fch1 < bch1 && fch2 < bch2)
	{
		topLeft = fch1;
		topRight = fch2;
	}
	else
	{
		topLeft = bch1;
		topRight = bch2;
	}
	if (ffh1 > bfh1 && ffh2 > bfh2)
	{
		bottomLeft = ffh1;
		bottomRight = ffh2;
	}
	else
	{
		bottomLeft = bfh1;
		bottomRight = bfh2;
	}

	bool rendered = false;
	if (backsector->e != nullptr)
	{
		TArray<F3DFloor*>& floors = backsector->e->extraFloors;
		for (unsigned i = 0; i < floors.Size(); i++)
		{
			F3DFloor* rover = floors[i];
			if (!Usable3DSide(rover) || (rover->flags & FF_INVERTSIDES)) continue;
			const PlaneEnds floorBottom = EndsOf(rover->bottom.plane, glseg);
			if (floorBottom.left > topLeft && floorBottom.right > topRight && !rendered) continue;
			const PlaneEnds floorTop = EndsOf(rover->top.plane, glseg);
			const PlaneEnds blockTop =
				floorTop.left > topLeft && floorTop.right > topRight ? PlaneEnds{topLeft, topRight} : floorTop;
			if (topLeft > blockTop.left && topRight > blockTop.right)
			{
				InverseFloors(di, seg, frontsector, topLeft, topRight, blockTop.left, blockTop.right);
			}
			if (rover->flags & (FF_SWIMMABLE | FF_TRANSLUCENT))
				ClipFFloors(di, seg, rover, int(i), frontsector, blockTop.left, blockTop.right, floorBottom.left, floorBottom.right);
			else
				BuildFFBlock(di, seg, rover, int(i), blockTop.left, blockTop.right, floorBottom.left, floorBottom.right);
			rendered = true;
			if (bottomLeft >= floorBottom.left && bottomRight >= floorBottom.right) return;
			topLeft = floorBottom.left;
			topRight = floorBottom.right;
		}
	}
	if (frontsector->e != nullptr && frontsector->e->extraFloors.Size() > 0 && (topLeft > bottomLeft || topRight > bottomRight))
	{
		InverseFloors(di, seg, frontsector, topLeft, topRight, bottomLeft, bottomRight);
	}
}
