#include "render/software/player_sprites.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/software_canvas.h"
#include "draw2d/video.h"
#include "hud/status_bar_core.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "objects/object.h"
#include "render/scene/view_settings.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_args.h"
#include "render/software/level_fog.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "render/software/visible_sprite.h"
#include "simulation/actors/weapon_layers.h"
#include "textures/special_colormaps.h"
#include "textures/sprite_frames.h"
#include "textures/textures.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/states.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

// Draws every weapon layer with the software drawers instead of the 2D
// drawer.
CVAR(Bool, r_noaccel, false, Archived | GlobalSection)

namespace swrenderer
{

namespace
{

// Layer numbers from here on belong to the targeter.
constexpr int TargeterLayers = 0x7FFFFFFD;
constexpr int WeaponLayer = 1;

bool Destroyed(const DObject* object)
{
	return object != nullptr && (object->Flags & FlagDestroyed) != 0;
}

bool IsWhite(uint32_t color)
{
	return (color & 0xFFFFFF) == 0xFFFFFF;
}

// The weapon's colormap: the light colour (grey on levels without coloured
// sprite light) tinted by the light sector's sprite colour.
FDynamicColormap* WeaponColormap(const FLevelLocals* level, uint32_t lightColor, uint32_t fade, int desaturation,
	uint32_t special)
{
	if (level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
		lightColor = GreySpriteLight(lightColor);
	uint32_t color = lightColor;
	if (IsWhite(special))
		color = lightColor;
	else if (IsWhite(lightColor))
		color = special;
	else
	{
		const uint32_t r = ((lightColor >> 16) & 0xFF) * ((special >> 16) & 0xFF) / 255;
		const uint32_t g = ((lightColor >> 8) & 0xFF) * ((special >> 8) & 0xFF) / 255;
		const uint32_t b = (lightColor & 0xFF) * (special & 0xFF) / 255;
		color = (lightColor & 0xFF000000) | (r << 16) | (g << 8) | b;
	}
	if (color == 0x00FFFFFF && fade == 0 && desaturation == 0)
		return &normalColormap;
	return GetSpecialLights(color, fade, desaturation);
}

}

void RenderPlayerSprites::Render()
{
	RenderViewport* viewport = thread->viewport.get();
	FRenderViewpoint& vp = viewport->viewpoint;
	if (!r_drawplayersprites)
		return;
	AActor* camera = vp.camera;
	if (camera == nullptr || camera->player == nullptr)
		return;
	if (players[consoleplayer].cheats & CF_CHASECAM)
		return;
	if (r_deathcamera && camera->health < 1)
		return;

	const FLevelLocals* level = vp.Level;
	sector_t* viewSector = vp.ViewSector;
	if (viewSector == nullptr)
		return;

	int floorLight = 0;
	int ceilingLight = 0;
	sector_t* lightSector = viewSector;
	FColormap colors = viewSector->Colormap;
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	if (cameraLight->fixedLightLevel >= 0 || viewSector->e == nullptr || viewSector->e->lightList.Size() == 0)
	{
		lightSector = thread->opaquePass->FakeFlat(viewSector, scratchSector.get(), &floorLight, &ceilingLight, nullptr,
			0, 0, 0, 0);
		colors = lightSector->Colormap;
	}
	else
	{
		const TArray<lightlist_t>& lights = viewSector->e->lightList;
		const double viewZ = vp.Pos.Z;
		int found = -1;
		for (int i = int(lights.Size()) - 1; i >= 0; i--)
		{
			if (lights[i].plane.ZatPoint(vp.Pos.X, vp.Pos.Y) >= viewZ)
			{
				found = i;
				break;
			}
		}
		const F3DFloor* rover = found >= 0 ? lights[found].lightSource : nullptr;
		if (rover != nullptr && rover->model != nullptr
			&& !((rover->flags & 0x10000) && rover->bottom.plane != nullptr
				&& viewZ <= rover->bottom.plane->ZatPoint(vp.Pos.X, vp.Pos.Y)))
		{
			lightSector = rover->model;
			colors = (rover->flags & 0x8000000) ? rover->model->Colormap : lights[found].colormap;
		}
		floorLight = ceilingLight = lightSector->lightlevel;
	}
	FDynamicColormap* colormap = WeaponColormap(level, colors.LightColor, colors.FadeColor, colors.Desaturation,
		lightSector->SpecialColors[sector_t::sprites]);
	const bool foggy = LevelFoggy(level) || (colormap != nullptr && (colormap->fadeColor & 0xFFFFFF) != 0);
	const int lightLevel = (floorLight + ceilingLight) >> 1;

	struct RestoreCenter
	{
		RenderViewport* viewport;
		double centerY;
		~RestoreCenter() { viewport->centerY = centerY; }
	} restoreCenter{ viewport, viewport->centerY };
	viewport->centerY = ViewHeight / 2;

	player_t* player = camera->player;
	float bobX = 0, bobY = 0;
	P_BobWeapon(player, &bobX, &bobY, vp.TicFrac);

	double wx = 0, wy = 0;
	if (DPSprite* weapon = FindPSprite(player, WeaponLayer))
	{
		if (weapon->firstTic)
		{
			wx = weapon->x;
			wy = weapon->y;
		}
		else
		{
			wx = weapon->oldx + (weapon->x - weapon->oldx) * vp.TicFrac;
			wy = weapon->oldy + (weapon->y - weapon->oldy) * vp.TicFrac;
		}
	}

	// Links to destroyed layers are dropped as they are met.
	DPSprite* previous = nullptr;
	for (DPSprite* layer = static_cast<DPSprite*>(player->psprites); layer != nullptr;)
	{
		if (Destroyed(layer))
		{
			DPSprite* next = layer->Next;
			if (previous != nullptr)
				previous->Next = next;
			else
				player->psprites = next;
			layer = next;
			continue;
		}
		if (layer->GetCaller() != nullptr && !(layer->ID == TargeterLayers && CrosshairImage != nullptr))
			RenderSprite(layer, camera, bobX, bobY, wx, wy, vp.TicFrac, lightLevel, colormap, foggy);
		previous = layer;
		layer = layer->Next;
	}
}

void RenderPlayerSprites::RenderSprite(DPSprite* pspr, AActor* owner, float bobx, float boby, double wx, double wy,
	double ticfrac, int lightlevel, FDynamicColormap* basecolormap, bool foggy)
{
	if (pspr->Sprite < 0 || unsigned(pspr->Sprite) >= SpriteDefinitions.Size())
	{
		DPrintf(1, "R_DrawPSprite: invalid sprite number %i\n", pspr->Sprite);
		return;
	}
	const spritedef_t& def = SpriteDefinitions[unsigned(pspr->Sprite)];
	if (pspr->Frame < 0 || pspr->Frame >= def.numframes)
	{
		DPrintf(1, "R_DrawPSprite: invalid sprite frame %i : %i\n", pspr->Sprite, pspr->Frame);
		return;
	}
	const unsigned frameIndex = def.spriteframes + unsigned(pspr->Frame);
	if (frameIndex >= SpriteFrameRecords.Size())
		return;
	const SpriteFrameRecord& frame = SpriteFrameRecords[frameIndex];
	const FTextureID pictureId = frame.Texture[0];
	const bool frameFlip = (frame.Flip & 1) != 0;
	FGameTexture* gameTexture = TexMan.GetGameTexture(pictureId);
	if (!pictureId.isValid() || gameTexture == nullptr || gameTexture->GetUseType() == TexUse_Null)
		return;

	if (pspr->firstTic)
	{
		pspr->firstTic = false;
		pspr->oldx = pspr->x;
		pspr->oldy = pspr->y;
	}
	double sx = pspr->oldx + (pspr->x - pspr->oldx) * ticfrac;
	double sy = pspr->oldy + 0.375 + (pspr->y - pspr->oldy) * ticfrac;
	if (pspr->Flags & PSPF_ADDBOB)
	{
		sx += (pspr->Flags & PSPF_MIRROR) ? -bobx : bobx;
		sy += boby;
	}
	if ((pspr->Flags & PSPF_ADDWEAPON) && pspr->ID != WeaponLayer)
	{
		sx += wx;
		sy += wy;
	}

	RenderViewport* viewport = thread->viewport.get();
	const double left = std::trunc(gameTexture->GetTexelLeftOffset(1) / gameTexture->GetScaleX());
	const double width = std::trunc(gameTexture->GetDisplayWidth());
	const double t = (pspr->Flags & PSPF_MIRROR) ? left - sx + (160 - width) : sx - 160 - left;
	// The weapon's 160 columns each side of the centre span the wide centre
	// column, not half the view: a view wider than 4:3 shows more to the
	// sides, not a larger weapon (the world is scaled the same way).
	const double g = viewport->viewWindow.CenterXScaled * 0.00625;
	// The weapon's own scale (its WeaponScaleX and WeaponScaleY: 1 and 1.2
	// unless it says otherwise, the tall pixels of the 320 x 200 screen it
	// was drawn for) comes first, the layer's on top, as on the hardware
	// scene.
	const double f = pspr->baseScale.X * pspr->scale.X * g;
	const double c = std::nearbyint(viewport->centerX);
	const int x1 = int(std::nearbyint(t * f + c));
	const int x2 = int(std::nearbyint((t + width) * f + c));
	if (x1 > ViewWidth || x2 <= 0)
		return;

	FSoftwareTexture* picture = GetSoftwareTexture(gameTexture);
	if (picture == nullptr)
		return;

	NoAccelPlayerSprite vis;
	vis.textureMid = (200 - sy - 120 / pspr->baseScale.Y) * picture->GetScaleY() + gameTexture->GetTexelTopOffset(1);
	if (owner->player != nullptr)
	{
		DCanvas* target = viewport->renderTarget;
		const bool fullscreen = viewport->renderingToCanvas || (target != nullptr && ViewHeight == target->GetHeight());
		if (fullscreen || (target != nullptr && target->GetWidth() > 320))
			vis.textureMid -= pspr->GetYAdjust(fullscreen);
	}
	if (pspr->ID < TargeterLayers)
		vis.textureMid -= AspectPspriteOffset(viewport->viewWindow.AspectRatio);

	vis.firstColumn = int16_t(std::max(x1, 0));
	vis.endColumn = int16_t(std::min(x2, ViewWidth));
	vis.xScale = int32_t(f * 65536 / picture->GetScaleX());
	const double screenWidth = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : ViewWidth;
	const double screenHeight = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : ViewHeight;
	vis.yScale = float(g * MainViewWindow.AspectRatio * pspr->baseScale.Y * pspr->scale.Y * screenHeight
		/ (picture->GetScaleY() * screenWidth));
	vis.picture = picture;
	vis.xStep = int32_t(picture->GetScaleX() * 65536 / f);
	if (frameFlip != ((pspr->Flags & PSPF_FLIP) != 0))
	{
		vis.xStep = -vis.xStep;
		vis.startPosition = (gameTexture->GetTexelWidth() << 16) - 1;
	}
	if (x1 < 0)
		vis.startPosition += vis.xStep * (0 - x1);
	vis.translation = (pspr->Flags & PSPF_PLAYERTRANSLATED) ? owner->Translation : uint32_t(pspr->Translation.index());
	vis.renderFlags = uint16_t(owner->renderflags);

	bool noaccel = false;
	if (pspr->ID < TargeterLayers)
	{
		FRenderStyle style;
		float alpha = 1;
		pspr->GetRenderStyle(owner->RenderStyle, owner->Alpha, style, alpha);
		if (!style.IsVisible(alpha))
			return;
		vis.style = style;
		vis.alpha = alpha;

		const bool invert = InvertsColormap(vis.style);
		const bool fullbright = !foggy && pspr->CurState != nullptr && (pspr->CurState->StateFlags & STF_FULLBRIGHT);
		const bool fadeToBlack = (vis.style.flags & STYLEF_FadeToBlack) != 0;
		vis.light.SetColormap(thread, 1.0 / 128, lightlevel, foggy, basecolormap, fullbright, invert, fadeToBlack, true,
			false);

		AActor* inventory = owner->Inv.ForceGet();
		if (inventory != nullptr && !Destroyed(inventory))
		{
			visstyle_t record;
			record.Alpha = vis.alpha;
			record.RenderStyle = NoStyleChosen;
			record.Invert = false;
			owner->AlterWeaponSprite(&record);
			if (!(pspr->Flags & PSPF_FORCEALPHA))
				vis.alpha = record.Alpha;
			if (!(pspr->Flags & PSPF_FORCESTYLE) && record.RenderStyle != NoStyleChosen)
			{
				const int legacy = record.RenderStyle > 18 ? 0 : record.RenderStyle;
				vis.style = LegacyRenderStyles[std::max(legacy, 0)];
			}
			if (record.Invert && swSpecialColormaps.Size() > 5)
			{
				vis.light.baseColormap = &swSpecialColormaps[5];
				vis.light.colormapNum = 0;
				noaccel = true;
			}
		}
		if (vis.light.baseColormap == &normalColormap && normalColormap.maps != colormapTable.maps)
			noaccel = true;
	}
	else
	{
		vis.light.baseColormap = basecolormap;
		vis.light.colormapNum = 0;
		vis.alpha = 0;
	}

	FRenderStyle checked = vis.style;
	checked.CheckFuzz();
	if (r_noaccel || noaccel || viewport->renderingToCanvas || checked.operation == STYLEOP_Fuzz)
	{
		vis.Render(thread);
		return;
	}

	DeferredWeaponSprite deferred;
	deferred.picture = vis.picture;
	deferred.textureMid = vis.textureMid;
	deferred.yScale = vis.yScale;
	deferred.xScale = vis.xScale;
	deferred.alpha = vis.alpha;
	deferred.style = vis.style;
	deferred.translation = vis.translation;
	deferred.fillColor = 0;
	deferred.baseColormap = static_cast<FDynamicColormap*>(vis.light.baseColormap);
	deferred.leftColumn = x1;
	deferred.flip = vis.xStep < 0;
	FSWColormap* base = vis.light.baseColormap;
	const bool special = swSpecialColormaps.Size() > 0 && base >= &swSpecialColormaps[0]
		&& base < &swSpecialColormaps[0] + swSpecialColormaps.Size();
	if (special)
	{
		const unsigned index = unsigned(base - &swSpecialColormaps[0]);
		deferred.baseColormap = nullptr;
		deferred.specialColormap = index < SpecialColormaps.Size() ? &SpecialColormaps[index] : nullptr;
	}
	else if (thread->viewport->cameraLight.specialColormap != nullptr)
	{
		deferred.specialColormap = thread->viewport->cameraLight.specialColormap;
	}
	else if (base != nullptr)
	{
		deferred.overlayColor = base->fadeColor;
		deferred.overlayColor.a = uint8_t(vis.light.colormapNum * 255 / 32);
		deferred.lightColor = base->lightColor;
		deferred.desaturation = uint8_t(std::clamp(base->desaturation, 0, 255));
	}
	deferredSprites.Push(deferred);
}

void RenderPlayerSprites::RenderRemaining()
{
	for (const DeferredWeaponSprite& sprite : deferredSprites)
	{
		FGameTexture* texture = sprite.picture != nullptr ? sprite.picture->GetGameTexture() : nullptr;
		if (texture == nullptr)
			continue;
		const double x = ViewWindowX + sprite.leftColumn;
		const double y = ViewWindowY + ViewHeight / 2 - 0.5 - sprite.textureMid * sprite.yScale;
		const PalEntry textColor = PalEntry(uint32_t(sprite.lightColor) | 0xFF000000);
		DrawTexture(drawer2D, texture, x, y,
			DrawTag_TargetWidthF, double(sprite.xScale) * texture->GetTexelWidth() / 65536.0,
			DrawTag_TargetHeightF, double(sprite.yScale) * texture->GetTexelHeight(),
			DrawTag_TranslationRef, int(sprite.translation),
			DrawTag_MirrorX, int(sprite.flip),
			DrawTag_OriginTop, 0,
			DrawTag_OriginLeft, 0,
			DrawTag_ScissorLeft, ViewWindowX,
			DrawTag_ScissorTop, ViewWindowY,
			DrawTag_ScissorRight, ViewWindowX + ViewWidth,
			DrawTag_ScissorBottom, ViewWindowY + ViewHeight,
			DrawTag_Opacity, double(sprite.alpha),
			DrawTag_Style, sprite.style.AsDWORD,
			DrawTag_SolidColor, int(sprite.fillColor),
			DrawTag_SpecialColormap, sprite.specialColormap != nullptr ? sprite.specialColormap->ColorizeStart : nullptr,
			DrawTag_OverlayColor, sprite.overlayColor,
			DrawTag_TextColor, textColor,
			DrawTag_Desaturation, int(sprite.desaturation),
			DrawTag_End);
	}
	deferredSprites.Clear();
}

void NoAccelPlayerSprite::Render(RenderThread* thread)
{
	RenderViewport* viewport = thread->viewport.get();
	SpriteDrawerArgs drawerargs;
	if (!drawerargs.SetStyle(viewport, style, int(alpha * 65536), FTranslationID::fromInt(int(translation)), fillColor,
			light))
		return;
	if (picture == nullptr || picture->GetGameTexture() == nullptr)
		return;
	const int height = picture->GetGameTexture()->GetTexelHeight();
	const int width = picture->GetGameTexture()->GetTexelWidth();
	const int center = ViewHeight / 2;
	const double y1 = center - textureMid * yScale;
	const double y2 = y1 + height * yScale;
	if (!(y2 > y1) || width <= 0)
		return;

	const bool bgra = viewport->RenderTargetIsBgra() && !drawerargs.needsPaletteInput;
	const int physicalWidth = picture->GetPhysicalWidth();
	const int physicalHeight = picture->GetPhysicalHeight();
	const float rowsPerStep = float(physicalHeight / (y2 - y1));
	const uint32_t texelStepY = uint32_t(int64_t(4294967296.0 / (y2 - y1)));
	const uint32_t texelStepX = uint32_t(int64_t(std::abs(double(xStep)) / 65536.0 / width * 4294967296.0));
	const int top = std::max(int(std::floor(y1)), 0);
	const int bottom = std::min(int(std::floor(y2)), ViewHeight);
	int64_t position = startPosition;
	for (int column = firstColumn; column < endColumn; column++, position += xStep)
	{
		const int texel = int(position >> 16);
		if (texel >= 0 && texel < width)
		{
			const uint32_t texelX = uint32_t(int64_t((texel + 0.5) / width * 4294967296.0));
			drawerargs.DrawMaskedColumn(thread, column, float(y1), top, bottom, texelX, texelStepX, texelStepY,
				rowsPerStep, false, picture, physicalWidth, physicalHeight, bgra, style);
		}
	}
}

}
