// The console player's weapon and overlay layers: prepared once per view at
// the end of the traversal (light, colours, style, the screen quad or the
// model placement) and drawn when the scene ends, as screen quads over the
// picture or as models in it.

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "hud/status_bar_core.h"
#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "render/scene/draw_2d.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/light_level.h"
#include "render/scene/model_renderer.h"
#include "models/models.h"
#include "render/scene/model_drawing.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/sprite.h"
#include "render/scene/sprite_lights.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/view_queries.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/weapon_layers.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/states.h"
#include "world/viewpoint.h"
#include "world/world_state.h"
#include "draw2d/video.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_settings.h"
#include "render/scene/sprite_settings.h"
#include "render/scene/view_settings.h"

namespace
{

// A weapon's script override of one of Weapon's bob virtuals: the slot and
// Weapon's own function, looked up once; a weapon class takes part only when
// its function in the slot differs.
struct FBobLayerHook
{
	const char* name;
	uint32_t slot = 0xFFFFFFFFu;
	// The class registry's shut-down clears it with its other caches, so a
	// restarted registry is looked up again.
	VMFunction* inherited = nullptr;

	void Resolve()
	{
		if (inherited != nullptr)
		{
			return;
		}
		PClass* weapon = PClass::FindClass("Weapon");
		if (weapon == nullptr)
		{
			return;
		}
		slot = GetVirtualIndex(weapon, name);
		if (slot < weapon->Virtuals.Size())
		{
			inherited = weapon->Virtuals[slot];
			PClass::FunctionPtrList.Push(&inherited);
		}
		else
		{
			slot = 0xFFFFFFFFu;
		}
	}

	// The override of the weapon layer's caller, or null.
	VMFunction* For(DPSprite* weaponLayer)
	{
		Resolve();
		if (weaponLayer == nullptr || inherited == nullptr)
		{
			return nullptr;
		}
		AActor* caller = weaponLayer->GetCaller();
		if (caller == nullptr || IsBeingDestroyed(caller))
		{
			return nullptr;
		}
		const PClass* cls = caller->GetClass();
		if (slot >= cls->Virtuals.Size())
		{
			return nullptr;
		}
		VMFunction* function = cls->Virtuals[slot];
		return function != inherited ? function : nullptr;
	}
};

FBobLayerHook modifyBobLayer{"ModifyBobLayer"};
FBobLayerHook modifyBobLayer3D{"ModifyBobLayer3D"};
FBobLayerHook modifyBobPivotLayer3D{"ModifyBobPivotLayer3D"};

// The console player's camera, with a camera on its way out counting as none.
AActor* ConsoleCamera()
{
	AActor* camera = players[consoleplayer].camera;
	return camera != nullptr && !IsBeingDestroyed(camera) ? camera : nullptr;
}

bool PlayerSpritesShown(const HWDrawInfo* di)
{
	AActor* camera = ConsoleCamera();
	if (camera == nullptr || camera->player == nullptr || !r_drawplayersprites)
	{
		return false;
	}
	AActor* viewCamera = di->view.camera;
	if (viewCamera == nullptr || viewCamera->player == nullptr)
	{
		return false;
	}
	if (camera->player->cheats & CF_CHASECAM)
	{
		return false;
	}
	return !(r_deathcamera && viewCamera->health <= 0);
}

// The offset of the layer between the last two tics.
TVector2<float> InterpolatedOffset(const DPSprite* layer, double ticfrac)
{
	if (layer->firstTic)
	{
		return TVector2<float>(float(layer->x), float(layer->y));
	}
	return TVector2<float>(float(layer->oldx + (layer->x - layer->oldx) * ticfrac),
		float(layer->oldy + (layer->y - layer->oldy) * ticfrac));
}

// A layer shown for the first time starts its interpolation where it is.
void SettleFirstTic(DPSprite* layer)
{
	if (!layer->firstTic)
	{
		return;
	}
	layer->firstTic = false;
	layer->oldx = layer->x;
	layer->oldy = layer->y;
	for (int i = 0; i < 4; i++)
	{
		layer->PrevVerts[i][0] = layer->CurVerts[i][0];
		layer->PrevVerts[i][1] = layer->CurVerts[i][1];
	}
	layer->InterpolateTic = false;
}

// The software-style light modes draw the weapon by the dark curve.
class WeaponLightMode
{
public:
	explicit WeaponLightMode(HWDrawInfo* di) : di(di), saved(di->lightMode)
	{
		if (isSoftwareLighting(saved))
		{
			di->lightMode = LightModeDark;
		}
	}
	~WeaponLightMode() { di->lightMode = saved; }
	WeaponLightMode(const WeaponLightMode&) = delete;
	WeaponLightMode& operator=(const WeaponLightMode&) = delete;

private:
	HWDrawInfo* di;
	ELightMode saved;
};

void AppendHUDSprite(TArray<HUDSprite>& list, const HUDSprite& sprite)
{
	list.Push(sprite);
}

} // namespace

