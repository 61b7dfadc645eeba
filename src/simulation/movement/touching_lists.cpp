// The touching-list node pool, the add/delete operations and the builders of
// an actor's sector lists and render lists.

#include "simulation/movement/touching_lists.h"

#include <algorithm>
#include <unordered_map>

#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/movement/blockmap_iterators.h"
#include "level/sector_portals.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/world_links.h"
#include "utility/engine_errors.h"
#include "utility/memory_arena.h"

namespace
{

// Never shrunk: nodes go back to the free lists, not to the arena, so that an
// actor moving in the steady state allocates nothing.
FMemArena& NodeArena()
{
	static FMemArena arena(10240);
	return arena;
}

msecnode_t* FreeSecnodes;
size_t ArenaNodeCount;

// Entries are kept when a list empties, so relinking does not allocate.
std::unordered_map<const void*, msecnode_t*>& RenderHeads()
{
	static std::unordered_map<const void*, msecnode_t*> heads;
	return heads;
}

std::unordered_map<const void*, msecnode_t*>& SectorPortalHeads()
{
	static std::unordered_map<const void*, msecnode_t*> heads;
	return heads;
}

std::unordered_map<const void*, portnode_t*>& PortalLineHeads()
{
	static std::unordered_map<const void*, portnode_t*> heads;
	return heads;
}

template<class Map>
auto LookUpHead(Map& map, const void* key) -> typename Map::mapped_type
{
	auto found = map.find(key);
	return found == map.end() ? nullptr : found->second;
}

[[noreturn]] void MissingContainer(AActor* thing)
{
	I_FatalError("AddSecnode of 0 for %s\n", thing != nullptr ? thing->GetClass()->TypeName() : "(null)");
}

} // namespace

msecnode_t* FRenderList::Head(const sector_t* sector) { return LookUpHead(RenderHeads(), sector); }
void FRenderList::SetHead(sector_t* sector, msecnode_t* node) { RenderHeads()[sector] = node; }
msecnode_t* FSectorPortalList::Head(const sector_t* sector) { return LookUpHead(SectorPortalHeads(), sector); }
void FSectorPortalList::SetHead(sector_t* sector, msecnode_t* node) { SectorPortalHeads()[sector] = node; }
portnode_t* FPortalLineList::Head(const FLinePortal* portal) { return LookUpHead(PortalLineHeads(), portal); }
void FPortalLineList::SetHead(FLinePortal* portal, portnode_t* node) { PortalLineHeads()[portal] = node; }

void P_ClearTouchingSideTables()
{
	RenderHeads().clear();
	SectorPortalHeads().clear();
	PortalLineHeads().clear();
}

void* P_AllocBlockNodeMemory(size_t size)
{
	return NodeArena().Alloc(size);
}

msecnode_t* P_GetSecnode()
{
	if (FreeSecnodes != nullptr)
	{
		msecnode_t* node = FreeSecnodes;
		FreeSecnodes = node->listnext;
		return node;
	}
	ArenaNodeCount++;
	return static_cast<msecnode_t*>(NodeArena().Alloc(sizeof(msecnode_t)));
}

void P_PutSecnode(msecnode_t* node)
{
	node->listnext = FreeSecnodes;
	FreeSecnodes = node;
}

size_t P_SecnodeArenaCount()
{
	return ArenaNodeCount;
}

namespace
{

template<class Node>
Node* GetNode()
{
	return reinterpret_cast<Node*>(P_GetSecnode());
}

template<class Node>
void PutNode(Node* node)
{
	P_PutSecnode(reinterpret_cast<msecnode_t*>(node));
}

template<class Node, class Container>
void SetContainer(Node* node, Container* container)
{
	if constexpr (std::is_same_v<Node, msecnode_t>) node->sector = container;
	else node->portal = container;
}

template<class Node>
auto* ContainerOf(Node* node)
{
	if constexpr (std::is_same_v<Node, msecnode_t>) return node->sector;
	else return node->portal;
}

template<class List>
typename List::Node* LinkNewNode(typename List::Container* container, AActor* thing, typename List::Node* nextnode)
{
	using Node = typename List::Node;
	Node* node = GetNode<Node>();
	node->visited = false;
	SetContainer(node, container);
	node->thing = thing;
	node->thingprev = nullptr;
	node->thingnext = nextnode;
	if (nextnode != nullptr) nextnode->thingprev = node;
	node->listprev = nullptr;
	node->listnext = List::Head(container);
	if (node->listnext != nullptr) node->listnext->listprev = node;
	List::SetHead(container, node);
	return node;
}

} // namespace

