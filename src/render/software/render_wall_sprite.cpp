#include "render/software/render_wall_sprite.h"

#include <algorithm>

#include "render/software/colormaps.h"
#include "render/software/drawer_args.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/viewport.h"
#include "render/software/visible_sprite_list.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/viewpoint.h"

namespace swrenderer
{

void RenderWallSprite::Project(RenderThread* thread, AActor* thing, const TVector3<double>& pos,
	FSoftwareTexture* picture, const TVector2<double>& scale, int renderflags, int lightlevel, bool foggy,
	FDynamicColormap* basecolormap)
{
	if (picture == nullptr || picture->GetGameTexture() == nullptr)
		return;
	const FGameTexture* gameTexture = picture->GetGameTexture();
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	const RenderPortal* renderportal = thread->portal.get();

	// The picture stands across the actor's facing.
	const DAngle across = thing->Angles.Yaw + DAngle::fromDeg(90);
	const TVector2<double> direction(across.Cos(), across.Sin());
	const double leftEdge = scale.X * gameTexture->GetTexelLeftOffset(1) / picture->GetScaleX();
	const double width = scale.X * gameTexture->GetDisplayWidth();
	const TVector2<double> left = TVector2<double>(pos.X - vp.Pos.X, pos.Y - vp.Pos.Y) - direction * leftEdge;
	const TVector2<double> right = left + direction * width;
	FWallCoords coords;
	if (coords.Init(thread, left, right))
		return;
	if (coords.screenLeft >= renderportal->windowRight || coords.screenRight <= renderportal->windowLeft)
		return;

	auto* vis = thread->frameMemory->NewObject<RenderWallSprite>();
	vis->portalUniq = renderportal->portalUniq;
	vis->firstColumn = int16_t(std::max<int>(coords.screenLeft, renderportal->windowLeft));
	vis->endColumn = int16_t(std::min<int>(coords.screenRight, renderportal->windowRight));
	vis->screenYScale = float(scale.Y);
	vis->spriteSector = thing->Sector;
	vis->floorClipTexels = 0;
	vis->worldPos = TVector3<float>(float(pos.X), float(pos.Y), float(pos.Z));
	vis->topZ = float(pos.Z + scale.Y * gameTexture->GetTexelTopOffset(1) / picture->GetScaleY());
	vis->bottomZ = float(vis->topZ - scale.Y * gameTexture->GetDisplayHeight());
	vis->viewDeltaX = float(pos.X - vp.Pos.X);
	vis->viewDeltaY = float(pos.Y - vp.Pos.Y);
	vis->viewDepth = float((pos.X - vp.Pos.X) * vp.TanCos + (pos.Y - vp.Pos.Y) * vp.TanSin);
	vis->inverseDepth = 1 / vis->viewDepth;
	const bool bright = (thing->flags5 & MF5_BRIGHT) != 0;
	vis->spriteFlags = uint16_t((renderflags & (SpriteXFlip | SpriteYFlip | SpriteFullBright)) | (bright ? SpriteFullBright : 0));
	vis->style = thing->RenderStyle;
	vis->spriteTranslation = thing->Translation;
	vis->spriteFillColor = thing->fillcolor;
	vis->alphaF = float(thing->Alpha);
	vis->picture = picture;
	vis->coords = coords;
	vis->isFoggy = foggy;

	// An additive picture takes no fade colour: it would add the fog too.
	if (vis->style == LegacyRenderStyles[STYLE_Add] && basecolormap != nullptr
		&& (basecolormap->fadeColor & 0xFFFFFF) != 0)
		basecolormap = GetSpecialLights(basecolormap->lightColor, 0, basecolormap->desaturation);
	const bool fullbright = !foggy && (vis->spriteFlags & SpriteFullBright) != 0;
	vis->light.SetColormap(thread, vis->viewDepth, lightlevel, foggy, basecolormap, fullbright,
		InvertsColormap(vis->style), (vis->style.flags & STYLEF_FadeToBlack) != 0, false, false);
	thread->spriteList->Push(vis);
}

void RenderWallSprite::Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int /*minZ*/,
	int /*maxZ*/, Fake3DTranslucent /*clip3DFloor*/)
{
	const int x1 = std::max<int>(firstColumn, coords.screenLeft);
	const int x2 = std::min<int>(endColumn, coords.screenRight);
	if (x1 >= x2)
		return;

	SpriteDrawerArgs drawerargs;
	if (!drawerargs.SetStyle(thread->viewport.get(), style, alphaF, FTranslationID::fromInt(int(spriteTranslation)),
			spriteFillColor, light))
		return;

	// A column behind a portal line of the view keeps nothing open.
	int16_t* bottom = thread->frameMemory->AllocArray<int16_t>(MaxViewWidth);
	RenderTranslucentPass* pass = thread->translucentPass.get();
	for (int x = x1; x < x2; x++)
		bottom[x] = pass->ClipSpriteColumnWithPortals(x, this) ? clipTop[x] : clipBottom[x];

	ProjectedWallLight spriteLight;
	spriteLight.spriteLight = 1;
	spriteLight.x = coords.screenLeft;
	drawerargs.DrawMasked(thread, topZ, screenYScale, (spriteFlags & SpriteXFlip) != 0, (spriteFlags & SpriteYFlip) != 0,
		coords, x1, x2, spriteLight, picture, bottom, clipTop, style);
}

}
