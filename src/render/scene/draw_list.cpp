// Which list a wall or flat of a view goes to, the copies made in the
// frame's arena, and drawing a list in collection order.
#include "render/scene/draw_list.h"

#include <cmath>
#include <new>

#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/render_data_arena.h"
#include "render/scene/render_stats.h"
#include "render/scene/sprite.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/wall.h"
#include "utility/render_style.h"
#include "world/actor.h"

HWWall* HWDrawList::NewWall()
{
	auto* wall = new (RenderDataAllocator.Alloc(sizeof(HWWall))) HWWall;
	drawitems.Push({DrawType_WALL, int(walls.Push(wall))});
	return wall;
}

HWFlat* HWDrawList::NewFlat()
{
	auto* flat = new (RenderDataAllocator.Alloc(sizeof(HWFlat))) HWFlat;
	drawitems.Push({DrawType_FLAT, int(flats.Push(flat))});
	return flat;
}

HWSprite* HWDrawList::NewSprite()
{
	auto* sprite = new (RenderDataAllocator.Alloc(sizeof(HWSprite))) HWSprite;
	drawitems.Push({DrawType_SPRITE, int(sprites.Push(sprite))});
	return sprite;
}

void HWDrawList::DoDraw(HWDrawInfo* di, FRenderState& state, bool translucent, int index)
{
	const HWDrawItem& item = drawitems[unsigned(index)];
	switch (item.rendertype)
	{
	case DrawType_WALL:
	{
		HWWall* wall = walls[unsigned(item.index)];
		HWWallDispatcher dispatcher(di);
		wallRenderTime.Clock();
		wall->DrawWall(&dispatcher, state, translucent);
		wallRenderTime.Unclock();
		break;
	}
	case DrawType_FLAT:
	{
		HWFlat* flat = flats[unsigned(item.index)];
		flatRenderTime.Clock();
		flat->DrawFlat(di, state, translucent);
		flatRenderTime.Unclock();
		break;
	}
	case DrawType_SPRITE:
	{
		HWSprite* sprite = sprites[unsigned(item.index)];
		spriteRenderTime.Clock();
		sprite->DrawSprite(di, state, translucent);
		spriteRenderTime.Unclock();
		break;
	}
	}
}

void HWDrawList::Draw(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	for (unsigned i = 0; i < drawitems.Size(); i++)
	{
		DoDraw(di, state, translucent, int(i));
	}
}

void HWDrawList::DrawWalls(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	HWWallDispatcher dispatcher(di);
	wallRenderTime.Clock();
	for (HWWall* wall : walls)
	{
		wall->DrawWall(&dispatcher, state, translucent);
	}
	wallRenderTime.Unclock();
}

void HWDrawList::DrawFlats(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	flatRenderTime.Clock();
	for (HWFlat* flat : flats)
	{
		flat->DrawFlat(di, state, translucent);
	}
	flatRenderTime.Unclock();
}

void HWDrawInfo::AddWall(HWWall* wall)
{
	int list;
	if (wall->flags & HWF_TRANSLUCENT)
	{
		list = DrawList_Translucent;
	}
	else
	{
		const bool masked = WallPassClass[wall->type] != 1 && wall->texture != nullptr && TextureIsMasked(wall->texture);
		if ((wall->flags & HWF_SKYHACK) && wall->type == WallMiddle)
			list = DrawList_MaskedWallsOffset;
		else
			list = masked ? DrawList_MaskedWalls : DrawList_PlainWalls;
	}
	*drawLists[list].NewWall() = *wall;
}

void HWDrawInfo::AddMirrorSurface(HWWall* wall)
{
	wall->type = WallMirrorSurface;
	HWWall* copy = drawLists[DrawList_TranslucentBorder].NewWall();
	*copy = *wall;
	copy->vertexCount = 0;
	// The environment map is looked up by the wall's normal, which the
	// shader takes from the texture coordinates.
	const float dx = copy->glseg.x2 - copy->glseg.x1;
	const float dy = copy->glseg.y2 - copy->glseg.y1;
	const float length = std::sqrt(dx * dx + dy * dy);
	const float nx = length > 0 ? dy / length : 0;
	const float ny = length > 0 ? -dx / length : 0;
	for (texcoord& corner : copy->texCoords) corner = {nx, ny};
	copy->MakeVertices(false);
	if (copy->seg != nullptr && copy->seg->sidedef != nullptr && copy->seg->sidedef->AttachedDecals != nullptr)
	{
		if (level != nullptr && level->lights != nullptr && !(fullbrightFlags & 1)) copy->SetupLights(this, lightdata);
		copy->ProcessDecals(this);
	}
	// Those lights served the decals only.
	copy->dynLightIndex = -1;
}

void HWDrawInfo::AddFlat(HWFlat* flat, bool fog)
{
	int list;
	const bool fromPlanes3D = (flat->renderFlags & SSRF_RENDER3DPLANES) != 0;
	// Anything short of fully opaque, single precision.
	constexpr float Opaque = 1.f - 1.1920929e-7f;
	if (flat->renderStyle != STYLE_Translucent || flat->alpha < Opaque || fog || flat->texture == nullptr)
	{
		list = fromPlanes3D ? DrawList_Translucent : DrawList_TranslucentBorder;
	}
	else if (TextureIsTranslucent(flat->texture))
	{
		if (flat->stack)
			list = DrawList_TranslucentBorder;
		else if (fromPlanes3D && flat->plane.plane.normal.X == 0 && flat->plane.plane.normal.Y == 0)
			list = DrawList_Translucent;
		else
			list = DrawList_PlainFlats;
	}
	else
	{
		list = TextureIsMasked(flat->texture) && (fromPlanes3D || flat->stack) ? DrawList_MaskedFlats : DrawList_PlainFlats;
	}
	*drawLists[list].NewFlat() = *flat;
}

void HWDrawInfo::AddSprite(HWSprite* sprite, bool translucent)
{
	// Only models and wall sprites of actors draw in the solid list: a flat
	// or face sprite's edges need blending against what lies behind.
	// The wall, flat and reserved sprite-type bits.
	constexpr uint32_t SpriteTypeMask = 0x7000;
	int list;
	if (translucent || sprite->actor == nullptr ||
		(sprite->modelFrame == nullptr && (sprite->actor->renderflags & SpriteTypeMask) != RF_WALLSPRITE))
	{
		list = DrawList_Translucent;
	}
	else
	{
		list = DrawList_Models;
	}
	*drawLists[list].NewSprite() = *sprite;
}
