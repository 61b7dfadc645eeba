// A wall in a draw list turned into render-state settings and one triangle
// fan per light band: textured, translucent, fog sheets and the mirror's
// environment layer, with the side's special colours, the glow of bright
// flats and the banded light of 3D floors.
#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/map_bits.h"
#include "render/scene/light_level.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/wall.h"
#include "simulation/movement/extra_floors.h"
#include "utility/render_style.h"
#include "world/viewpoint.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_settings.h"

namespace
{

// Side flags: the tier is drawn dithered this frame (it hides the player).
constexpr uint16_t SideDitherUpper = 0x2000;
constexpr uint16_t SideDitherMiddle = 0x4000;
constexpr uint16_t SideDitherLower = 0x8000;
// The side's special colours, gradients and additive colours are in force.
constexpr uint16_t SideExtendedColors = 0x100;
// Flags of a side tier's colours.
constexpr int TierNoGradient = 0x1;
constexpr int TierFlipGradient = 0x2;
constexpr int TierClampGradient = 0x4;
constexpr int TierOwnColors = 0x8;
constexpr int TierOwnAddColor = 0x10;

FVector4 PlaneVector(const secplane_t& plane)
{
	return {float(plane.normal.X), float(plane.normal.Y), float(plane.negiC), float(plane.D)};
}

int TierOf(int type)
{
	return type == WallUpper ? side_t::top : type == WallLower ? side_t::bottom : side_t::mid;
}

bool FullbrightView(HWWallDispatcher* di)
{
	return di != nullptr && di->isFullbrightScene();
}

int RelativeLight(int relLight)
{
	return relLight + MainViewpoint.ExtraLight * gl_weaponlight;
}

} // namespace

void SetGlowPlanes(FRenderState& state, const secplane_t& top, const secplane_t& bottom)
{
	state.SetGlowPlanes(PlaneVector(top), PlaneVector(bottom));
}

void SetGradientPlanes(FRenderState& state, const secplane_t& top, const secplane_t& bottom)
{
	state.SetGradientPlanes(PlaneVector(top), PlaneVector(bottom));
}

void SetSplitPlanes(FRenderState& state, const secplane_t& top, const secplane_t& bottom)
{
	state.SetSplitPlanes(PlaneVector(top), PlaneVector(bottom));
}

void HWWall::DrawWall(HWWallDispatcher* di, FRenderState& state, bool translucent)
{
	if (BuffersArePersistent())
	{
		if (di->Level != nullptr && di->Level->lights != nullptr && !FullbrightView(di) && texture != nullptr && di->di != nullptr)
		{
			SetupLights(di->di, lightdata);
		}
		MakeVertices((flags & HWF_TRANSLUCENT) != 0);
	}
	const float length = glseg.length();
	if (length > 0) state.SetNormal((glseg.y2 - glseg.y1) / length, 0, (glseg.x1 - glseg.x2) / length);

	if (!translucent)
	{
		RenderTexturedWall(di, state, 1);
		return;
	}
	switch (type)
	{
	case WallFogBoundary:
		RenderFogBoundary(di, state);
		break;
	case WallMirrorSurface:
		RenderMirrorSurface(di, state);
		break;
	default:
		RenderTranslucentWall(di, state);
		break;
	}
}

void HWWall::RenderWall(FRenderState& state, int)
{
	side_t* side = seg != nullptr ? seg->sidedef : nullptr;
	const uint16_t ditherBit = type == WallUpper ? SideDitherUpper : type == WallLower ? SideDitherLower : SideDitherMiddle;
	const bool dither = side != nullptr && (side->Flags & ditherBit);
	if (dither) state.SetEffect(EFF_DITHERTRANS);
	state.SetLightIndex(dynLightIndex);
	state.Draw(DT_TriangleFan, int(vertexIndex), int(vertexCount));
	wallVertexCount += int(vertexCount);
	if (!dither) return;
	state.SetEffect(EFF_NONE);
	if (type == WallUpper || type == WallLower)
	{
		// The upper and lower tiers are dithered for one draw only.
		side->Flags &= uint16_t(~ditherBit);
	}
	else if (side->dithertranscount-- <= 0)
	{
		side->Flags &= uint16_t(~SideDitherMiddle);
	}
}

