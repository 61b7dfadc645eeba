#pragma once
// Touching lists: each pairing of an actor with a sector (or line portal) it
// overlaps is one node that sits in the actor's list and in the sector's
// mirror list at once. Nodes come from one process-wide arena and are pooled.

#include "level/level_locals.h"

class AActor;

struct msecnode_t
{
	sector_t* sector;
	// Null while a list is rebuilt marks a node that is no longer touched.
	AActor* thing;
	msecnode_t* thingprev;
	msecnode_t* thingnext;
	msecnode_t* listprev;
	// Also links the free list.
	msecnode_t* listnext;
	// Scratch mark of the sector movers.
	bool visited;
};

struct portnode_t
{
	FLinePortal* portal;
	AActor* thing;
	portnode_t* thingprev;
	portnode_t* thingnext;
	portnode_t* listprev;
	portnode_t* listnext;
	bool visited;
};

// One pool serves both node types.
static_assert(sizeof(msecnode_t) == sizeof(portnode_t));

// The mirror lists. The sector record keeps only the touching list; the render,
// sector-portal and line-portal lists are held in a side table keyed by their
// owner until those records carry heads of their own.
struct FTouchingList
{
	using Node = msecnode_t;
	using Container = sector_t;
	static msecnode_t* Head(const sector_t* sector) { return static_cast<msecnode_t*>(sector->touching_thinglist); }
	static void SetHead(sector_t* sector, msecnode_t* node) { sector->touching_thinglist = node; }
};

struct FRenderList
{
	using Node = msecnode_t;
	using Container = sector_t;
	static msecnode_t* Head(const sector_t* sector);
	static void SetHead(sector_t* sector, msecnode_t* node);
};

struct FSectorPortalList
{
	using Node = msecnode_t;
	using Container = sector_t;
	static msecnode_t* Head(const sector_t* sector);
	static void SetHead(sector_t* sector, msecnode_t* node);
};

struct FPortalLineList
{
	using Node = portnode_t;
	using Container = FLinePortal;
	static portnode_t* Head(const FLinePortal* portal);
	static void SetHead(FLinePortal* portal, portnode_t* node);
};

// Forgets the side-table heads; for level tear-down, once every actor is
// unlinked.
void P_ClearTouchingSideTables();

msecnode_t* P_GetSecnode();
void P_PutSecnode(msecnode_t* node);

// The nodes in the pool's arena so far (free or in use); steady-state
// linking must not grow it.
size_t P_SecnodeArenaCount();

template<class List>
typename List::Node* P_AddSecnode(typename List::Container* container, AActor* thing, typename List::Node* nextnode);
template<class List>
typename List::Node* P_DelSecnode(typename List::Node* node);
template<class List>
void P_DelSeclist(typename List::Node* node);

msecnode_t* P_CreateSecNodeList(AActor* thing, double radius, msecnode_t* oldlist, bool renderList);

portnode_t* P_AddPortalnode(FLinePortal* portal, AActor* thing, portnode_t* nextnode);
portnode_t* P_DelPortalnode(portnode_t* node);

// The blockmap link records share the node arena.
void* P_AllocBlockNodeMemory(size_t size);