WeaponLighting HWDrawInfo::GetWeaponLighting(sector_t* viewsector, const TVector3<double>& pos, int fixedColormap,
	area_t area, const TVector3<double>& playerpos)
{
	WeaponLighting result;
	if (fixedColormap != 0)
	{
		result.lightLevel = 255;
		result.colormap = FColormap();
		result.colormap.LightColor = 0xffffff;
		result.isBelow = false;
	}
	else
	{
		sector_t* fakesec = hw_FakeFlat(viewsector, area, false);
		result.lightLevel = std::clamp(int(fakesec->lightlevel), 0, 255);
		const bool noColoredSprites = level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING);
		// Below every entry of the light list (a view under its sector's
		// floor) the fake-flat copy's colours hold.
		result.colormap = fakesec->Colormap;
		if (noColoredSprites)
		{
			result.colormap.LightColor = 0xffffff;
			result.colormap.Desaturation = 0;
			result.colormap.BlendFactor = 0;
		}
		TArray<lightlist_t>* lightlist = viewsector->e != nullptr ? &viewsector->e->lightList : nullptr;
		if (viewsector->e != nullptr && viewsector->e->extraFloors.Size() > 0 && !noColoredSprites &&
			lightlist->Size() > 0)
		{
			for (unsigned i = 0; i < lightlist->Size(); i++)
			{
				const double lowerBound = i + 1 < lightlist->Size()
					? (*lightlist)[i + 1].plane.ZatPoint(pos.X, pos.Y)
					: viewsector->floorplane.ZatPoint(pos.X, pos.Y);
				if (lowerBound <= pos.Z)
				{
					const lightlist_t& entry = (*lightlist)[i];
					result.colormap = entry.colormap;
					if (entry.lightLevelRef != nullptr)
					{
						result.lightLevel = std::clamp(int(*entry.lightLevelRef), 0, 255);
					}
					break;
				}
			}
		}
		int light = CalcLightLevel(lightMode, result.lightLevel, int(view.ExtraLight * gl_weaponlight), true, 0);
		if (isSoftwareLighting(lightMode) || light < 92)
		{
			// The software renderer's curve for dark rooms, which keeps the
			// weapon from going black.
			const double m = std::clamp(36.0 / 31.0 - light * (63.0 / 31.0) / 255.0, 0.0, 1.0);
			light = int(255 - 255 * m);
		}
		else
		{
			light = (2 * light + 255) / 3;
		}
		result.lightLevel = viewsector->CheckSpriteGlow(light, DVector3(playerpos.X, playerpos.Y, playerpos.Z));
		result.isBelow = area == area_below && fakesec != viewsector;
	}
	if (level != nullptr && level->brightfog &&
		((level->flags & LEVEL_HASFADETABLE) || (result.colormap.FadeColor & 0xffffff) != 0))
	{
		result.lightLevel = 255;
	}
	return result;
}

void HUDSprite::SetBright(bool isBelow)
{
	if (isBelow)
	{
		const PalEntry c(colormap.LightColor);
		colormap.LightColor =
			PalEntry(uint8_t((3 * c.r + 255) >> 2), uint8_t((3 * c.g + 255) >> 2), uint8_t((3 * c.b + 255) >> 2));
	}
	else
	{
		colormap.LightColor = 0xffffff;
	}
	lightLevel = 255;
}

