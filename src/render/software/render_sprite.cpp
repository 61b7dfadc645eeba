#include "render/software/render_sprite.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "objects/object.h"
#include "render/scene/sprite_settings.h"
#include "render/scene/vanilla_translucency.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_args.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/render_memory.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/viewport.h"
#include "render/software/visible_sprite_list.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "textures/upscalers/upscale.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/viewpoint.h"

namespace swrenderer
{

namespace
{

bool Destroyed(const AActor* actor)
{
	return actor != nullptr && (static_cast<const DObject*>(actor)->Flags & FlagDestroyed) != 0;
}

// The summed colour of the dynamic lights that reach the actor's middle.
uint32_t SpriteDynamicLight(const AActor* thing)
{
	if (!r_dynlights || !gl_light_sprites || thing == nullptr || thing->CurSection == nullptr)
		return 0;
	const TVector3<double> centre(thing->pos.X, thing->pos.Y, thing->pos.Z + thing->Height * 0.5);
	float red = 0, green = 0, blue = 0;
	for (FLightNode* node = thing->CurSection->lighthead; node != nullptr; node = node->nextLight)
	{
		const FDynamicLight* light = node->lightsource;
		if (light == nullptr || !light->shownToPlayer || !light->active)
			continue;
		// Render threads only read the owner; the main thread clears one
		// that is being destroyed.
		const AActor* owner = Destroyed(light->targetActor) ? nullptr : light->targetActor;
		if ((light->lightFlags & LF_DONTLIGHTSELF) && owner == thing)
			continue;
		if (light->lightFlags & LF_LIGHTONLYTARGET)
		{
			if (owner != thing || (light->lightFlags & LF_DONTLIGHTACTORS))
				continue;
		}
		else if (light->lightFlags & LF_DONTLIGHTACTORS)
		{
			continue;
		}
		const double radius = 2.0 * light->intensity;
		const TVector3<double> delta = light->Pos - centre;
		const double distanceSquared = delta.X * delta.X + delta.Y * delta.Y + delta.Z * delta.Z;
		if (radius <= 0 || distanceSquared > radius * radius)
			continue;
		const float attenuation = float(1.0 - std::sqrt(distanceSquared) / radius);
		if (attenuation <= 0)
			continue;
		red += light->colorArgs[0] * attenuation / 255.0f;
		green += light->colorArgs[1] * attenuation / 255.0f;
		blue += light->colorArgs[2] * attenuation / 255.0f;
	}
	const uint32_t r = uint32_t(std::clamp(red * 255.0f, 0.0f, 255.0f));
	const uint32_t g = uint32_t(std::clamp(green * 255.0f, 0.0f, 255.0f));
	const uint32_t b = uint32_t(std::clamp(blue * 255.0f, 0.0f, 255.0f));
	return (r << 16) | (g << 8) | b;
}

}

void RenderSprite::Project(RenderThread* thread, AActor* thing, const TVector3<double>& pos, FSoftwareTexture* tex,
	const TVector2<double>& spriteScale, int renderflags, WaterFakeSide fakeside, F3DFloor* fakefloor,
	F3DFloor* fakeceiling, sector_t* /*current_sector*/, int lightlevel, bool foggy, FDynamicColormap* basecolormap,
	bool isSpriteShadow)
{
	if (tex == nullptr || tex->GetGameTexture() == nullptr)
		return;
	FGameTexture* gameTexture = tex->GetGameTexture();
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;

	const double xFactor = spriteScale.X / tex->GetScaleX();
	double offset = 0;
	if (thing != nullptr)
		offset = float((thing->renderflags2 & RF2_FLIPSPRITEOFFSETX) ? -thing->SpriteOffset.X : thing->SpriteOffset.X);
	const int pictureWidth = gameTexture->GetTexelWidth();
	const int leftOffset = gameTexture->GetTexelLeftOffset(1);
	const double leftEdge = ((renderflags & RF_XFLIP) ? pictureWidth - leftOffset - 1 : leftOffset) * xFactor;

	const TVector2<double> dir(vp.Sin, -vp.Cos);
	const TVector2<double> t(pos.X - vp.Pos.X, pos.Y - vp.Pos.Y);
	const TVector2<double> p1 = t + dir * (offset - leftEdge);
	const TVector2<double> p2 = p1 + dir * (pictureWidth * xFactor);
	FWallCoords wallc;
	if (wallc.Init(thread, p1, p2))
		return;

	const double topOffset = gameTexture->GetTexelTopOffset(1) / tex->GetScaleY();
	const double scaledHeight = gameTexture->GetTexelHeight() / tex->GetScaleY();
	const double topZ = pos.Z + topOffset * spriteScale.Y;
	const double bottomZ = pos.Z + (topOffset - scaledHeight) * spriteScale.Y;

	sector_t* heightSector = nullptr;
	if (HiddenByHeightSector(thing, pos, topZ, bottomZ, fakeside, heightSector))
		return;

	const double yFactor = spriteScale.Y / tex->GetScaleY();
	double upscale = 1;
	if (*gl_texture_hqresizemode != 0 && *gl_texture_hqresizemult >= 1 && (*gl_texture_hqresize_targets & 0x2))
		upscale = *gl_texture_hqresizemult;
	const double yStep = yFactor / upscale;
	const double floorClip = thing != nullptr ? thing->Floorclip : 0;

	RenderSprite* sprite = thread->frameMemory->NewObject<RenderSprite>();
	sprite->coords = wallc;
	sprite->drawScale = yStep;
	sprite->portalUniq = thread->portal->portalUniq;
	sprite->screenYScale = float(viewport->invZToScale * yStep / wallc.depthLeft);
	sprite->floorClipTexels = floorClip / yFactor;
	sprite->textureMid = gameTexture->GetTexelTopOffset(1) + (pos.Z - (vp.Pos.Z + floorClip / upscale)) / yStep;
	sprite->firstColumn = int16_t(std::max<int>(thread->portal->windowLeft, wallc.screenLeft));
	sprite->endColumn = int16_t(std::min<int>(thread->portal->windowRight, wallc.screenRight));
	sprite->heightSector = heightSector;
	sprite->spriteSector = thing != nullptr ? thing->Sector : nullptr;
	sprite->spriteSection = thing != nullptr ? thing->CurSection : nullptr;
	sprite->worldPos = TVector3<float>(float(pos.X), float(pos.Y), float(pos.Z));
	sprite->bottomZ = float(bottomZ);
	sprite->topZ = float(topZ);
	sprite->viewDepth = wallc.depthLeft;
	sprite->inverseDepth = 1.0f / wallc.depthLeft;
	sprite->viewDeltaX = float(t.X);
	sprite->viewDeltaY = float(t.Y);

	uint16_t flags = uint16_t(renderflags & (RF_XFLIP | RF_YFLIP));
	const bool mirrored = (thread->portal->viewMirrorFlags & 0x1) != 0;
	const bool spriteFlip = thing != nullptr && (thing->renderflags & RF_SPRITEFLIP) != 0;
	if (mirrored != spriteFlip)
		flags ^= SpriteXFlip;
	const bool bright = thing != nullptr && (thing->flags5 & MF5_BRIGHT) != 0;
	if (bright || (renderflags & RF_FULLBRIGHT))
		flags |= SpriteFullBright;
	sprite->spriteFlags = flags;

	sprite->style = thing != nullptr ? thing->RenderStyle : LegacyRenderStyles[STYLE_Normal];
	if (thing != nullptr && (thing->renderflags & RF_ORVIKTRANS) && UseVanillaTransparency())
		sprite->style = LegacyRenderStyles[STYLE_Normal];
	sprite->spriteFillColor = thing != nullptr ? thing->fillcolor : 0;
	sprite->spriteTranslation = thing != nullptr ? thing->Translation : 0;
	sprite->waterSide = fakeside;
	sprite->alphaF = thing != nullptr ? float(thing->Alpha) : 1.0f;
	sprite->fake3DFloor = fakefloor;
	sprite->fake3DCeiling = fakeceiling;
	sprite->picture = tex;
	sprite->isFoggy = foggy;

	FDynamicColormap* colormap = basecolormap;
	if (sprite->style == LegacyRenderStyles[STYLE_Add] && colormap != nullptr && (colormap->fadeColor & 0xFFFFFF) != 0)
		colormap = GetSpecialLights(colormap->lightColor, 0, colormap->desaturation);
	const bool fullbright = !foggy && (sprite->spriteFlags & SpriteFullBright);

	if (isSpriteShadow)
	{
		sprite->style = LegacyRenderStyles[STYLE_TranslucentStencil];
		sprite->spriteFillColor = 0;
		sprite->alphaF *= 0.5f;
	}

	sprite->dynamicLightColor = SpriteDynamicLight(thing);

	sprite->light.SetColormap(thread, wallc.depthLeft, lightlevel, foggy, colormap, fullbright,
		InvertsColormap(sprite->style), (sprite->style.flags & STYLEF_FadeToBlack) != 0, false, false);
	thread->spriteList->Push(sprite);
}

void RenderSprite::Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int /*minZ*/, int /*maxZ*/,
	Fake3DTranslucent /*clip3DFloor*/)
{
	SpriteDrawerArgs drawerargs;
	drawerargs.dynamicLight = dynamicLightColor;
	if (!drawerargs.SetStyle(thread->viewport.get(), style, alphaF, FTranslationID::fromInt(int(spriteTranslation)),
			spriteFillColor, light))
		return;

	// Columns a portal line in front hides get an empty range.
	int16_t* portalClip = thread->frameMemory->AllocArray<int16_t>(MaxViewWidth);
	RenderTranslucentPass* pass = thread->translucentPass.get();
	for (int x = std::max<int>(firstColumn, 0); x < std::min<int>(endColumn, MaxViewWidth); x++)
		portalClip[x] = pass->ClipSpriteColumnWithPortals(x, this) ? clipTop[x] : clipBottom[x];

	ProjectedWallLight spriteLight;
	spriteLight.spriteLight = 1;
	spriteLight.x = coords.screenLeft;
	spriteLight.lightLeft = 0;
	spriteLight.lightStep = 0;
	drawerargs.DrawMasked(thread, topZ - floorClipTexels, drawScale, (spriteFlags & SpriteXFlip) != 0,
		(spriteFlags & SpriteYFlip) != 0, coords, firstColumn, endColumn, spriteLight, picture, portalClip, clipTop,
		style);
}

}