template<class List>
typename List::Node* P_AddSecnode(typename List::Container* container, AActor* thing, typename List::Node* nextnode)
{
	if (container == nullptr)
	{
		MissingContainer(thing);
	}
	for (typename List::Node* node = nextnode; node != nullptr; node = node->thingnext)
	{
		if (ContainerOf(node) == container)
		{
			// Still touched: keep the node through the rebuild.
			node->thing = thing;
			return nextnode;
		}
	}
	return LinkNewNode<List>(container, thing, nextnode);
}

template<class List>
typename List::Node* P_DelSecnode(typename List::Node* node)
{
	if (node == nullptr)
	{
		return nullptr;
	}
	if (node->thingprev != nullptr) node->thingprev->thingnext = node->thingnext;
	if (node->thingnext != nullptr) node->thingnext->thingprev = node->thingprev;
	if (node->listprev != nullptr) node->listprev->listnext = node->listnext;
	else List::SetHead(ContainerOf(node), node->listnext);
	if (node->listnext != nullptr) node->listnext->listprev = node->listprev;
	typename List::Node* next = node->thingnext;
	PutNode(node);
	return next;
}

template<class List>
void P_DelSeclist(typename List::Node* node)
{
	while (node != nullptr)
	{
		node = P_DelSecnode<List>(node);
	}
}

template msecnode_t* P_AddSecnode<FTouchingList>(sector_t*, AActor*, msecnode_t*);
template msecnode_t* P_AddSecnode<FRenderList>(sector_t*, AActor*, msecnode_t*);
template msecnode_t* P_AddSecnode<FSectorPortalList>(sector_t*, AActor*, msecnode_t*);
template msecnode_t* P_DelSecnode<FTouchingList>(msecnode_t*);
template msecnode_t* P_DelSecnode<FRenderList>(msecnode_t*);
template msecnode_t* P_DelSecnode<FSectorPortalList>(msecnode_t*);
template portnode_t* P_DelSecnode<FPortalLineList>(portnode_t*);
template void P_DelSeclist<FTouchingList>(msecnode_t*);
template void P_DelSeclist<FRenderList>(msecnode_t*);
template void P_DelSeclist<FSectorPortalList>(msecnode_t*);
template void P_DelSeclist<FPortalLineList>(portnode_t*);

namespace
{

template<class List>
msecnode_t* CreateSecNodeList(AActor* thing, double radius, msecnode_t* list)
{
	for (msecnode_t* node = list; node != nullptr; node = node->thingnext)
	{
		node->thing = nullptr;
	}

	const FBoundingBox box(thing->pos.X, thing->pos.Y, radius);
	FBlockLinesIterator it(thing->Level, box);
	while (line_t* line = it.Next())
	{
		if (box.left >= line->bbox[BOXRIGHT] || box.right <= line->bbox[BOXLEFT] ||
			box.top <= line->bbox[BOXBOTTOM] || box.bottom >= line->bbox[BOXTOP])
		{
			continue;
		}
		if (BoxOnLineSide(box, line) != -1)
		{
			continue;
		}
		list = P_AddSecnode<List>(line->frontsector, thing, list);
		if (line->backsector != nullptr)
		{
			list = P_AddSecnode<List>(line->backsector, thing, list);
		}
	}
	list = P_AddSecnode<List>(thing->Sector, thing, list);

	msecnode_t* node = list;
	while (node != nullptr)
	{
		if (node->thing != nullptr)
		{
			node = node->thingnext;
			continue;
		}
		if (node == list)
		{
			list = node->thingnext;
		}
		node = P_DelSecnode<List>(node);
	}
	return list;
}

} // namespace

msecnode_t* P_CreateSecNodeList(AActor* thing, double radius, msecnode_t* oldlist, bool renderList)
{
	return renderList ? CreateSecNodeList<FRenderList>(thing, radius, oldlist)
					  : CreateSecNodeList<FTouchingList>(thing, radius, oldlist);
}

portnode_t* P_AddPortalnode(FLinePortal* portal, AActor* thing, portnode_t* nextnode)
{
	if (portal == nullptr)
	{
		MissingContainer(thing);
	}
	return LinkNewNode<FPortalLineList>(portal, thing, nextnode);
}

portnode_t* P_DelPortalnode(portnode_t* node)
{
	return P_DelSecnode<FPortalLineList>(node);
}

void AActor::ClearRenderSectorList()
{
	P_DelSeclist<FSectorPortalList>(PortalSectorNodes);
	PortalSectorNodes = nullptr;
}

void AActor::ClearRenderLineList()
{
	P_DelSeclist<FPortalLineList>(PortalLineNodes);
	PortalLineNodes = nullptr;
}