bool HUDSprite::GetWeaponRenderStyle(DPSprite* layer, AActor* playermo, sector_t* viewsector, WeaponLighting& lighting)
{
	FRenderStyle style;
	float layerAlpha = 1;
	layer->GetRenderStyle(playermo->RenderStyle, playermo->Alpha, style, layerAlpha);

	visstyle_t vis;
	vis.Alpha = layerAlpha;
	vis.RenderStyle = NoStyleChosen;
	vis.Invert = false;
	playermo->AlterWeaponSprite(&vis);

	alpha = (layer->Flags & PSPF_FORCEALPHA) ? 0.f : vis.Alpha;
	if (vis.RenderStyle == NoStyleChosen || (layer->Flags & PSPF_FORCESTYLE))
	{
		renderStyle = style;
	}
	else
	{
		renderStyle = LegacyRenderStyles[unsigned(vis.RenderStyle) < unsigned(STYLE_Count) ? vis.RenderStyle : 0];
	}
	if (renderStyle.operation == STYLEOP_None)
	{
		return false;
	}
	if (vis.Invert)
	{
		renderStyle.flags |= STYLEF_InvertSource;
	}

	shaderOverride = -1;
	if (renderStyle.operation == STYLEOP_Fuzz)
	{
		if (gl_fuzztype != 0)
		{
			renderStyle = LegacyRenderStyles[STYLE_Translucent];
			alpha = 0.99f;
			shaderOverride = FirstFuzzShader + gl_fuzztype;
		}
		else
		{
			renderStyle.operation = STYLEOP_Shadow;
		}
	}
	if (renderStyle.flags & STYLEF_TransSoulsAlpha)
	{
		alpha = transsouls;
	}
	else if (renderStyle.flags & STYLEF_Alpha1)
	{
		alpha = 1;
	}
	else if (alpha == 0)
	{
		alpha = vis.Alpha;
	}
	if (!renderStyle.IsVisible(alpha))
	{
		return false;
	}

	PalEntry thingColor = (playermo->RenderStyle.flags & STYLEF_ColorIsFixed) ? PalEntry(playermo->fillcolor)
																			 : PalEntry(0xffffff);
	thingColor.a = 255;

	bool bright = false;
	if (layer->CurState != nullptr && layer->CurState->GetFullbright())
	{
		bright = true;
		if (unsigned(layer->Sprite) < SpriteDefinitions.Size())
		{
			bool mirror;
			const FTextureID frame = SpriteDefinitions[unsigned(layer->Sprite)].GetSpriteFrame(layer->Frame, 0, 0, &mirror);
			FGameTexture* texture = ValidWallTexture(frame, true);
			if (texture != nullptr && (texture->GetFlags() & GTex_DisableFullbright))
			{
				bright = false;
			}
		}
	}
	if (bright || viewsector == nullptr)
	{
		objectColor = thingColor;
	}
	else
	{
		const PalEntry sectorColor(viewsector->SpecialColors[sector_t::sprites]);
		if ((uint32_t(sectorColor) & 0xffffff) == 0xffffff)
		{
			objectColor = thingColor;
		}
		else if ((uint32_t(thingColor) & 0xffffff) == 0xffffff)
		{
			objectColor = sectorColor;
		}
		else
		{
			objectColor = PalEntry(sectorColor.a, uint8_t(thingColor.r * sectorColor.r / 255),
				uint8_t(thingColor.g * sectorColor.g / 255), uint8_t(thingColor.b * sectorColor.b / 255));
		}
	}

	lightLevel = lighting.lightLevel;
	colormap = lighting.colormap;
	if (bright)
	{
		SetBright(lighting.isBelow);
	}
	return true;
}

