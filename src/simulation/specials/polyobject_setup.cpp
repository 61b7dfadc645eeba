// Polyobjects from their start lines or explicit lines, start spots and
// anchors.
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/line_specials.h"
#include "level/mapload/map_loader.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/world_links.h"
#include "utility/printf.h"
#include "utility/stable_sort.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr uint32_t NoSide = 0xFFFFFFFFu;

// The walk list of IterFindPolySides, kept between loads so that its
// storage is reused.
TArray<vertex_t*>& PolyWalkVertices()
{
	static TArray<vertex_t*> vertices;
	return vertices;
}

bool ContainsFromEnd(const TArray<vertex_t*>& list, const vertex_t* vertex)
{
	for (unsigned i = list.Size(); i-- > 0;)
	{
		if (list[i] == vertex) return true;
	}
	return false;
}

bool IsPolySpot(const FMapThing& thing)
{
	return thing.EdNum != 0 && thing.EdNum != -1 && thing.info != nullptr && thing.info->Type == nullptr
		&& thing.info->Special >= SMT_PolyAnchor && thing.info->Special <= SMT_PolySpawnHurt;
}

// Crushing and hurting polyobjects take their strength from the spot's
// health; the default health of 1 gives the classic crush of 3.
int SetPolyobjDamage(int type, int damage)
{
	if (type == SMT_PolySpawn) return 0;
	if (damage == 1) return 3;
	if (damage > 1) return 1000000;
	return -damage;
}

// A spot's health as the whole-number damage value; health beyond the int32
// range saturates instead of overflowing the conversion.
int HealthToDamage(double health)
{
	if (!(health == health)) return 0;
	if (health >= 2147483647.) return INT32_MAX;
	if (health <= -2147483648.) return INT32_MIN;
	return int(health);
}

}

void MapLoader::InitSideLists()
{
	for (unsigned i = 0; i < Level->sides.Size(); i++)
	{
		const line_t* line = Level->sides[i].linedef;
		if (line != nullptr && (line->special == Polyobj_StartLine || line->special == Polyobj_ExplicitLine))
		{
			KnownPolySides.Push(int(i));
		}
	}
}

void MapLoader::IterFindPolySides(FPolyObj* po, side_t* side)
{
	TArray<vertex_t*>& walk = PolyWalkVertices();
	walk.Clear();
	const line_t* startLine = side->linedef;
	walk.Push(startLine->sidedef[0] == side ? startLine->v1 : startLine->v2);
	for (unsigned i = 0; i < walk.Size(); i++)
	{
		const unsigned vertex = unsigned(walk[i] - Level->vertexes.Data());
		if (vertex >= sidetemp.Size()) continue;
		for (uint32_t s = sidetemp[vertex].b.first; s != NoSide && s < Level->sides.Size(); s = sidetemp[s].b.next)
		{
			side_t* found = &Level->sides[s];
			po->Sidedefs.Push(found);
			const line_t* line = found->linedef;
			vertex_t* end = line->sidedef[0] == found ? line->v2 : line->v1;
			if (!ContainsFromEnd(walk, end)) walk.Push(end);
		}
	}
}

void MapLoader::SpawnPolyobj(int index, int tag, int type, int damage)
{
	FPolyObj* po = &Level->Polyobjects[unsigned(index)];
	po->Level = Level;

	for (int sideNumber : KnownPolySides)
	{
		side_t* side = &Level->sides[unsigned(sideNumber)];
		po->bBlocked = false;
		po->PortalLevel = 0;
		line_t* line = side->linedef;
		if (line->special != Polyobj_StartLine || line->args[0] != tag) continue;
		if (po->Sidedefs.Size() > 0)
		{
			Printf("\034GSpawnPolyobj: Polyobj %d already spawned.\n", tag);
			return;
		}
		line->special = 0;
		line->args[0] = 0;
		IterFindPolySides(po, side);
		po->MirrorNum = line->args[1];
		po->crush = SetPolyobjDamage(type, damage);
		po->bHurtOnTouch = type == SMT_PolySpawnHurt;
		po->tag = tag;
		po->seqType = line->args[2] >= 0 && line->args[2] < 4096 ? line->args[2] : 0;
		break;
	}

	if (po->Sidedefs.Size() == 0)
	{
		for (int sideNumber : KnownPolySides)
		{
			side_t* side = &Level->sides[unsigned(sideNumber)];
			const line_t* line = side->linedef;
			if (line->special != Polyobj_ExplicitLine || line->args[0] != tag) continue;
			if (line->args[1] == 0)
			{
				Printf("\034GSpawnPolyobj: Explicit line missing order number in poly %d, linedef %d.\n", tag,
					line->Index());
				return;
			}
			po->Sidedefs.Push(side);
		}
		// Stable, so lines sharing an order number keep the map's order on
		// every platform.
		StableSort(po->Sidedefs, [](const side_t* a, const side_t* b) { return a->linedef->args[1] < b->linedef->args[1]; });
		if (po->Sidedefs.Size() == 0)
		{
			Printf("\034GSpawnPolyobj: Poly %d does not exist\n", tag);
			return;
		}
		po->crush = SetPolyobjDamage(type, damage);
		po->bHurtOnTouch = type == SMT_PolySpawnHurt;
		po->tag = tag;
		po->seqType = po->Sidedefs[0]->linedef->args[3];
		po->MirrorNum = po->Sidedefs[0]->linedef->args[2];
	}

	validcount++;
	for (side_t* side : po->Sidedefs)
	{
		line_t* line = side->linedef;
		if (line->validcount == validcount) continue;
		if (line->portalindex >= 0 && unsigned(line->portalindex) < Level->linePortals.Size())
		{
			const FLinePortal& portal = Level->linePortals[unsigned(line->portalindex)];
			if (portal.mDefFlags & 0x2)
			{
				const uint8_t level = portal.mType == 3 ? 2 : 1;
				if (po->PortalLevel < level) po->PortalLevel = level;
			}
		}
		line->validcount = validcount;
		po->Linedefs.Push(line);
		if (!ContainsFromEnd(po->Vertices, line->v1)) po->Vertices.Push(line->v1);
		if (!ContainsFromEnd(po->Vertices, line->v2)) po->Vertices.Push(line->v2);
	}
	po->Sidedefs.ShrinkToFit();
	po->Linedefs.ShrinkToFit();
	po->Vertices.ShrinkToFit();
}

