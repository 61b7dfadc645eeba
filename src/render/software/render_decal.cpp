#include "render/software/render_decal.h"

#include <cmath>

#include "level/mapload/map_records.h"
#include "objects/object.h"
#include "render/software/colormaps.h"
#include "render/software/draw_segment.h"
#include "render/software/drawer_args.h"
#include "render/software/light_visibility.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "render/software/wall_coords.h"
#include "simulation/movement/decals.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

namespace swrenderer
{

namespace
{

constexpr uint32_t LineUpperUnpegged = 0x8;
constexpr uint32_t LineLowerUnpegged = 0x10;

bool IsDestroyed(const DObject* object)
{
	return (object->Flags & FlagDestroyed) != 0;
}

// The world height the decal's Z counts from: the texture anchor its
// relative mode names.
double DecalHeight(const DBaseDecal* decal, const seg_t* seg)
{
	const sector_t* back = seg->backsector != nullptr ? seg->backsector : seg->frontsector;
	// A decal on a 3D floor's side counts from the floor's model sector; one
	// that lost it counts from the wall's own sector.
	const sector_t* front = (decal->RenderFlags & DECAL_CLIP_MASK) == DECAL_CLIP_MID && decal->Sector != nullptr
		? decal->Sector
		: seg->frontsector;
	const uint32_t lineFlags = seg->linedef->flags;
	switch (decal->RenderFlags & DECAL_REL_MASK)
	{
	case DECAL_REL_UPPER:
		return decal->Z + ((lineFlags & LineUpperUnpegged) ? front : back)->GetPlaneTexZ(sector_t::ceiling);
	case DECAL_REL_LOWER:
		return decal->Z
			+ ((lineFlags & LineLowerUnpegged) ? front->GetPlaneTexZ(sector_t::ceiling) : back->GetPlaneTexZ(sector_t::floor));
	case DECAL_REL_MID:
		return decal->Z
			+ ((lineFlags & LineLowerUnpegged) ? front->GetPlaneTexZ(sector_t::floor) : front->GetPlaneTexZ(sector_t::ceiling));
	default:
		return decal->Z;
	}
}

}

void RenderDecal::RenderDecals(RenderThread* thread, DrawSegment* clipper, seg_t* seg, sector_t* frontsector,
	const int16_t* cliptop, const int16_t* clipbottom, bool pass)
{
	if (seg->sidedef == nullptr)
		return;
	// Render threads only read the list: a decal being destroyed is passed
	// over and its links are left for the main thread.
	for (DObject* object = seg->sidedef->AttachedDecals; object != nullptr;)
	{
		auto* decal = static_cast<DBaseDecal*>(object);
		if (!IsDestroyed(decal))
			Render(thread, decal, clipper, seg, frontsector, cliptop, clipbottom, pass);
		object = decal->WallNext.ForceGet();
	}
}

void RenderDecal::Render(RenderThread* thread, DBaseDecal* decal, DrawSegment* clipper, seg_t* seg,
	sector_t* frontsector, const int16_t* cliptop, const int16_t* clipbottom, bool pass)
{
	if ((decal->RenderFlags & DECAL_INVISIBLE) || !viewactive || decal->PicNum.GetIndex() <= 0)
		return;

	const double height = DecalHeight(decal, seg);
	FSoftwareTexture* picture = GetPalettedSWTexture(decal->PicNum, true, false, false);
	if (picture == nullptr || picture->GetGameTexture() == nullptr)
		return;
	const FGameTexture* gameTexture = picture->GetGameTexture();

	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	const TVector2<double> position = decal->GetXY(seg->sidedef);
	const line_t* line = seg->linedef;
	const double length = std::hypot(line->delta.X, line->delta.Y);
	const TVector2<double> direction = length != 0 ? TVector2<double>(line->delta.X / length, line->delta.Y / length)
												   : TVector2<double>(0, 0);
	const double leftEdge = gameTexture->GetTexelLeftOffset(0) * decal->ScaleX;
	const double rightEdge = (gameTexture->GetTexelWidth() - gameTexture->GetTexelLeftOffset(0)) * decal->ScaleX;
	const TVector2<double> view(vp.Pos.X, vp.Pos.Y);
	FWallCoords coords;
	if (coords.Init(thread, position - direction * leftEdge - view, position + direction * rightEdge - view))
		return;
	if (coords.screenLeft >= clipper->x2 || coords.screenRight <= clipper->x1)
		return;

	// The rows each drawing round may use and the wall part whose light the
	// decal takes.
	const RenderOpaquePass* opaque = thread->opaquePass.get();
	struct Round
	{
		const int16_t* top;
		const int16_t* bottom;
	};
	Round rounds[2];
	int roundCount = 1;
	int part = 1;
	const uint32_t clipMode = decal->RenderFlags & DECAL_CLIP_MASK;
	if (pass)
	{
		if (clipMode == DECAL_CLIP_UPPER || clipMode == DECAL_CLIP_LOWER)
			return;
		rounds[0] = { cliptop, clipbottom };
	}
	else if (clipMode == DECAL_CLIP_MID)
	{
		return;
	}
	else if (clipMode == DECAL_CLIP_LOWER)
	{
		rounds[0] = { opaque->openBottom, clipbottom };
		part = 2;
	}
	else if (clipMode == DECAL_CLIP_UPPER)
	{
		rounds[0] = { cliptop, opaque->openTop };
		part = 0;
	}
	else if (seg->backsector != nullptr)
	{
		// Above and below the opening of a two-sided line.
		rounds[0] = { cliptop, opaque->openTop };
		rounds[1] = { opaque->openBottom, clipbottom };
		roundCount = 2;
	}
	else
	{
		rounds[0] = { cliptop, clipbottom };
	}

	ProjectedWallLight wallLight;
	wallLight.SetColormap(frontsector, seg, part);
	wallLight.SetLightLeft(thread, coords);
	FDynamicColormap* basecolormap = wallLight.GetBaseColormap();
	if (decal->RenderStyle == LegacyRenderStyles[STYLE_Add] && basecolormap != nullptr
		&& (basecolormap->fadeColor & 0xFFFFFF) != 0)
		basecolormap = GetSpecialLights(basecolormap->lightColor, 0, basecolormap->desaturation);

	// Decals fade with the wall's light at the nearest depth a wall may have.
	ColormapLight light;
	light.SetColormap(thread, 1.0 / 128, wallLight.GetLightLevel(), wallLight.GetFoggy(), basecolormap,
		(decal->RenderFlags & DECAL_FULLBRIGHT) != 0, false, false, false, false);
	const double topZ = height + gameTexture->GetTexelTopOffset(1) * decal->ScaleY;
	for (int i = 0; i < roundCount; i++)
	{
		SpriteDrawerArgs drawerargs;
		if (!drawerargs.SetStyle(viewport, decal->RenderStyle, float(decal->Alpha),
				FTranslationID::fromInt(int(decal->Translation)), decal->AlphaColor, light))
			continue;
		drawerargs.DrawMasked(thread, topZ, decal->ScaleY, (decal->RenderFlags & DECAL_FLIPX) != 0,
			(decal->RenderFlags & DECAL_FLIPY) != 0, coords, clipper->x1, clipper->x2, wallLight, picture,
			rounds[i].bottom, rounds[i].top, decal->RenderStyle);
	}
}

}