bool HUDSprite::GetWeaponRect(HWDrawInfo* di, DPSprite* layer, float sx, float sy, player_t* player, double ticfrac)
{
	(void)player;
	if (unsigned(layer->Sprite) >= SpriteDefinitions.Size())
	{
		return false;
	}
	bool mirror = false;
	const FTextureID frame = SpriteDefinitions[unsigned(layer->Sprite)].GetSpriteFrame(layer->Frame, 0, 0, &mirror);
	if (frame.GetIndex() <= 0)
	{
		return false;
	}
	FGameTexture* tex = ValidWallTexture(frame, false);
	if (tex == nullptr)
	{
		return false;
	}
	if (tex->GetSpriteInfo() == nullptr)
	{
		tex->SetupSpriteData();
	}
	const SpriteRectInfo& entry = tex->GetSpriteInfo()[1];
	const FloatRect& r = entry.SpriteRect;

	const float vw = float(ViewWidth), vh = float(ViewHeight);
	const float wx = float(ViewWindowX), wy = float(ViewWindowY);
	const float screenWidth = activeFrameBuffer != nullptr ? float(activeFrameBuffer->GetWidth()) : vw;
	const float screenHeight = activeFrameBuffer != nullptr ? float(activeFrameBuffer->GetHeight()) : vh;
	const float ratio = MainViewWindow.AspectRatio > 0 ? MainViewWindow.AspectRatio : 4.f / 3.f;
	const bool flip = (layer->Flags & PSPF_FLIP) != 0;

	// The weapon's 320 columns span the 4:3 column of the view, as the
	// world's field of view does: at wider shapes its middle, at taller ones
	// (5:4) the whole width, which shows more above the weapon; there it is
	// lowered to keep its foot on the status bar.
	const bool taller = AspectTallerThanWide(ratio);
	const float widthScale = taller ? 1.f : 1.3333334f / ratio;
	const float scalex = float(layer->baseScale.X) * (vw * 0.003125f) * widthScale;
	const float tx = (layer->Flags & PSPF_MIRROR) ? 160.f - (sx + r.left + r.width) : sx - 160.f + r.left;
	float x1 = vw / 2 + wx + tx * scalex;
	float x2 = vw / 2 + wx + (tx + r.width) * scalex;

	const float scaley =
		float(layer->baseScale.Y) * (screenHeight * vw) / (screenWidth * 240.f) * (taller ? ratio * 0.75f : 1.f);
	float yAdjust = layer->GetYAdjust(screenblocks > 10);
	if (layer->ID < PSP_TARGETCENTER) yAdjust += float(AspectPspriteOffset(ratio));
	float y1 = vh / 2 + wy + (r.top + sy + yAdjust - 100.f + (120.f / float(layer->baseScale.Y) - 100.f)) * scaley;
	float y2 = y1 + r.height * scaley + 1;

	float u1, u2;
	if (flip != mirror)
	{
		u1 = entry.RangeU[1];
		u2 = entry.RangeU[0];
	}
	else
	{
		u1 = entry.RangeU[0];
		u2 = entry.RangeU[1];
	}
	const float v1 = entry.RangeV[0], v2 = entry.RangeV[1];

	const TVector2<double>* coords[4] = {&layer->Coord0, &layer->Coord1, &layer->Coord2, &layer->Coord3};
	float corners[4][2] = {{x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}};
	for (int i = 0; i < 4; i++)
	{
		const float cx = float(coords[i]->X) * scalex;
		corners[i][0] += flip ? -cx : cx;
		corners[i][1] += float(coords[i]->Y) * scaley;
	}

	if (layer->rotation != 0 || layer->scale.X != 0 || layer->scale.Y != 0)
	{
		const float width = r.width * scalex;
		const float height = r.height * scaley + 1;
		float h = layer->HAlign == 1 ? 0.5f : layer->HAlign == 2 ? 1.f : 0.f;
		if (flip)
		{
			h = 1 - h;
		}
		const float v = layer->VAlign == 1 ? 0.5f : layer->VAlign == 2 ? 1.f : 0.f;
		const float pivotX = float(flip ? -layer->pivot.X : layer->pivot.X);
		const float pivotY = float(layer->pivot.Y);
		float px, py;
		if (layer->Flags & PSPF_PIVOTPERCENT)
		{
			px = x1 + (h + pivotX) * width;
			py = y1 + (v + pivotY) * height;
		}
		else
		{
			px = x1 + width * h + pivotX * scalex;
			py = y1 + height * v + pivotY * scaley;
		}
		const DAngle theta = DAngle::fromDeg(flip ? -layer->rotation : layer->rotation);
		const float c = float(theta.Cos()), s = float(theta.Sin());
		for (auto& corner : corners)
		{
			const float dx = corner[0] - px, dy = corner[1] - py;
			corner[0] = px + float(layer->scale.X) * (dy * s + dx * c);
			corner[1] = py + float(layer->scale.Y) * (dy * c - dx * s);
		}
	}

	for (int i = 0; i < 4; i++)
	{
		layer->CurVerts[i][0] = corners[i][0];
		layer->CurVerts[i][1] = corners[i][1];
	}
	if (layer->scale.X == 0 || layer->scale.Y == 0)
	{
		return false;
	}

	const bool interpolate = layer->InterpolateTic || (layer->Flags & PSPF_INTERPOLATE);
	float drawn[4][2];
	for (int i = 0; i < 4; i++)
	{
		for (int k = 0; k < 2; k++)
		{
			drawn[i][k] = interpolate
				? float(layer->PrevVerts[i][k] + (layer->CurVerts[i][k] - layer->PrevVerts[i][k]) * ticfrac)
				: layer->CurVerts[i][k];
		}
	}

	if (activeFrameBuffer == nullptr || activeFrameBuffer->flatVertices == nullptr)
	{
		return false;
	}
	auto [vertices, index] = activeFrameBuffer->flatVertices->AllocVertices(4);
	if (vertices == nullptr)
	{
		return false;
	}
	// Screen quads go to the shader as they are: x, y, then depth 0 in the
	// slot a world vertex keeps its height in.
	vertices[0].Set(drawn[0][0], drawn[0][1], 0, u1, v1);
	vertices[1].Set(drawn[1][0], drawn[1][1], 0, u1, v2);
	vertices[2].Set(drawn[2][0], drawn[2][1], 0, u2, v1);
	vertices[3].Set(drawn[3][0], drawn[3][1], 0, u2, v2);
	layerX = float(index);
	texture = tex;
	(void)di;
	return true;
}