void HWWall::RenderTexturedWall(HWWallDispatcher* di, FRenderState& state, int rflags)
{
	FLevelLocals* level = di->Level;
	const ELightMode lightMode = di->lightmode;
	const bool fullbright = FullbrightView(di);
	const int savedTextureMode = state.mTextureMode;
	const int rel = RelativeLight(relLight);

	if (flags & HWF_GLOW)
	{
		state.EnableGlow(true);
		state.SetGlowParams(topGlowColor, bottomGlowColor);
		SetGlowPlanes(state, frontsector->ceilingplane, frontsector->floorplane);
	}
	if (texture != nullptr)
	{
		state.SetMaterial(texture, 1, 0, flags & (HWF_CLAMPX | HWF_CLAMPY), 0, -1);
		if ((flags & HWF_CLAMPY) && (type == WallMiddle || type == WallMiddleNoFog) && texture->GetWarpKind() == 0)
		{
			state.SetTextureClamp(true);
		}
	}
	if (type == WallMiddleNoFog) SetFog(state, level, lightMode, 255, 0, fullbright, nullptr, false);

	side_t* side = seg != nullptr ? seg->sidedef : nullptr;
	if (type != WallColor && side != nullptr && (side->Flags & SideExtendedColors))
	{
		const side_t::part& part = side->textures[TierOf(type)];
		const int tierFlags = part.flags;
		const bool noGradient = (tierFlags & TierNoGradient) != 0;
		const bool flipGradient = (tierFlags & TierFlipGradient) != 0;
		const int topSlot = flipGradient ? 1 : 0;
		const int bottomSlot = noGradient == flipGradient ? 1 : 0;
		const uint32_t top = (tierFlags & TierOwnColors) ? part.SpecialColors[topSlot] : frontsector->SpecialColors[2 + topSlot];
		const uint32_t bottom =
			(tierFlags & TierOwnColors) ? part.SpecialColors[bottomSlot] : frontsector->SpecialColors[2 + bottomSlot];
		state.SetObjectColor(PalEntry(top));
		state.SetObjectColor2(PalEntry(top != bottom ? bottom : 0));
		state.SetAddColor(PalEntry((tierFlags & TierOwnAddColor) ? part.AdditiveColor : frontsector->AdditiveColors[2]));
		state.SetTextureColors(&part.TextureFx);
		if (top != bottom)
		{
			state.EnableGradient(true);
			if ((tierFlags & TierClampGradient) && backsector != nullptr)
			{
				if (type == WallUpper)
					SetGradientPlanes(state, frontsector->ceilingplane, backsector->ceilingplane);
				else if (type == WallLower)
					SetGradientPlanes(state, backsector->floorplane, frontsector->floorplane);
				else
					SetGradientPlanes(state, backsector->ceilingplane, backsector->floorplane);
			}
			else
			{
				SetGradientPlanes(state, frontsector->ceilingplane, frontsector->floorplane);
			}
		}
	}

	const bool additive = renderStyle == STYLE_Add;
	if (lightList == nullptr)
	{
		if (type != WallMiddleNoFog) SetFog(state, level, lightMode, lightLevel, rel, fullbright, &colormap, additive);
		SetColor(state, level, lightMode, lightLevel, rel, fullbright, colormap, std::fabs(alpha));
		RenderWall(state, rflags);
	}
	else
	{
		// One draw per light band that reaches the wall, from the top band
		// down; the split planes keep each draw inside its band.
		state.EnableSplit(true);
		TArray<lightlist_t>& bands = *lightList;
		for (unsigned i = 0; i < bands.Size(); i++)
		{
			lightlist_t& band = bands[i];
			const secplane_t& lowPlane = i == bands.Size() - 1 ? frontsector->floorplane : bands[i + 1].plane;
			const float low1 = float(lowPlane.ZatPoint(glseg.x1, glseg.y1));
			const float low2 = float(lowPlane.ZatPoint(glseg.x2, glseg.y2));
			if (low1 < zTop[0] || low2 < zTop[1])
			{
				int bandLight = lightLevel;
				if (band.shadowCaster != nullptr && band.lightLevelRef != nullptr)
				{
					bandLight = std::clamp<int>(*band.lightLevelRef, 0, 255);
				}
				FColormap bandColormap;
				bandColormap.FadeColor = colormap.FadeColor;
				bandColormap.FogDensity = colormap.FogDensity;
				bandColormap.LightColor = band.colormap.LightColor;
				bandColormap.Desaturation = band.colormap.Desaturation;
				bandColormap.BlendFactor = band.colormap.BlendFactor;
				if (band.shadowCaster != nullptr && (band.shadowCaster->flags & FF_NOSHADE_BLEND) && band.colormap.FadeColor != 0)
				{
					bandColormap.FadeColor = band.colormap.FadeColor;
					bandColormap.FogDensity = band.colormap.FogDensity;
				}
				SetColor(state, level, lightMode, bandLight, rel, false, bandColormap, std::fabs(alpha));
				if (type != WallMiddleNoFog) SetFog(state, level, lightMode, bandLight, rel, false, &bandColormap, additive);
				SetSplitPlanes(state, band.plane, lowPlane);
				RenderWall(state, rflags);
			}
			if (low1 <= zBottom[0] && low2 <= zBottom[1]) break;
		}
		state.EnableSplit(false);
	}

	state.SetObjectColor(PalEntry(0xFFFFFFFF));
	state.SetObjectColor2(PalEntry(0));
	state.SetAddColor(PalEntry(0));
	state.SetTextureMode(savedTextureMode);
	state.SetTextureClamp(false);
	if (flags & HWF_GLOW)
	{
		const float none[4] = {0, 0, 0, 0};
		state.SetGlowParams(none, none);
	}
	state.EnableGlow(false);
	state.EnableGradient(false);
	state.SetTextureColors(nullptr);
}

