// The pieces of polyobjects standing in subsectors: each polyobject's walls
// split along the level's BSP, so that the renderers draw every piece in the
// subsector it stands in. The pieces live from the first frame after a move
// until the next move takes them apart.

#include <cmath>
#include <cstdint>

#include "level/level_locals.h"
#include "level/level_object.h"
#include "level/nodes/node_builder.h"
#include "level/nodes/polyobject_bsp.h"
#include "level/polyobjects.h"
#include "utility/dmath.h"

namespace
{

// Nodes released by a move wait here for the next link: polyobjects that
// move every tic would otherwise allocate their pieces anew each frame.
// Chained through pnext. Game thread only, like every user of the pieces.
FPolyNode* FreePolyNodes = nullptr;
unsigned FreePolyNodeCount = 0;

// The split's two seg lists, kept so that their buffers are reused.
TArray<FPolySeg>& SplitList(int side)
{
	static TArray<FPolySeg> lists[2];
	return lists[side];
}

// A seg end this close to a partition counts as on it: a door flush with its
// track stays whole instead of leaving slivers on the other side.
constexpr double OnPartition = 0.3125;

FPolyNode* NewPolyNode()
{
	FPolyNode* node = FreePolyNodes;
	if (node != nullptr)
	{
		FreePolyNodes = node->pnext;
		FreePolyNodeCount--;
	}
	else
	{
		node = new FPolyNode;
	}
	node->state = FPolyNode::InUse;
	node->poly = nullptr;
	node->pnext = node->pprev = node->snext = nullptr;
	node->subsector = nullptr;
	node->segs.Clear();
	return node;
}

bool IsSubsector(const void* node)
{
	return (uintptr_t(node) & 1) != 0;
}

subsector_t* AsSubsector(void* node)
{
	return reinterpret_cast<subsector_t*>(uintptr_t(node) & ~uintptr_t(1));
}

// The fixed-point side test of the BSP, so that a centre spot on a partition
// goes to the same side on every platform: 1 when the 64-bit cross product
// scaled down by 2^32 is positive.
int32_t ToClampedFixed(double value)
{
	const double scaled = value * 65536.;
	if (!(scaled > -2147483648.)) return INT32_MIN;
	if (scaled >= 2147483647.) return INT32_MAX;
	return int32_t(scaled);
}

int PointOnNodeSide(const DVector2& point, const node_t& node)
{
	const __int128 dy = __int128(ToClampedFixed(point.Y)) - node.y;
	const __int128 dx = __int128(node.x) - ToClampedFixed(point.X);
	const __int128 product = dy * node.dx + dx * node.dy;
	return product >= (__int128(1) << 32) ? 1 : 0;
}

void GrowBox(float box[4], const float other[4])
{
	if (other[BOXTOP] > box[BOXTOP]) box[BOXTOP] = other[BOXTOP];
	if (other[BOXBOTTOM] < box[BOXBOTTOM]) box[BOXBOTTOM] = other[BOXBOTTOM];
	if (other[BOXLEFT] < box[BOXLEFT]) box[BOXLEFT] = other[BOXLEFT];
	if (other[BOXRIGHT] > box[BOXRIGHT]) box[BOXRIGHT] = other[BOXRIGHT];
}

void LinkIntoSubsector(FPolyObj* poly, FPolyNode* node, subsector_t* sub)
{
	node->subsector = sub;
	node->pprev = nullptr;
	node->pnext = sub->polys;
	if (sub->polys != nullptr) sub->polys->pprev = node;
	sub->polys = node;
	node->snext = poly->subsectorlinks;
	poly->subsectorlinks = node;
	if (sub->BSP != nullptr) sub->BSP->Dirty = true;
}

// Puts each seg of the node on the side of the partition it lies on,
// cutting the ones that cross it.
void DistributeSegs(const FPolyNode* pnode, const node_t& bsp, int centerSide)
{
	TArray<FPolySeg>& front = SplitList(0);
	TArray<FPolySeg>& back = SplitList(1);
	front.Clear();
	back.Clear();
	TArray<FPolySeg>* lists[2] = { &front, &back };
	const double nx = bsp.x / 65536., ny = bsp.y / 65536.;
	const double dx = bsp.dx / 65536., dy = bsp.dy / 65536.;
	const double length = dm_sqrt(dx * dx + dy * dy);
	const auto distance = [&](const DVector2& point) {
		return length > 0 ? std::fabs(-dy * (point.X - nx) + dx * (point.Y - ny)) / length : 0.;
	};
	for (const FPolySeg& seg : pnode->segs)
	{
		const bool onFirst = distance(seg.v1) <= OnPartition;
		const bool onSecond = distance(seg.v2) <= OnPartition;
		if (onFirst && onSecond)
		{
			lists[centerSide]->Push(seg);
			continue;
		}
		if (onFirst)
		{
			lists[PointOnNodeSide(seg.v2, bsp)]->Push(seg);
			continue;
		}
		if (onSecond)
		{
			lists[PointOnNodeSide(seg.v1, bsp)]->Push(seg);
			continue;
		}
		const int side1 = PointOnNodeSide(seg.v1, bsp);
		const int side2 = PointOnNodeSide(seg.v2, bsp);
		if (side1 == side2)
		{
			lists[side1]->Push(seg);
			continue;
		}
		const double sx = seg.v2.X - seg.v1.X, sy = seg.v2.Y - seg.v1.Y;
		const double denominator = dx * sy - dy * sx;
		const double t = denominator != 0 ? (dy * (seg.v1.X - nx) - dx * (seg.v1.Y - ny)) / denominator : -1;
		if (denominator == 0 || t < 0 || t > 1)
		{
			lists[side1]->Push(seg);
			continue;
		}
		const DVector2 cut = { seg.v1.X + t * sx, seg.v1.Y + t * sy };
		lists[side1]->Push({ seg.v1, cut, seg.wall });
		lists[side2]->Push({ cut, seg.v2, seg.wall });
	}
}

// Follows the node's segs down the BSP, splitting the node where its segs
// lie on both sides, and grows each node's child boxes (and the caller's
// box) to hold the pieces, so that the renderers' box checks see them.
void SplitPoly(FPolyObj* poly, FPolyNode* pnode, void* node, float bbox[4])
{
	if (IsSubsector(node))
	{
		LinkIntoSubsector(poly, pnode, AsSubsector(node));
		float box[4];
		box[BOXTOP] = box[BOXRIGHT] = 1.1754944e-38f;
		box[BOXBOTTOM] = box[BOXLEFT] = 3.4028235e38f;
		for (const FPolySeg& seg : pnode->segs)
		{
			for (const DVector2& point : { seg.v1, seg.v2 })
			{
				const float point4[4] = { float(point.Y), float(point.Y), float(point.X), float(point.X) };
				GrowBox(box, point4);
			}
		}
		GrowBox(bbox, box);
		return;
	}
	node_t& bsp = *static_cast<node_t*>(node);
	DistributeSegs(pnode, bsp, PointOnNodeSide(poly->CenterSpot, bsp));
	if (SplitList(1).Size() == 0)
	{
		SplitPoly(poly, pnode, bsp.children[0], bsp.bbox[0]);
	}
	else if (SplitList(0).Size() == 0)
	{
		SplitPoly(poly, pnode, bsp.children[1], bsp.bbox[1]);
	}
	else
	{
		// The lists are shared by the whole recursion: each node takes its
		// copy before going deeper.
		FPolyNode* backNode = NewPolyNode();
		backNode->poly = poly;
		backNode->segs = SplitList(1);
		pnode->segs = SplitList(0);
		SplitPoly(poly, backNode, bsp.children[1], bsp.bbox[1]);
		SplitPoly(poly, pnode, bsp.children[0], bsp.bbox[0]);
	}
	GrowBox(bbox, bsp.bbox[0]);
	GrowBox(bbox, bsp.bbox[1]);
}

}