void HWDrawInfo::PreparePlayerSprites2D(sector_t* viewsector, area_t area)
{
	AActor* playermo = ConsoleCamera();
	player_t* player = playermo->player;
	const double ticfrac = view.TicFrac;

	float bobx = 0, boby = 0;
	P_BobWeapon(view.camera->player, &bobx, &boby, ticfrac);

	DPSprite* weaponLayer = FindPSprite(player, PSP_WEAPON);
	const TVector2<float> weaponOffset =
		weaponLayer != nullptr ? InterpolatedOffset(weaponLayer, ticfrac) : TVector2<float>(0, 0);

	WeaponLighting lighting =
		GetWeaponLighting(viewsector, view.Pos, FullbrightScene(this) ? 1 : 0, area, playermo->pos);
	VMFunction* bobHook = modifyBobLayer.For(weaponLayer);

	WeaponLightMode lightModeForWeapon(this);
	for (DPSprite* layer = static_cast<DPSprite*>(player->psprites); layer != nullptr && layer->ID < PSP_TARGETCENTER;
		 layer = layer->GetNext())
	{
		if (layer->CurState == nullptr)
		{
			continue;
		}
		if (FindModelFrame(layer->GetCaller(), layer->Sprite, layer->Frame, false) != nullptr)
		{
			continue;
		}
		HUDSprite hudsprite;
		hudsprite.owner = playermo;
		hudsprite.weapon = layer;
		if (!hudsprite.GetWeaponRenderStyle(layer, playermo, viewsector, lighting))
		{
			continue;
		}

		float layerBobX = bobx, layerBobY = boby;
		if (bobHook != nullptr && (layer->Flags & PSPF_ADDBOB))
		{
			double bob[2] = {bobx, boby};
			VMValue args[] = {VMValue(static_cast<DObject*>(weaponLayer->GetCaller())), VMValue(double(bobx)),
				VMValue(double(boby)), VMValue(layer->ID), VMValue(ticfrac)};
			VMReturn result(bob);
			VMCall(bobHook, args, 5, &result, 1);
			layerBobX = float(bob[0]);
			layerBobY = float(bob[1]);
		}

		SettleFirstTic(layer);
		float sx = float(layer->oldx + (layer->x - layer->oldx) * ticfrac);
		float sy = float(layer->oldy + (layer->y - layer->oldy) * ticfrac);
		if (layer->Flags & PSPF_ADDBOB)
		{
			sx += (layer->Flags & PSPF_MIRROR) ? -layerBobX : layerBobX;
			sy += layerBobY;
		}
		if ((layer->Flags & PSPF_ADDWEAPON) && layer->ID != PSP_WEAPON)
		{
			sx += weaponOffset.X;
			sy += weaponOffset.Y;
		}

		hudsprite.dynLightColor[0] = hudsprite.dynLightColor[1] = hudsprite.dynLightColor[2] = 0;
		hudsprite.lightIndex = -1;
		if (hudsprite.renderStyle.operation != STYLEOP_Shadow && level != nullptr && level->lights != nullptr &&
			!FullbrightScene(this) && gl_light_sprites)
		{
			GetDynSpriteLight(playermo, nullptr, hudsprite.dynLightColor);
		}
		if (hudsprite.GetWeaponRect(this, layer, sx, sy, player, ticfrac))
		{
			AppendHUDSprite(hudSprites, hudsprite);
		}
	}
}

