// Drawing a finished sprite item: the render state for its style, alpha
// test, fuzz, colours, light and fog, then the quad once per 3D-floor light
// slice, or the model through the model renderer.

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/extra_floors.h"
#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "render/scene/draw_2d.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_level.h"
#include "render/scene/model_renderer.h"
#include "models/models.h"
#include "render/scene/model_drawing.h"
#include "render/scene/sprite.h"
#include "render/scene/sprite_lights.h"
#include "render/scene/surface_queries.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_settings.h"
#include "render/scene/sprite_settings.h"

namespace
{

// A level plane at the height as the split shader takes planes: normal
// x, y, inverse normal z, distance.
FVector4 HorizontalPlane(float height)
{
	return FVector4(0, 0, 1, height);
}

FVector4 SlicePlane(const secplane_t& plane)
{
	return FVector4(float(plane.normal.X), float(plane.normal.Y), float(plane.negiC), float(plane.D));
}

// A colour tinted by the sector's sprite colour; white on either side leaves
// the other.
PalEntry Modulate(PalEntry thing, PalEntry sector)
{
	if ((uint32_t(sector) & 0xffffff) == 0xffffff)
	{
		return thing;
	}
	if ((uint32_t(thing) & 0xffffff) == 0xffffff)
	{
		return sector;
	}
	return PalEntry(sector.a, uint8_t(thing.r * sector.r / 255), uint8_t(thing.g * sector.g / 255),
		uint8_t(thing.b * sector.b / 255));
}

// The texture mode a style asks for; -1 keeps the current one.
int TextureModeForStyle(FRenderStyle style)
{
	if (style.flags & STYLEF_RedIsAlpha) return TM_ALPHATEXTURE;
	if (style.flags & STYLEF_ColorIsFixed) return TM_STENCIL;
	if (style.flags & STYLEF_InvertSource) return TM_INVERSE;
	return -1;
}

void ApplyStyleTextureMode(FRenderState& state, FRenderStyle style)
{
	const int mode = TextureModeForStyle(style);
	if (mode >= 0)
	{
		state.SetTextureMode(mode);
	}
}

} // namespace

// What DrawSprite carries from its set-up into the passes: the style as
// drawn, the 3D-floor slices it is cut into, the colormap and fog level, the
// weapon-light offset and whether the fog is additive or a layer of its own.
struct HWSprite::DrawSetup
{
	FLevelLocals* level;
	bool fullbrightView;
	int rel;
	FRenderStyle style;
	TArray<lightlist_t>* slices;
	FColormap colormap;
	int fogLevel;
	bool additiveFog = false;
	bool fogLayer = false;
};

void HWSprite::DrawSprite(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	DrawSetup setup;
	setup.level = di->level;
	setup.fullbrightView = FullbrightScene(di);
	setup.rel = fullbright ? 0 : int(di->view.ExtraLight * gl_weaponlight);
	setup.style = renderStyle;
	setup.slices = lightList;
	setup.colormap = colormap;
	setup.fogLevel = fogLevel;

	if (translucent)
	{
		SetTranslucentStyle(di, state, setup);
	}
	else if (modelFrame == nullptr)
	{
		ApplyStyleTextureMode(state, setup.style);
		state.SetDepthBias(-1, -128);
	}
	SetLightAndFog(di, state, setup);

	if (texture != nullptr)
	{
		const bool expand = actor == nullptr || (actor->renderflags & SpriteTypeMask) == SpriteTypeFace;
		const int clamp = (texture->GetFlags() & GTex_NoMipmap) ? CLAMP_XY_NOMIP : CLAMP_XY;
		state.SetMaterial(texture, UF_Sprite, expand ? TexBuf_Expand : 0, clamp, translation, shaderOverride);
	}
	else if (modelFrame == nullptr)
	{
		state.EnableTexture(false);
	}

	TArray<lightlist_t>* slices = setup.slices;
	const bool clipped = topClip != NoTopClip || bottomClip != NoBottomClip;
	const FVector4 topBound = HorizontalPlane(topClip);
	const FVector4 bottomBound = HorizontalPlane(bottomClip);
	const unsigned passes = slices != nullptr ? std::max(slices->Size(), 1u) : 1;
	const bool split = slices != nullptr || clipped;
	if (split)
	{
		state.EnableSplit(true);
	}

	for (unsigned pass = 0; pass < passes; pass++)
	{
		if (slices != nullptr && slices->Size() > 0)
		{
			const FVector4 top = pass == 0 ? topBound : SlicePlane((*slices)[pass].plane);
			const FVector4 bottom = pass + 1 < slices->Size() ? SlicePlane((*slices)[pass + 1].plane) : bottomBound;
			SetSliceLight(di, state, setup, (*slices)[pass]);
			state.SetSplitPlanes(top, bottom);
		}
		else if (clipped)
		{
			state.SetSplitPlanes(topBound, bottomBound);
		}
		if (modelFrame == nullptr)
		{
			DrawQuad(di, state, setup);
		}
		else
		{
			DrawModel(di, state);
		}
	}

	if (split)
	{
		state.EnableSplit(false);
	}
	if (translucent)
	{
		state.EnableBrightmap(true);
		state.SetRenderStyle(STYLE_Translucent);
		state.SetTextureMode(TM_NORMAL);
		if (actor != nullptr && (actor->renderflags & SpriteTypeMask) == SpriteTypeFlat)
		{
			state.ClearDepthBias();
		}
	}
	else if (modelFrame == nullptr)
	{
		state.ClearDepthBias();
	}
	state.SetObjectColor(0xffffffff);
	state.SetAddColor(0);
	state.EnableTexture(true);
	state.SetDynLight(0, 0, 0);
}