void MapLoader::TranslateToStartSpot(int tag, const DVector2& origin)
{
	FPolyObj* po = nullptr;
	for (FPolyObj& candidate : Level->Polyobjects)
	{
		if (candidate.tag == tag)
		{
			po = &candidate;
			break;
		}
	}
	if (po == nullptr)
	{
		Printf("\034GTranslateToStartSpot: Unable to match polyobj tag: %d\n", tag);
		return;
	}
	if (po->Sidedefs.Size() == 0)
	{
		Printf("\034GTranslateToStartSpot: Anchor point located without a StartSpot point: %d\n", tag);
		return;
	}
	po->OriginalPts.Resize(po->Vertices.Size());
	po->PrevPts.Resize(po->Vertices.Size());
	const double dx = origin.X - po->StartSpot.X;
	const double dy = origin.Y - po->StartSpot.Y;
	for (side_t* side : po->Sidedefs) side->Flags |= WALLF_POLYOBJ;
	for (line_t* line : po->Linedefs)
	{
		line->bbox[BOXTOP] -= dy;
		line->bbox[BOXBOTTOM] -= dy;
		line->bbox[BOXLEFT] -= dx;
		line->bbox[BOXRIGHT] -= dx;
	}
	for (unsigned i = 0; i < po->Vertices.Size(); i++)
	{
		vertex_t* vertex = po->Vertices[i];
		vertex->set(vertex->fX() - dx, vertex->fY() - dy);
		po->OriginalPts[i] = { vertex->fX() - po->StartSpot.X, vertex->fY() - po->StartSpot.Y };
	}
	po->CalcCenter();
	po->CenterSubsector = PointInRenderSubsector(Level, int(po->CenterSpot.X * 65536), int(po->CenterSpot.Y * 65536));
}

void MapLoader::InitPolyBlockMap()
{
	Level->ClearPolyBlockMap();
	const FBlockmap& map = Level->blockmap;
	Level->PolyBlockMap.Resize(unsigned(std::max(0, map.bmapwidth * map.bmapheight)));
	for (FPolyBlock*& head : Level->PolyBlockMap) head = nullptr;
	for (FPolyObj& po : Level->Polyobjects) po.LinkPolyobj();
}

void MapLoader::PO_Init()
{
	TArray<FMapThing*> spots;
	int startSpots = 0;
	for (FMapThing& thing : MapThingsConverted)
	{
		if (!IsPolySpot(thing)) continue;
		spots.Push(&thing);
		if (thing.info->Special != SMT_PolyAnchor) startSpots++;
	}

	KnownPolySides.Clear();
	InitSideLists();

	Level->Polyobjects.Reset();
	Level->Polyobjects.Resize(unsigned(startSpots));
	for (FPolyObj& po : Level->Polyobjects) po.Level = Level;

	int index = 0;
	for (unsigned i = spots.Size(); i-- > 0;)
	{
		const FMapThing* thing = spots[i];
		if (thing->info->Special == SMT_PolyAnchor) continue;
		Level->Polyobjects[unsigned(index)].StartSpot = { thing->pos.X, thing->pos.Y };
		SpawnPolyobj(index, thing->angle, thing->info->Special, HealthToDamage(thing->Health));
		index++;
	}
	for (unsigned i = spots.Size(); i-- > 0;)
	{
		const FMapThing* thing = spots[i];
		if (thing->info->Special == SMT_PolyAnchor) TranslateToStartSpot(thing->angle, { thing->pos.X, thing->pos.Y });
	}
	for (const FPolyObj& po : Level->Polyobjects)
	{
		if (po.OriginalPts.Size() == 0) Printf("\034GPO_Init: StartSpot located without an Anchor point: %d\n", po.tag);
	}
	InitPolyBlockMap();
	KnownPolySides.Reset();

	for (subsector_t& sub : Level->subsectors)
	{
		for (uint32_t j = 0; j < sub.numlines; j++)
		{
			const seg_t& seg = sub.firstline[j];
			if (seg.sidedef != nullptr && (seg.sidedef->Flags & WALLF_POLYOBJ))
			{
				sub.flags |= SSECF_POLYORG;
				break;
			}
		}
	}
	for (line_t& line : Level->lines)
	{
		if (line.special == Polyobj_StartLine || line.special == Polyobj_ExplicitLine) line.special = 0;
	}
}