void HWDrawInfo::PreparePlayerSprites3D(sector_t* viewsector, area_t area)
{
	AActor* playermo = ConsoleCamera();
	player_t* player = playermo->player;
	const double ticfrac = view.TicFrac;

	TVector3<float> translation, rotation;
	P_BobWeapon3D(view.camera->player, &translation, &rotation, ticfrac);

	DPSprite* weaponLayer = FindPSprite(player, PSP_WEAPON);
	TVector3<float> pivot(0, 0, 0);
	AActor* weaponCaller = weaponLayer != nullptr ? weaponLayer->GetCaller() : nullptr;
	if (weaponCaller != nullptr && IsOfClassNamed(weaponCaller, FName("Weapon")))
	{
		if (const double* field = static_cast<const double*>(weaponCaller->ScriptVar(FName("BobPivot3D"), nullptr)))
		{
			pivot = TVector3<float>(float(field[0]), float(field[1]), float(field[2]));
		}
	}
	const TVector2<float> weaponOffset =
		weaponLayer != nullptr ? InterpolatedOffset(weaponLayer, ticfrac) : TVector2<float>(0, 0);

	WeaponLighting lighting =
		GetWeaponLighting(viewsector, view.Pos, FullbrightScene(this) ? 1 : 0, area, playermo->pos);
	VMFunction* bobHook = modifyBobLayer3D.For(weaponLayer);
	VMFunction* pivotHook = modifyBobPivotLayer3D.For(weaponLayer);

	WeaponLightMode lightModeForWeapon(this);
	for (DPSprite* layer = static_cast<DPSprite*>(player->psprites); layer != nullptr && layer->ID < PSP_TARGETCENTER;
		 layer = layer->GetNext())
	{
		if (layer->CurState == nullptr)
		{
			continue;
		}
		FSpriteModelFrame* modelFrame = FindModelFrame(layer->GetCaller(), layer->Sprite, layer->Frame, false);
		if (modelFrame == nullptr)
		{
			continue;
		}
		HUDSprite hudsprite;
		hudsprite.owner = playermo;
		hudsprite.weapon = layer;
		hudsprite.modelFrame = modelFrame;

		TVector3<float> layerTranslation = translation, layerRotation = rotation, layerPivot = pivot;
		if (layer->Flags & PSPF_ADDBOB)
		{
			if (bobHook != nullptr)
			{
				double moved[3] = {translation.X, translation.Y, translation.Z};
				double turned[3] = {rotation.X, rotation.Y, rotation.Z};
				VMValue args[] = {VMValue(static_cast<DObject*>(weaponCaller)), VMValue(double(translation.X)),
					VMValue(double(translation.Y)), VMValue(double(translation.Z)), VMValue(double(rotation.X)),
					VMValue(double(rotation.Y)), VMValue(double(rotation.Z)), VMValue(layer->ID), VMValue(ticfrac)};
				VMReturn results[] = {VMReturn(moved), VMReturn(turned)};
				VMCall(bobHook, args, 9, results, 2);
				layerTranslation = TVector3<float>(float(moved[0]), float(moved[1]), float(moved[2]));
				layerRotation = TVector3<float>(float(turned[0]), float(turned[1]), float(turned[2]));
			}
			if (pivotHook != nullptr)
			{
				double moved[3] = {pivot.X, pivot.Y, pivot.Z};
				VMValue args[] = {VMValue(static_cast<DObject*>(weaponCaller)), VMValue(double(pivot.X)),
					VMValue(double(pivot.Y)), VMValue(double(pivot.Z)), VMValue(layer->ID), VMValue(ticfrac)};
				VMReturn result(moved);
				VMCall(pivotHook, args, 6, &result, 1);
				layerPivot = TVector3<float>(float(moved[0]), float(moved[1]), float(moved[2]));
			}
		}

		if (!hudsprite.GetWeaponRenderStyle(layer, playermo, viewsector, lighting))
		{
			continue;
		}
		SettleFirstTic(layer);
		if (layer->Flags & PSPF_ADDBOB)
		{
			const float sign = (layer->Flags & PSPF_MIRROR) ? -1.f : 1.f;
			const float values[3][3] = {{layerRotation.X * sign, layerRotation.Y, layerRotation.Z},
				{layerTranslation.X * sign, layerTranslation.Y, layerTranslation.Z},
				{layerPivot.X * sign, layerPivot.Y, layerPivot.Z}};
			std::copy(values[0], values[0] + 3, hudsprite.modelRotation);
			std::copy(values[1], values[1] + 3, hudsprite.modelTranslation);
			std::copy(values[2], values[2] + 3, hudsprite.modelPivot);
		}
		hudsprite.layerX = float(layer->oldx + (layer->x - layer->oldx) * ticfrac);
		hudsprite.layerY = float(layer->oldy + (layer->y - layer->oldy) * ticfrac);
		if ((layer->Flags & PSPF_ADDWEAPON) && layer->ID != PSP_WEAPON)
		{
			hudsprite.layerX += weaponOffset.X;
			hudsprite.layerY += weaponOffset.Y;
		}

		hudsprite.lightIndex = -1;
		if (hudsprite.renderStyle.operation != STYLEOP_Shadow && level != nullptr && level->lights != nullptr &&
			!FullbrightScene(this) && gl_light_sprites)
		{
			hw_GetDynModelLight(playermo, lightdata);
			if (activeFrameBuffer != nullptr && activeFrameBuffer->lights != nullptr)
			{
				hudsprite.lightIndex = activeFrameBuffer->lights->UploadLights(lightdata);
			}
			if (LightProbe* probe = FindLightProbe(level, float(playermo->pos.X), float(playermo->pos.Y),
					float(playermo->pos.Z + playermo->Height / 2)))
			{
				hudsprite.dynLightColor[0] = probe->Red;
				hudsprite.dynLightColor[1] = probe->Green;
				hudsprite.dynLightColor[2] = probe->Blue;
			}
		}
		AppendHUDSprite(hudSprites, hudsprite);
	}
}