void HWSprite::SetTranslucentStyle(HWDrawInfo* di, FRenderState& state, DrawSetup& setup)
{
	FRenderStyle& style = setup.style;
	const FColormap& drawColormap = setup.colormap;
	if (style.operation != STYLEOP_Add)
	{
		state.EnableBrightmap(false);
	}
	if (style == LegacyRenderStyles[STYLE_Add] && alpha > 0.9999999f && gl_usecolorblending && !setup.fullbrightView &&
		actor != nullptr && fullbright && texture != nullptr && !TextureIsTranslucent(texture))
	{
		style = LegacyRenderStyles[STYLE_ColorAdd];
	}
	state.SetRenderStyle(style);
	ApplyStyleTextureMode(state, style);
	if (styleClass == StyleNoAlphaTest)
	{
		state.SetAlphaTest(Alpha_GEqual, 0.f);
	}
	else if (TextureIsTranslucent(texture))
	{
		state.SetAlphaTest(Alpha_Greater, 0.f);
	}
	else
	{
		state.SetAlphaTest(Alpha_GEqual, gl_mask_sprite_threshold);
	}
	if (style.operation == STYLEOP_Shadow)
	{
		float fuzzAlpha = 0.44f;
		const PalEntry fade(drawColormap.FadeColor);
		if ((uint32_t(fade) & 0xffffff) != 0)
		{
			const float distance = float(std::hypot(x - di->view.Pos.X, y - di->view.Pos.Y));
			const float density = GetFogDensity(setup.level, di->lightMode, lightLevel, fade, drawColormap.FogDensity,
				drawColormap.BlendFactor);
			fuzzAlpha = 0.022f + 0.44f * std::exp(-distance * density / 62500.f);
		}
		state.SetAlphaTest(Alpha_GEqual, gl_mask_sprite_threshold);
		state.SetColor(0.2f, 0.2f, 0.2f, fuzzAlpha);
		state.SetDesaturation(drawColormap.Desaturation / 255.f);
		setup.additiveFog = true;
		setup.slices = nullptr;
	}
	else if (style.operation == STYLEOP_Add && style.destFactor == STYLEALPHA_One)
	{
		setup.additiveFog = true;
	}
}

void HWSprite::SetLightAndFog(HWDrawInfo* di, FRenderState& state, DrawSetup& setup)
{
	FLevelLocals* level = setup.level;
	FRenderStyle& style = setup.style;
	FColormap& drawColormap = setup.colormap;
	if (style.operation != STYLEOP_Shadow)
	{
		if (level != nullptr && level->lights != nullptr && !setup.fullbrightView && !fullbright && dynLightIndex == -1 &&
			actor != nullptr && gl_light_sprites)
		{
			float light[3] = {0, 0, 0};
			di->GetDynSpriteLight(actor, nullptr, light);
			state.SetDynLight(light[0], light[1], light[2]);
		}
		sector_t* current = actor != nullptr ? actor->Sector : nullptr;
		if (current != nullptr)
		{
			const PalEntry spriteColor(current->SpecialColors[sector_t::sprites]);
			state.SetObjectColor(fullbright ? thingColor : Modulate(thingColor, spriteColor));
			PalEntry add(current->AdditiveColors[sector_t::sprites]);
			add.a = 255;
			state.SetAddColor(add);
		}
		SetColor(state, level, di->lightMode, lightLevel, setup.rel, setup.fullbrightView, drawColormap, alpha);
	}

	if ((drawColormap.FadeColor & 0xffffff) == 0)
	{
		setup.fogLevel = lightLevel;
	}
	if (style.flags & STYLEF_FadeToBlack)
	{
		drawColormap.FadeColor = 0;
		setup.additiveFog = true;
	}

	if (style.operation == STYLEOP_Sub || style.operation == STYLEOP_RevSub)
	{
		if (modelFrame != nullptr)
		{
			style.operation = STYLEOP_Fuzz;
		}
		else if ((drawColormap.FadeColor & 0xffffff) != 0)
		{
			// A subtractive sprite cannot carry coloured fog: the fog goes on
			// as a second layer of its own.
			setup.fogLayer = true;
			state.SetAlphaTest(Alpha_Greater, 0.f);
			state.EnableFog(0);
			state.SetFog(PalEntry(0), 0);
		}
	}
	if (!setup.fogLayer)
	{
		SetFog(state, level, di->lightMode, setup.fogLevel, setup.rel, setup.fullbrightView, &drawColormap,
			setup.additiveFog);
	}
}