namespace
{

// The line portals an actor's sprite may hang across.
void AddNearPortalLines(AActor* actor)
{
	FLevelLocals* Level = actor->Level;
	const TVector3<double>& pos = actor->pos;
	const FPortalCellGrid& grid = Level->portalCells;
	if (!grid.hasPortalLines || Level->linePortals.Size() == 0)
	{
		return;
	}
	const FBlockmap& bmap = Level->blockmap;
	const int cellx = BlockmapCell(pos.X, bmap.bmaporgx), celly = BlockmapCell(pos.Y, bmap.bmaporgy);
	if (cellx < 0 || celly < 0 || cellx >= bmap.bmapwidth || celly >= bmap.bmapheight || cellx >= grid.width
		|| celly >= grid.height || !grid.cells[unsigned(cellx + celly * grid.width)].nearPortalLines)
	{
		return;
	}
	// Sprites reach a little beyond the actor's box, but never further than
	// one cell, which is all nearPortalLines vouches for.
	const double reach = std::min(1.5 * actor->radius, 128.);
	const FBoundingBox box(pos.X, pos.Y, reach);
	for (FLinePortal& portal : Level->linePortals)
	{
		if (portal.mType == LinePortalType::Visual)
		{
			continue;
		}
		const line_t* line = portal.mOrigin;
		if (box.left < line->bbox[BOXRIGHT] && box.right > line->bbox[BOXLEFT] && box.top > line->bbox[BOXBOTTOM]
			&& box.bottom < line->bbox[BOXTOP] && BoxOnLineSide(box, line) != 0)
		{
			actor->PortalLineNodes = P_AddPortalnode(&portal, actor, actor->PortalLineNodes);
		}
	}
}

} // namespace

namespace
{

// The rebuild, out of line: the actors with nothing to rebuild, most of
// them, pay for none of its set-up.
[[gnu::noinline]] void RebuildRenderSectorList(AActor* actor)
{
	actor->ClearRenderLineList();
	AddNearPortalLines(actor);

	P_DelSeclist<FSectorPortalList>(actor->PortalSectorNodes);
	actor->PortalSectorNodes = nullptr;

	const auto sectorBeyond = [actor](const FSectorPortal* portal) {
		subsector_t* subsector = actor->Level->PointInSubsector(
			actor->pos.X + portal->mDisplacement.X, actor->pos.Y + portal->mDisplacement.Y);
		sector_t* sector = subsector != nullptr ? subsector->sector : nullptr;
		if (sector == nullptr)
		{
			MissingContainer(actor);
		}
		return sector;
	};

	sector_t* sector = actor->Sector;
	double lastHeight = -LINEOPEN_MAX;
	while (sector != nullptr && !PortalBlocksMovement(sector, sector_t::ceiling))
	{
		const FSectorPortal* portal = SectorPortal(sector, sector_t::ceiling);
		const double z = portal->mPlaneZ;
		if (z <= lastHeight || z > actor->pos.Z + actor->Height + 64)
		{
			break;
		}
		sector = sectorBeyond(portal);
		actor->PortalSectorNodes = P_AddSecnode<FSectorPortalList>(sector, actor, actor->PortalSectorNodes);
		lastHeight = z;
	}

	sector = actor->Sector;
	lastHeight = LINEOPEN_MAX;
	while (sector != nullptr && !PortalBlocksMovement(sector, sector_t::floor))
	{
		const FSectorPortal* portal = SectorPortal(sector, sector_t::floor);
		const double z = portal->mPlaneZ;
		if (z >= lastHeight || z < actor->pos.Z - 64)
		{
			break;
		}
		sector = sectorBeyond(portal);
		actor->PortalSectorNodes = P_AddSecnode<FSectorPortalList>(sector, actor, actor->PortalSectorNodes);
		lastHeight = z;
	}
}

} // namespace

void AActor::UpdateRenderSectorList()
{
	if (flags & MF_NOSECTOR)
	{
		return;
	}
	// Every actor asks each tic, and in most maps none has anything to
	// rebuild: no portal line in the level, no linked plane portal above or
	// below, and empty lists left from the last tic.
	if (PortalLineNodes == nullptr && PortalSectorNodes == nullptr &&
		(!Level->portalCells.hasPortalLines || Level->linePortals.Size() == 0) && Sector != nullptr &&
		((uint32_t(Sector->planes[sector_t::floor].Flags) | uint32_t(Sector->planes[sector_t::ceiling].Flags)) &
			PLANEF_LINKED) == 0)
	{
		return;
	}
	RebuildRenderSectorList(this);
}