void HWDrawInfo::PrepareTargeterSprites(double ticfrac)
{
	AActor* playermo = ConsoleCamera();
	player_t* player = playermo->player;
	HUDSprite hudsprite;
	hudsprite.owner = playermo;
	hudsprite.modelFrame = nullptr;
	hudsprite.colormap = FColormap();
	hudsprite.colormap.LightColor = 0xffffff;
	hudsprite.lightLevel = 255;
	hudsprite.objectColor = 0xffffffff;
	hudsprite.renderStyle = LegacyRenderStyles[STYLE_Normal];
	hudsprite.alpha = 1;
	hudsprite.shaderOverride = -1;

	for (DPSprite* layer = static_cast<DPSprite*>(player->psprites); layer != nullptr; layer = layer->GetNext())
	{
		if (layer->ID < PSP_TARGETCENTER || layer->CurState == nullptr)
		{
			continue;
		}
		// The crosshair image takes the centre's place.
		if (layer->ID == PSP_TARGETCENTER && CrosshairImage != nullptr)
		{
			continue;
		}
		hudsprite.weapon = layer;
		if (hudsprite.GetWeaponRect(this, layer, float(layer->x), float(layer->y), player, ticfrac))
		{
			AppendHUDSprite(hudSprites, hudsprite);
		}
	}
}

void HWDrawInfo::PreparePlayerSprites(sector_t* viewsector, area_t area)
{
	hudSprites.Clear();
	LogSceneCall(ESceneCall::PlayerSprites, 0, viewsector, nullptr);
	if (!PlayerSpritesShown(this))
	{
		return;
	}
	if (IsHUDModelForPlayerAvailable(ConsoleCamera()->player))
	{
		PreparePlayerSprites3D(viewsector, area);
	}
	else
	{
		PreparePlayerSprites2D(viewsector, area);
	}
	PrepareTargeterSprites(view.TicFrac);
}