void HWSprite::SetSliceLight(HWDrawInfo* di, FRenderState& state, const DrawSetup& setup, const lightlist_t& entry)
{
	FLevelLocals* level = setup.level;
	int sliceLight = lightLevel;
	if (entry.lightSource != nullptr && entry.lightLevelRef != nullptr)
	{
		sliceLight = std::clamp(int(*entry.lightLevelRef), 0, 255);
	}
	if (actor != nullptr && actor->Sector != nullptr)
	{
		const double frac = di->view.TicFrac;
		const TVector3<double> position = actor->Prev + (actor->pos - actor->Prev) * frac;
		sliceLight = uint8_t(actor->Sector->CheckSpriteGlow(sliceLight, DVector3(position.X, position.Y, position.Z)));
	}
	FColormap sliceColormap = setup.colormap;
	sliceColormap.LightColor = entry.colormap.LightColor;
	sliceColormap.Desaturation = entry.colormap.Desaturation;
	sliceColormap.BlendFactor = entry.colormap.BlendFactor;
	// The fade-walls flag of the casting 3D floor.
	if (entry.lightSource != nullptr && (entry.lightSource->flags & FF_NOSHADE_BLEND) &&
		(entry.colormap.FadeColor & 0xffffff) != 0)
	{
		sliceColormap.FadeColor = entry.colormap.FadeColor;
		sliceColormap.FogDensity = entry.colormap.FogDensity;
	}
	if (level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
	{
		sliceColormap.LightColor = DecolorizedLight(PalEntry(sliceColormap.LightColor));
	}
	SetColor(state, level, di->lightMode, sliceLight, setup.rel, setup.fullbrightView, sliceColormap, alpha);
	if (!setup.fogLayer)
	{
		SetFog(state, level, di->lightMode, sliceLight, setup.rel, setup.fullbrightView, &sliceColormap,
			setup.additiveFog);
	}
}

void HWSprite::DrawQuad(HWDrawInfo* di, FRenderState& state, const DrawSetup& setup)
{
	state.SetNormal(0, 0, 0);
	if (BuffersArePersistent())
	{
		CreateVertices(di);
	}
	if (depthBias)
	{
		state.SetDepthBias(-1, -128);
	}
	state.SetLightIndex(-1);
	state.Draw(DT_TriangleStrip, vertexIndex, 4);
	if (setup.fogLayer)
	{
		SetFog(state, setup.level, di->lightMode, setup.fogLevel, setup.rel, false, &setup.colormap, setup.additiveFog);
		state.SetTextureMode(TM_FIXEDCOLORMAP);
		state.SetRenderStyle(STYLE_Translucent);
		state.Draw(DT_TriangleStrip, vertexIndex, 4);
		state.SetTextureMode(TM_NORMAL);
	}
}

void HWSprite::DrawModel(HWDrawInfo* di, FRenderState& state)
{
	FLevelLocals* level = di->level;
	if (actor != nullptr && level != nullptr)
	{
		if (LightProbe* probe = FindLightProbe(level, float(actor->pos.X), float(actor->pos.Y),
				float(actor->pos.Z + actor->Height / 2)))
		{
			state.SetDynLight(probe->Red, probe->Green, probe->Blue);
		}
	}
	FHWModelRenderer renderer(di, state, dynLightIndex);
	RenderModel(&renderer, x, y, z, modelFrame, actor, di->view.TicFrac);
	FFlatVertexBuffer* vertices = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
	if (vertices != nullptr)
	{
		IIndexBuffer* indices = nullptr;
		IVertexBuffer* buffer = vertices->GetBufferObjects(&indices);
		state.SetVertexBuffer(buffer, 0, 0, indices);
	}
}
