// The decals stuck to a wall's side: each is clipped to the wall piece
// being drawn and becomes a quad in the flat vertex buffer, drawn over the
// finished walls with a depth bias.

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/extra_floors.h"
#include "level/level_locals.h"
#include "render/scene/decal.h"
#include "render/scene/draw_2d.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_level.h"
#include "render/scene/light_settings.h"
#include "render/scene/map_bits.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/sprite.h"
#include "render/scene/sprite_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/wall.h"
#include "simulation/movement/decals.h"
#include "textures/textures.h"
#include "utility/render_style.h"

namespace
{

// The clip mode of a decal stuck to a 3D floor's side.
constexpr uint32_t ClipModeMiddle = 2;

// The height of the wall's edge (two ends at 0 and length) at pos along it.
float EdgeAt(const float edge[2], float length, float pos)
{
	return edge[0] + (edge[1] - edge[0]) / length * pos;
}

PalEntry ModulatedDecalColor(PalEntry decalColor, PalEntry sectorColor)
{
	if ((uint32_t(decalColor) & 0xFFFFFF) == 0xFFFFFF) return sectorColor;
	if ((uint32_t(sectorColor) & 0xFFFFFF) == 0xFFFFFF) return decalColor;
	return PalEntry(sectorColor.a, uint8_t(decalColor.r * sectorColor.r / 255),
		uint8_t(decalColor.g * sectorColor.g / 255), uint8_t(decalColor.b * sectorColor.b / 255));
}

float PlaneAt(const secplane_t& plane, float x, float y)
{
	return float(plane.ZatPoint(x, y));
}

} // namespace

void HWWall::ProcessDecals(HWDrawInfo* di)
{
	if (seg == nullptr || seg->sidedef == nullptr) return;
	auto* decal = static_cast<DBaseDecal*>(seg->sidedef->AttachedDecals);
	if (decal == nullptr) return;
	const float dx = glseg.x2 - glseg.x1;
	const float dy = glseg.y2 - glseg.y1;
	const float length = std::sqrt(dx * dx + dy * dy);
	const TVector3<float> normal = length > 0 ? TVector3<float>(dy / length, 0, -dx / length) : TVector3<float>(0, 0, 0);
	for (; decal != nullptr; decal = decal->WallNext.ForceGet())
	{
		if (!(decal->Flags & FlagDestroyed)) ProcessDecal(di, decal, normal);
	}
}