void HWDrawInfo::DrawPlayerSprites(bool hudModelStep, FRenderState& state)
{
	LogSceneCall(ESceneCall::PlayerSprites, hudModelStep ? 2 : 1, nullptr, nullptr);
	const ELightMode saved = lightMode;
	if (!hudModelStep && isSoftwareLighting(lightMode))
	{
		lightMode = LightModeDark;
	}
	for (HUDSprite& hudsprite : hudSprites)
	{
		if ((hudsprite.modelFrame != nullptr) == hudModelStep)
		{
			DrawPSprite(&hudsprite, state);
		}
	}
	lightMode = saved;
}

void HWDrawInfo::DrawPSprite(HUDSprite* huds, FRenderState& state)
{
	if (huds->renderStyle.operation == STYLEOP_Shadow)
	{
		state.SetColor(0.2f, 0.2f, 0.2f, 0.33f);
		state.SetDesaturation(huds->colormap.Desaturation / 255.f);
	}
	else
	{
		SetColor(state, level, lightMode, huds->lightLevel, 0, FullbrightScene(this), huds->colormap, huds->alpha, true);
	}
	state.SetLightIndex(-1);
	state.SetRenderStyle(huds->renderStyle);
	if (huds->renderStyle.flags & STYLEF_RedIsAlpha)
	{
		state.SetTextureMode(TM_ALPHATEXTURE);
	}
	else if (huds->renderStyle.flags & STYLEF_ColorIsFixed)
	{
		state.SetTextureMode(TM_STENCIL);
	}
	else if (huds->renderStyle.flags & STYLEF_InvertSource)
	{
		state.SetTextureMode(TM_INVERSE);
	}
	state.SetObjectColor(huds->objectColor);
	if (huds->owner != nullptr && huds->owner->Sector != nullptr)
	{
		PalEntry add(huds->owner->Sector->AdditiveColors[sector_t::sprites]);
		add.a = 255;
		state.SetAddColor(add);
	}
	else
	{
		state.SetAddColor(0);
	}
	state.SetDynLight(huds->dynLightColor[0], huds->dynLightColor[1], huds->dynLightColor[2]);
	state.EnableBrightmap(!(huds->renderStyle.flags & STYLEF_ColorIsFixed));

	if (huds->modelFrame != nullptr)
	{
		state.SetAlphaTest(Alpha_GEqual, 0.f);
		FHWModelRenderer renderer(this, state, huds->lightIndex);
		const float rotation[3] = {huds->modelRotation[0] + huds->layerX / 4, huds->modelRotation[1] + 8 - huds->layerY / 4,
			huds->modelRotation[2]};
		RenderHUDModel(&renderer, huds->weapon, huds->modelTranslation, rotation, huds->modelPivot, huds->modelFrame);
		if (activeFrameBuffer != nullptr && activeFrameBuffer->flatVertices != nullptr)
		{
			IIndexBuffer* indices = nullptr;
			IVertexBuffer* buffer = activeFrameBuffer->flatVertices->GetBufferObjects(&indices);
			state.SetVertexBuffer(buffer, 0, 0, indices);
		}
	}
	else
	{
		if (TextureIsTranslucent(huds->texture) || huds->shaderOverride != -1)
		{
			state.SetAlphaTest(Alpha_GEqual, 0.f);
		}
		else
		{
			state.SetAlphaTest(Alpha_GEqual, gl_mask_sprite_threshold);
		}
		const int translation = (huds->weapon->Flags & PSPF_PLAYERTRANSLATED) && huds->owner != nullptr
			? int(huds->owner->Translation)
			: huds->weapon->Translation.index();
		state.SetMaterial(huds->texture, UF_Sprite, TexBuf_Expand, CLAMP_XY_NOMIP, translation, huds->shaderOverride);
		state.Draw(DT_TriangleStrip, int(huds->layerX), 4);
	}

	state.SetTextureMode(TM_NORMAL);
	state.SetAlphaTest(Alpha_GEqual, gl_mask_sprite_threshold);
	state.SetObjectColor(0xffffffff);
	state.SetDynLight(0, 0, 0);
	state.SetAddColor(0);
	state.EnableBrightmap(false);
}