void HWWall::RenderTranslucentWall(HWWallDispatcher* di, FRenderState& state)
{
	state.SetRenderStyle(LegacyRenderStyles[renderStyle >= 0 && renderStyle < STYLE_Count ? renderStyle : 0]);
	if (texture != nullptr)
	{
		state.SetAlphaTest(Alpha_GEqual, TextureIsTranslucent(texture) ? 0.f : float(gl_mask_threshold));
		RenderTexturedWall(di, state, 1);
	}
	else
	{
		state.SetAlphaTest(Alpha_GEqual, 0);
		SetColor(state, di->Level, di->lightmode, lightLevel, 0, false, colormap, std::fabs(alpha));
		SetFog(state, di->Level, di->lightmode, lightLevel, 0, false, &colormap, renderStyle == STYLE_Add);
		state.EnableTexture(false);
		RenderWall(state, 0);
		state.EnableTexture(true);
	}
	state.SetRenderStyle(STYLE_Translucent);
}

void HWWall::RenderFogBoundary(HWWallDispatcher* di, FRenderState& state)
{
	if (gl_fogmode == 0 || FullbrightView(di)) return;
	state.EnableDrawBuffers(1);
	SetFog(state, di->Level, di->lightmode, lightLevel, RelativeLight(relLight), false, &colormap, false);
	state.SetEffect(EFF_FOGBOUNDARY);
	state.SetAlphaTest(Alpha_GEqual, 0);
	state.SetDepthBias(-1, -128);
	RenderWall(state, 0);
	state.ClearDepthBias();
	state.SetEffect(EFF_NONE);
	state.EnableDrawBuffers(state.mPassType == GBUFFER_PASS ? 3 : 1);
}

void HWWall::RenderMirrorSurface(HWWallDispatcher* di, FRenderState& state)
{
	if (!TexMan.MirrorSurfaceTexture.isValid()) return;
	FGameTexture* mirror = TexMan.GetGameTexture(TexMan.MirrorSurfaceTexture);
	if (mirror == nullptr) return;
	const bool fullbright = FullbrightView(di);
	state.SetDepthFunc(1);
	state.EnableTextureMatrix(true);
	state.SetEffect(EFF_SPHEREMAP);
	SetColor(state, di->Level, di->lightmode, lightLevel, 0, fullbright, colormap, 0.1f);
	SetFog(state, di->Level, di->lightmode, lightLevel, 0, fullbright, &colormap, true);
	state.SetRenderStyle(STYLE_Add);
	state.SetAlphaTest(Alpha_Greater, 0);
	state.SetMaterial(mirror, 0, 0, 0, 0, -1);
	flags &= ~HWF_GLOW;
	RenderWall(state, 0);
	state.EnableTextureMatrix(false);
	state.SetEffect(EFF_NONE);
	state.SetAlphaTest(Alpha_GEqual, gl_mask_sprite_threshold);
	state.SetDepthFunc(0);
	if (di->di != nullptr && seg != nullptr && seg->sidedef != nullptr && seg->sidedef->AttachedDecals != nullptr)
	{
		// The translucent pass that draws mirrors comes after the decal
		// pass, so the mirror's decals are drawn here.
		DrawDecalsForMirror(di->di, state, di->di->decals[1]);
	}
	state.SetRenderStyle(STYLE_Translucent);
}

void HWWall::SetupLights(HWDrawInfo* di, FDynLightData& data)
{
	data.Clear();
	dynLightIndex = -1;
	FLevelLocals* level = di != nullptr ? di->level : nullptr;
	if (renderStyle == STYLE_Add && (level == nullptr || !level->lightadditivesurfaces)) return;
	if (type == WallFogBoundary || type == WallMirrorSurface || type == WallColor) return;

	const float length = glseg.length();
	if (length <= 0) return;
	const float nx = (glseg.y2 - glseg.y1) / length;
	const float nz = (glseg.x1 - glseg.x2) / length;
	const float plane[4] = {nx, 0, nz, -glseg.x1 * nx - glseg.y1 * nz};

	FLightNode* node = nullptr;
	if (seg != nullptr && seg->sidedef != nullptr && (seg->sidedef->Flags & SidePolyobject))
	{
		if (sub != nullptr && sub->section != nullptr) node = static_cast<FSection*>(sub->section)->lighthead;
	}
	else if (seg != nullptr && seg->sidedef != nullptr)
	{
		node = static_cast<FLightNode*>(seg->sidedef->lighthead);
	}
	const int group = frontsector != nullptr ? frontsector->PortalGroup : 0;
	for (; node != nullptr; node = node->nextLight)
	{
		if (node->lightsource == nullptr) continue;
		wallLightsProcessed++;
		if (GetLight(data, group, plane, node->lightsource, true)) wallLightsRendered++;
	}
	dynLightIndex = UploadSurfaceLights(data);
}