void HWWall::ProcessDecal(HWDrawInfo* di, DBaseDecal* decal, const TVector3<float>& normal)
{
	if (decal->RenderFlags & DECAL_INVISIBLE) return;
	if (seg == nullptr || seg->sidedef == nullptr) return;
	if (type == Wall3DBlock && (texture == nullptr || TextureIsMasked(texture))) return;

	const FTextureID id = decal->PicNum;
	if (!id.isValid() || id.GetIndex() >= TexMan.NumTextures()) return;
	FGameTexture* picture = TexMan.GetGameTexture(id);
	if (picture == nullptr || picture->GetTexture() == nullptr) return;

	side_t* side = seg->sidedef;
	const line_t* line = side->linedef;
	const uint32_t clipMode = (decal->RenderFlags & DECAL_CLIP_MASK) >> 10;
	sector_t* reference = clipMode == ClipModeMiddle && decal->Sector != nullptr ? decal->Sector : seg->frontsector;
	sector_t* back = seg->backsector != nullptr ? seg->backsector : reference;
	if (reference == nullptr || line == nullptr) return;
	float top;
	switch (decal->RenderFlags & DECAL_REL_MASK)
	{
	case DECAL_REL_UPPER:
		if (type != WallUpper) return;
		top = float((line->flags & ML_DONTPEGTOP) ? reference->GetPlaneTexZ(sector_t::ceiling)
												   : back->GetPlaneTexZ(sector_t::ceiling));
		break;
	case DECAL_REL_LOWER:
		if (type != WallLower) return;
		top = float((line->flags & ML_DONTPEGBOTTOM) ? reference->GetPlaneTexZ(sector_t::ceiling)
													  : back->GetPlaneTexZ(sector_t::floor));
		break;
	case DECAL_REL_MID:
		if (type == WallUpper || type == WallLower) return;
		top = float((line->flags & ML_DONTPEGBOTTOM) ? reference->GetPlaneTexZ(sector_t::floor)
													  : reference->GetPlaneTexZ(sector_t::ceiling));
		break;
	default:
		return;
	}
	top += float(decal->Z);

	const bool flipX = (decal->RenderFlags & DECAL_FLIPX) != 0;
	const bool flipY = (decal->RenderFlags & DECAL_FLIPY) != 0;
	const float width = float(decal->ScaleX) * picture->GetDisplayWidth();
	const float height = float(decal->ScaleY) * picture->GetDisplayHeight();
	if (width <= 0 || height <= 0) return;
	const float leftOffset = float(decal->ScaleX) * (picture->GetTexelLeftOffset() / picture->GetScaleX());
	const float topOffset = float(decal->ScaleY) * (picture->GetTexelTopOffset() / picture->GetScaleY());

	const float texelLength = float(side->TexelLength);
	const float lineLength = (glseg.fracRight - glseg.fracLeft) * texelLength;
	if (lineLength <= 0) return;
	const float position = texelLength * float(decal->LeftDistance) -
		(glseg.fracLeft * texelLength + (flipX ? width - leftOffset : leftOffset));
	const float left = std::max(position, 0.f);
	const float right = std::min(position + width, lineLength);
	if (right <= left) return;
	const float vx = (glseg.x2 - glseg.x1) / lineLength;
	const float vy = (glseg.y2 - glseg.y1) / lineLength;

	HWDecalVertex corners[4];
	corners[0].x = corners[1].x = glseg.x1 + vx * left;
	corners[0].y = corners[1].y = glseg.y1 + vy * left;
	corners[2].x = corners[3].x = glseg.x1 + vx * right;
	corners[2].y = corners[3].y = glseg.y1 + vy * right;

	top += flipY ? height - topOffset : topOffset;
	const float bottom = top - height;
	corners[1].z = corners[3].z = top;
	corners[0].z = corners[2].z = bottom;
	const float uLeft = (position < 0 ? -position : 0) / width;
	const float uRight = (position + width > lineLength ? lineLength - position : width) / width;
	corners[0].u = corners[1].u = uLeft;
	corners[2].u = corners[3].u = uRight;
	corners[1].v = corners[3].v = 0;
	corners[0].v = corners[2].v = 1;

	// The wall's top edge, then its bottom edge, at the decal's two ends.
	const float topLeft = EdgeAt(zTop, lineLength, left);
	const float topRight = EdgeAt(zTop, lineLength, right);
	if (topLeft < bottom && topRight < bottom) return;
	if (top > topLeft || top > topRight)
	{
		corners[1].v = (top - topLeft) / height;
		corners[1].z = topLeft;
		corners[3].v = (top - topRight) / height;
		corners[3].z = topRight;
	}
	const float bottomLeft = EdgeAt(zBottom, lineLength, left);
	const float bottomRight = EdgeAt(zBottom, lineLength, right);
	if (bottomLeft > top && bottomRight > top) return;
	if (bottom < bottomLeft || bottom < bottomRight)
	{
		// Linear in height between the upper corner and the uncut bottom.
		auto cut = [&](HWDecalVertex& lower, const HWDecalVertex& upper, float edge) {
			const float span = upper.z - bottom;
			lower.v = span > 0 ? upper.v + (1 - upper.v) * (upper.z - edge) / span : 1;
			lower.z = edge;
		};
		cut(corners[0], corners[1], bottomLeft);
		cut(corners[2], corners[3], bottomRight);
	}
	for (HWDecalVertex& corner : corners)
	{
		if (flipX) corner.u = 1 - corner.u;
		if (flipY) corner.v = 1 - corner.v;
	}

	HWDecal* record = di->AddDecal(type == WallMirrorSurface);
	const bool fullbright = (decal->RenderFlags & DECAL_FULLBRIGHT) != 0;
	record->texture = picture;
	record->lightList = lightList;
	record->decal = decal;
	for (int i = 0; i < 4; i++) record->corners[i] = corners[i];
	record->zCenter = top - height / 2;
	record->lightLevel = fullbright ? 255 : lightLevel;
	record->relLight = fullbright ? 0 : relLight + int(di->view.ExtraLight * gl_weaponlight);
	record->alpha = float(decal->Alpha);
	record->colormap = colormap;
	if (di->level != nullptr && (di->level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
		record->colormap.LightColor = DecolorizedLight(PalEntry(colormap.LightColor));
	record->dynLightIndex = fullbright ? -1 : dynLightIndex;
	record->frontsector = reference;
	record->normal[0] = normal.X;
	record->normal[1] = normal.Y;
	record->normal[2] = normal.Z;
	record->vertexIndex = 0;

	FFlatVertexBuffer* vertices = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
	if (vertices == nullptr) return;
	auto [memory, first] = vertices->AllocVertices(4);
	if (memory == nullptr) return;
	for (int i = 0; i < 4; i++) memory[i].Set(corners[i].x, corners[i].z, corners[i].y, corners[i].u, corners[i].v);
	record->vertexIndex = first;
}

void HWDecal::DrawDecal(HWDrawInfo* di, FRenderState& state)
{
	const FRenderStyle style = decal->RenderStyle;
	const bool fullbrightView = FullbrightScene(di);
	PalEntry color = (style.flags & (STYLEF_ColorIsFixed | STYLEF_RedIsAlpha))
		? PalEntry(0xFF000000u | (decal->AlphaColor & 0xFFFFFF))
		: PalEntry(0xFFFFFFFFu);
	if (!fullbrightView && frontsector != nullptr)
		color = ModulatedDecalColor(color, PalEntry(frontsector->SpecialColors[sector_t::sprites]));
	state.SetObjectColor(color);
	state.SetLightIndex(dynLightIndex);

	if (di->level != nullptr && decal->Side != nullptr)
	{
		const TVector2<double> xy = decal->GetXY(decal->Side);
		if (LightProbe* probe = FindLightProbe(di->level, float(xy.X), float(xy.Y), float(decal->GetRealZ(decal->Side))))
			state.SetDynLight(probe->Red, probe->Green, probe->Blue);
	}

	if (style.flags & STYLEF_RedIsAlpha) state.SetTextureMode(TM_ALPHATEXTURE);
	else if (style.flags & STYLEF_ColorIsFixed) state.SetTextureMode(TM_STENCIL);
	else if (style.flags & STYLEF_InvertSource) state.SetTextureMode(TM_INVERSE);
	state.SetRenderStyle(style);
	state.SetMaterial(texture, UF_Sprite, 0, CLAMP_XY, int(decal->Translation), -1);
	if (style.sourceFactor == STYLEALPHA_One) state.SetAlphaTest(Alpha_GEqual, gl_mask_sprite_threshold);
	else state.SetAlphaTest(Alpha_Greater, 0.f);

	SetColor(state, di->level, di->lightMode, lightLevel, relLight, fullbrightView, colormap, alpha);
	const PalEntry savedFog = state.GetFogColor();
	const bool additive = style.operation == STYLEOP_Add && style.destFactor == STYLEALPHA_One;
	if (additive) state.SetFog(PalEntry(0), -1);
	state.SetNormal(normal[0], normal[1], normal[2]);

	if (lightList == nullptr || lightList->Size() == 0)
	{
		state.Draw(DT_TriangleStrip, int(vertexIndex), 4);
	}
	else
	{
		const unsigned count = lightList->Size();
		for (unsigned k = 0; k < count; k++)
		{
			const lightlist_t& entry = (*lightList)[k];
			const secplane_t& lower = k + 1 < count ? (*lightList)[k + 1].plane : frontsector->floorplane;
			const float lowLeft = PlaneAt(lower, corners[1].x, corners[1].y);
			const float lowRight = PlaneAt(lower, corners[3].x, corners[3].y);
			if (lowLeft < corners[1].z || lowRight < corners[3].z)
			{
				int bandLight = lightLevel;
				if (entry.shadowCaster != nullptr && entry.lightLevelRef != nullptr)
					bandLight = std::clamp(int(*entry.lightLevelRef), 0, 255);
				FColormap bandColormap = colormap;
				bandColormap.LightColor = entry.colormap.LightColor;
				bandColormap.Desaturation = entry.colormap.Desaturation;
				bandColormap.BlendFactor = entry.colormap.BlendFactor;
				// The fade-walls flag of the casting 3D floor.
				if (entry.shadowCaster != nullptr && (entry.shadowCaster->flags & FF_NOSHADE_BLEND) &&
					(entry.colormap.FadeColor & 0xFFFFFF) != 0)
				{
					bandColormap.FadeColor = entry.colormap.FadeColor;
					bandColormap.FogDensity = entry.colormap.FogDensity;
				}
				SetColor(state, di->level, di->lightMode, bandLight, relLight, fullbrightView, bandColormap, alpha);
				if (di->level != nullptr && (di->level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
					bandColormap.LightColor = DecolorizedLight(PalEntry(bandColormap.LightColor));
				SetFog(state, di->level, di->lightMode, bandLight, relLight, fullbrightView, &bandColormap, false);
				SetSplitPlanes(state, entry.plane, lower);
				state.Draw(DT_TriangleStrip, int(vertexIndex), 4);
			}
			if (lowLeft <= corners[0].z && lowRight <= corners[2].z) break;
		}
	}

	decalCount++;
	state.SetTextureMode(TM_NORMAL);
	state.SetObjectColor(PalEntry(0xFFFFFFFFu));
	state.SetFog(savedFog, -1);
	state.SetDynLight(0, 0, 0);
}

void HWDrawInfo::DrawDecals(FRenderState& state, TArray<HWDecal*>& decalList)
{
	LogSceneCall(ESceneCall::Decals, &decalList == &decals[1] ? 1 : 0, nullptr, nullptr);
	side_t* wall = nullptr;
	state.SetDepthMask(false);
	state.SetTextureClamp(true);
	state.SetDepthBias(-1, -128);
	for (HWDecal* decal : decalList)
	{
		if (decal->decal->Side != wall)
		{
			wall = decal->decal->Side;
			if (decal->lightList != nullptr)
			{
				state.EnableSplit(true);
			}
			else
			{
				state.EnableSplit(false);
				SetFog(state, level, lightMode, decal->lightLevel, decal->relLight, FullbrightScene(this),
					&decal->colormap, false);
			}
		}
		decal->DrawDecal(this, state);
	}
	state.EnableSplit(false);
	state.ClearDepthBias();
	state.SetTextureMode(TM_NORMAL);
	state.SetDepthMask(true);
	state.SetTextureClamp(false);
}

void HWWall::DrawDecalsForMirror(HWDrawInfo* di, FRenderState& state, TArray<HWDecal*>& decalList)
{
	state.SetDepthMask(false);
	state.SetDepthBias(-1, -128);
	SetFog(state, di->level, di->lightMode, lightLevel, relLight + int(di->view.ExtraLight * gl_weaponlight),
		FullbrightScene(di), &colormap, false);
	for (HWDecal* decal : decalList)
	{
		if (seg != nullptr && decal->decal->Side == seg->sidedef) decal->DrawDecal(di, state);
	}
	state.ClearDepthBias();
	state.SetTextureMode(TM_NORMAL);
	state.SetDepthMask(true);
}