void FreePolyNode(FPolyNode* node)
{
	node->segs.Clear();
	node->pnext = FreePolyNodes;
	FreePolyNodes = node;
	FreePolyNodeCount++;
}

unsigned PolyNodeFreeListSize()
{
	return FreePolyNodeCount;
}

void FPolyObj::ClearSubsectorLinks()
{
	while (subsectorlinks != nullptr)
	{
		FPolyNode* node = subsectorlinks;
		subsectorlinks = node->snext;
		subsector_t* sub = node->subsector;
		if (node->pnext != nullptr) node->pnext->pprev = node->pprev;
		if (node->pprev != nullptr) node->pprev->pnext = node->pnext;
		else if (sub != nullptr) sub->polys = node->pnext;
		if (sub != nullptr && sub->BSP != nullptr) sub->BSP->Dirty = true;
		node->state = FPolyNode::Released;
		FreePolyNode(node);
	}
}

void FPolyObj::CreateSubsectorLinks()
{
	// A record the loader never spawned has no walls to place.
	if (Level == nullptr || Sidedefs.Size() == 0) return;
	FPolyNode* node = NewPolyNode();
	node->poly = this;
	node->segs.Resize(Sidedefs.Size());
	for (unsigned i = 0; i < Sidedefs.Size(); i++)
	{
		side_t* side = Sidedefs[i];
		const line_t* line = side->linedef;
		const bool front = line->sidedef[0] == side;
		const vertex_t* first = front ? line->v1 : line->v2;
		const vertex_t* second = front ? line->v2 : line->v1;
		node->segs[i] = { first->p, second->p, side };
	}
	// Without nodes there is no tree to split along: the whole polyobject
	// stands in its centre subsector, as with the old rendering links.
	if ((Level->i_compatflags & COMPATF_POLYOBJ) || Level->nodes.Size() == 0)
	{
		if (CenterSubsector != nullptr) LinkIntoSubsector(this, node, CenterSubsector);
		else FreePolyNode(node);
		return;
	}
	float box[4] = { -3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f };
	SplitPoly(this, node, &Level->nodes.Last(), box);
}

void PO_LinkToSubsectors(FLevelLocals* level)
{
	for (FPolyObj& poly : level->Polyobjects)
	{
		if (poly.subsectorlinks == nullptr) poly.CreateSubsectorLinks();
	}
}

void FLevelLocals::ClearAllSubsectorLinks()
{
	for (FPolyObj& poly : Polyobjects) poly.ClearSubsectorLinks();
	while (FreePolyNodes != nullptr)
	{
		FPolyNode* node = FreePolyNodes;
		FreePolyNodes = node->pnext;
		delete node;
	}
	FreePolyNodeCount = 0;
}
