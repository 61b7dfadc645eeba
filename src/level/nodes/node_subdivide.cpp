// The node builder's recursive subdivision: choosing a splitter for a set of
// segs, cutting the segs it crosses, closing the sides with minisegs and
// turning sets that no splitter divides into subsectors.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "level/nodes/node_builder.h"
#include "level/nodes/node_geometry.h"
#include "utility/stable_sort.h"

using namespace NodeGeometry;

// ---------------------------------------------------------------------------
// The event tree

FNodeBuilder::FEventTree::FEventTree() : Root(&Nil)
{
	Nil.Parent = Nil.Left = Nil.Right = &Nil;
}

FNodeBuilder::FEventTree::~FEventTree()
{
	DeleteAll();
	while (Spare != nullptr)
	{
		FEvent* next = Spare->Left;
		delete Spare;
		Spare = next;
	}
}

void FNodeBuilder::FEventTree::DeletionTraverser(FEvent* event)
{
	// Events arrive mostly in order along the splitter, so the tree can be
	// as deep as it is large; walk it without recursion.
	TArray<FEvent*> pending;
	if (event != &Nil) pending.Push(event);
	while (pending.Size() > 0)
	{
		FEvent* current = pending.Last();
		pending.Pop();
		if (current->Left != &Nil) pending.Push(current->Left);
		if (current->Right != &Nil) pending.Push(current->Right);
		current->Left = Spare;
		Spare = current;
	}
}

void FNodeBuilder::FEventTree::DeleteAll()
{
	DeletionTraverser(Root);
	Root = &Nil;
}

FNodeBuilder::FEventTree::FEvent* FNodeBuilder::FEventTree::GetNewNode()
{
	if (Spare != nullptr)
	{
		FEvent* event = Spare;
		Spare = event->Left;
		return event;
	}
	return new FEvent;
}

void FNodeBuilder::FEventTree::Insert(FEvent* event)
{
	FEvent* parent = &Nil;
	FEvent* current = Root;
	while (current != &Nil)
	{
		parent = current;
		current = event->Distance < current->Distance ? current->Left : current->Right;
	}
	event->Parent = parent;
	if (parent == &Nil) Root = event;
	else if (event->Distance < parent->Distance) parent->Left = event;
	else parent->Right = event;
	event->Left = event->Right = &Nil;
}

FNodeBuilder::FEventTree::FEvent* FNodeBuilder::FEventTree::FindEvent(double distance) const
{
	FEvent* current = Root;
	while (current != &Nil)
	{
		if (current->Distance == distance) return current;
		current = distance < current->Distance ? current->Left : current->Right;
	}
	return nullptr;
}

FNodeBuilder::FEventTree::FEvent* FNodeBuilder::FEventTree::GetMinimum()
{
	FEvent* current = Root;
	if (current == &Nil) return nullptr;
	while (current->Left != &Nil) current = current->Left;
	return current;
}

FNodeBuilder::FEventTree::FEvent* FNodeBuilder::FEventTree::Successor(FEvent* event) const
{
	if (event->Right != &Nil)
	{
		event = event->Right;
		while (event->Left != &Nil) event = event->Left;
		return event;
	}
	FEvent* parent = event->Parent;
	while (parent != &Nil && event == parent->Right)
	{
		event = parent;
		parent = parent->Parent;
	}
	return Real(parent);
}

FNodeBuilder::FEventTree::FEvent* FNodeBuilder::FEventTree::Predecessor(FEvent* event) const
{
	if (event->Left != &Nil)
	{
		event = event->Left;
		while (event->Right != &Nil) event = event->Right;
		return event;
	}
	FEvent* parent = event->Parent;
	while (parent != &Nil && event == parent->Left)
	{
		event = parent;
		parent = parent->Parent;
	}
	return Real(parent);
}

// ---------------------------------------------------------------------------
// Building the tree

void FNodeBuilder::BuildTree()
{
	ForcedBackSeg = NoIndex;
	ForcedMate = NoIndex;
	if (SegArray.Size() == 0) return;
	int bbox[4];
	CreateNode(0, SegArray.Size(), bbox);
	CreateSubsectorsForReal();
}

void FNodeBuilder::BuildMini(bool makeGLNodes)
{
	MakeGLNodes = makeGLNodes;
	GroupSegPlanesSimple();
	BuildTree();
}

uint32_t FNodeBuilder::CreateNode(uint32_t set, unsigned int count, int bbox[4])
{
	FBuildNode node;
	const int skip = int(count / 64);
	uint32_t splitseg = NoIndex;

	int selected = SelectSplitter(set, node, splitseg, skip, true);
	bool found = selected > 0;
	if (!found && count >= 64)
	{
		selected = SelectSplitter(set, node, splitseg, 1, true);
		found = selected > 0;
	}
	if (!found && selected < 0)
	{
		found = SelectSplitter(set, node, splitseg, skip, false) > 0;
		if (!found && count >= 64) found = SelectSplitter(set, node, splitseg, 1, false) > 0;
	}
	if (!found) found = CheckSubsector(set, node, splitseg);

	if (!found) return 0x80000000 | CreateSubsector(set, bbox);

	uint32_t set1, set2;
	unsigned int count1, count2;
	SplitSegs(set, node, splitseg, set1, set2, count1, count2);
	node.Child[0] = CreateNode(set1, count1, node.Box[0]);
	node.Child[1] = CreateNode(set2, count2, node.Box[1]);
	bbox[BOXTOP] = std::max(node.Box[0][BOXTOP], node.Box[1][BOXTOP]);
	bbox[BOXBOTTOM] = std::min(node.Box[0][BOXBOTTOM], node.Box[1][BOXBOTTOM]);
	bbox[BOXLEFT] = std::min(node.Box[0][BOXLEFT], node.Box[1][BOXLEFT]);
	bbox[BOXRIGHT] = std::max(node.Box[0][BOXRIGHT], node.Box[1][BOXRIGHT]);
	return NodeList.Push(node);
}

uint32_t FNodeBuilder::CreateSubsector(uint32_t set, int bbox[4])
{
	bbox[BOXTOP] = bbox[BOXRIGHT] = INT_MIN;
	bbox[BOXBOTTOM] = bbox[BOXLEFT] = INT_MAX;
	const uint32_t ssnum = SubsectorChains.Push(set);
	int count = 0;
	for (uint32_t seg = set; seg != NoIndex; seg = SegArray[seg].Next)
	{
		AddSegToBBox(bbox, SegArray[seg]);
		++count;
	}
	SegsDone += count;
	return ssnum;
}

void FNodeBuilder::CreateSubsectorsForReal()
{
	for (uint32_t chain : SubsectorChains)
	{
		const uint32_t first = OrderedSegs.Size();
		for (uint32_t seg = chain; seg != NoIndex; seg = SegArray[seg].Next) OrderedSegs.Push(seg);
		const uint32_t count = OrderedSegs.Size() - first;
		SortSegs(OrderedSegs.Data() + first, count);
		FBuiltSubsector subsector;
		subsector.FirstSeg = first;
		subsector.SegCount = count;
		SubsectorList.Push(subsector);
	}
}

void FNodeBuilder::SortSegs(uint32_t* first, uint32_t count)
{
	// Equal keys keep their chain order: the sort must not depend on the
	// standard library, or two platforms would emit different seg orders.
	auto category = [this](uint32_t segnum) {
		const FPrivSeg& seg = SegArray[segnum];
		if (seg.Line == -1) return 2;
		return seg.Back != nullptr && seg.Front == seg.Back ? 1 : 0;
	};
	StableSort(first, count, [&](uint32_t a, uint32_t b) {
		const int ca = category(a), cb = category(b);
		if (ca != cb) return ca < cb;
		if (ca == 2) return false;
		return SegArray[a].Line < SegArray[b].Line;
	});
}

// ---------------------------------------------------------------------------
// Choosing a splitter

int FNodeBuilder::SelectSplitter(uint32_t set, FBuildNode& node, uint32_t& splitseg, int step, bool nosplit)
{
	if (PlaneSeen.Size() > 0) std::memset(PlaneSeen.Data(), 0, PlaneSeen.Size());
	int bestValue = 0;
	uint32_t bestSeg = NoIndex;
	bool refused = false;
	int stepsLeft = 0;
	PackSet(set);

	for (uint32_t segnum = set; segnum != NoIndex; segnum = SegArray[segnum].Next)
	{
		stepsLeft--;
		if (stepsLeft > 0) continue;
		const int plane = SegArray[segnum].Plane;
		if (plane >= 0)
		{
			uint8_t& seen = PlaneSeen[unsigned(plane) >> 3];
			const uint8_t bit = uint8_t(1 << (plane & 7));
			if (seen & bit) continue;
			seen |= bit;
		}
		stepsLeft = step;
		SetNodeFromSeg(node, SegArray[segnum]);
		const int value = ScorePackedSet(node, nosplit);
		if (value > bestValue)
		{
			bestValue = value;
			bestSeg = segnum;
		}
		else if (value < 0)
		{
			refused = true;
		}
	}

	if (bestSeg == NoIndex) return refused ? -1 : 0;
	splitseg = bestSeg;
	SetNodeFromSeg(node, SegArray[bestSeg]);
	return 1;
}

void FNodeBuilder::SetNodeFromSeg(FBuildNode& node, const FPrivSeg& seg) const
{
	if (seg.Plane >= 0)
	{
		const FPlaneLine& plane = PlaneLines[seg.Plane];
		node.X = plane.X;
		node.Y = plane.Y;
		node.DX = plane.DX;
		node.DY = plane.DY;
		return;
	}
	const FPrivVert& v1 = VertexArray[seg.V1];
	const FPrivVert& v2 = VertexArray[seg.V2];
	node.X = v1.X;
	node.Y = v1.Y;
	node.DX = int64_t(v2.X) - v1.X;
	node.DY = int64_t(v2.Y) - v1.Y;
}

static void AddUniqueLoop(TArray<int>& loops, int loop)
{
	for (int existing : loops)
	{
		if (existing == loop) return;
	}
	loops.Push(loop);
}

void FNodeBuilder::PackSet(uint32_t set)
{
	SetSegs.Clear();
	SetX1.Clear();
	SetY1.Clear();
	SetX2.Clear();
	SetY2.Clear();
	for (uint32_t segnum = set; segnum != NoIndex; segnum = SegArray[segnum].Next)
	{
		const FPrivSeg& seg = SegArray[segnum];
		const FPrivVert& v1 = VertexArray[seg.V1];
		const FPrivVert& v2 = VertexArray[seg.V2];
		SetSegs.Push({ v1.X, v1.Y, v2.X, v2.Y, segnum, seg.Loop, seg.Line != -1, seg.Front == seg.Back });
		SetX1.Push(double(v1.X));
		SetY1.Push(double(v1.Y));
		SetX2.Push(double(v2.X));
		SetY2.Push(double(v2.Y));
	}
	// The padding lane repeats the last seg; its verdict is never read.
	if (SetSegs.Size() % 2 != 0)
	{
		SetX1.Push(SetX1.Last());
		SetY1.Push(SetY1.Last());
		SetX2.Push(SetX2.Last());
		SetY2.Push(SetY2.Last());
	}
	SetSides.Resize(SetX1.Size());
}

namespace
{
enum : uint8_t
{
	FarFront = 0,
	FarBack = 1,
	Near = 2,
};

// Two doubles a vector: SSE2 on x86-64, NEON on arm64. Each lane rounds as
// the scalar operation does (no fused multiply-add, see the build's
// floating-point options), so the verdicts are those of ClassifyLine's first
// test on every platform.
typedef double DoublePair __attribute__((vector_size(16)));
typedef long long MaskPair __attribute__((vector_size(16)));

// Both ends of each seg at least FarEnough from the node's line on one side,
// as most segs of a set are, or near it.
void ClassifyFarSegs(const double* x1, const double* y1, const double* x2, const double* y2, uint8_t* sides,
	unsigned count, double nodeX, double nodeY, double dx, double dy)
{
	const DoublePair vx = { nodeX, nodeX }, vy = { nodeY, nodeY };
	const DoublePair vdx = { dx, dx }, vdy = { dy, dy };
	const DoublePair far = { FarEnough, FarEnough }, nearBack = { -FarEnough, -FarEnough };
	const MaskPair nearLanes = { Near, Near };
	for (unsigned i = 0; i < count; i += 2)
	{
		DoublePair ax, ay, bx, by;
		std::memcpy(&ax, x1 + i, sizeof(ax));
		std::memcpy(&ay, y1 + i, sizeof(ay));
		std::memcpy(&bx, x2 + i, sizeof(bx));
		std::memcpy(&by, y2 + i, sizeof(by));
		const DoublePair s1 = (vy - ay) * vdx - (vx - ax) * vdy;
		const DoublePair s2 = (vy - by) * vdx - (vx - bx) * vdy;
		const MaskPair back = (s1 <= nearBack) & (s2 <= nearBack);
		const MaskPair front = (s1 >= far) & (s2 >= far);
		// A true comparison is -1 in every bit of its lane: Near, less two
		// in front, less one behind (never both).
		const MaskPair verdict = nearLanes + front * 2 + back;
		sides[i] = uint8_t(verdict[0]);
		sides[i + 1] = uint8_t(verdict[1]);
	}
}
} // namespace

int FNodeBuilder::Heuristic(FBuildNode& node, uint32_t set, bool honorNoSplit)
{
	PackSet(set);
	return ScorePackedSet(node, honorNoSplit);
}

int FNodeBuilder::ScorePackedSet(FBuildNode& node, bool honorNoSplit)
{
	// A seg kept whole is worth more than one that is cut; minisegs least.
	constexpr int SplitCost = 8;
	int score = 1000000;
	int segsInSet = 0;
	int counts[2] = { 0, 0 };
	int realSegs[2] = { 0, 0 };
	int specialSegs[2] = { 0, 0 };
	bool splitsProtectedLoop = false;
	TouchedLoops.Clear();
	ColinearLoops.Clear();
	const double dx = node.DX, dy = node.DY;
	const double nodeX = node.X, nodeY = node.Y;

	ClassifyFarSegs(SetX1.Data(), SetY1.Data(), SetX2.Data(), SetY2.Data(), SetSides.Data(), SetX1.Size(),
		nodeX, nodeY, dx, dy);
	// The forced seg goes behind whatever the test said of it.
	if (ForcedBackSeg != NoIndex)
	{
		for (unsigned i = 0; i < SetSegs.Size(); ++i)
		{
			if (SetSegs[i].Index == ForcedBackSeg) SetSides[i] = Near;
		}
	}

	// The far segs' shares, summed in registers: a count per side through
	// an index into memory makes every seg wait for the one before.
	int far = 0, farBack = 0, farReal = 0, farRealBack = 0, farSpecial = 0, farSpecialBack = 0;
	const uint8_t* verdicts = SetSides.Data();
	for (const FSetSeg& seg : SetSegs)
	{
		const int verdict = *verdicts++;
		if (verdict != Near)
		{
			const int real = seg.Real, special = seg.Real & seg.SameSides;
			far++;
			farBack += verdict;
			farReal += real;
			farRealBack += real & verdict;
			farSpecial += special;
			farSpecialBack += special & verdict;
			score += SplitCost / 4 + real * (SplitCost - SplitCost / 4);
			continue;
		}
		int sidev[2] = { 0, 0 };
		int side = 1;
		if (seg.Index != ForcedBackSeg)
		{
			FPrivVert v1, v2;
			v1.X = seg.X1;
			v1.Y = seg.Y1;
			v2.X = seg.X2;
			v2.Y = seg.Y2;
			side = ClassifyLine(node, &v1, &v2, sidev);
		}

		if (side >= 0)
		{
			if (seg.Loop != 0 && honorNoSplit && (sidev[0] == 0 || sidev[1] == 0))
			{
				if ((sidev[0] | sidev[1]) != 0) AddUniqueLoop(TouchedLoops, seg.Loop);
				else AddUniqueLoop(ColinearLoops, seg.Loop);
			}
			counts[side]++;
			if (seg.Real)
			{
				realSegs[side]++;
				if (seg.SameSides) specialSegs[side]++;
				score += SplitCost;
			}
			else
			{
				score += SplitCost / 4;
			}
		}
		else
		{
			if (seg.Loop != 0)
			{
				if (honorNoSplit) return -1;
				splitsProtectedLoop = true;
			}
			double frac = InterceptVector(node, SegArray[seg.Index]);
			if (frac < 0.001 || frac > 0.999)
			{
				double x = seg.X1, y = seg.Y1;
				x += frac * (double(seg.X2) - x);
				y += frac * (double(seg.Y2) - y);
				if (std::fabs(x - seg.X1) < SplitEndDistance && std::fabs(y - seg.Y1) < SplitEndDistance) return -1;
				if (std::fabs(x - seg.X2) < SplitEndDistance && std::fabs(y - seg.Y2) < SplitEndDistance) return -1;
				if (frac > 0.999) frac = 1 - frac;
				// A cut this close to an end leaves a sliver; the further in,
				// the smaller the penalty. Clamped only to stay within int.
				const double inverse = 1 / frac;
				const int penalty = inverse > 1e9 ? 1000000000 : inverse < -1e9 ? -1000000000 : int(inverse);
				score = std::max(score - penalty, 1);
			}
			counts[0]++;
			counts[1]++;
			if (seg.Real)
			{
				realSegs[0]++;
				realSegs[1]++;
				if (seg.SameSides)
				{
					specialSegs[0]++;
					specialSegs[1]++;
				}
			}
		}
		segsInSet++;
	}
	segsInSet += far;
	counts[0] += far - farBack;
	counts[1] += farBack;
	realSegs[0] += farReal - farRealBack;
	realSegs[1] += farRealBack;
	specialSegs[0] += farSpecial - farSpecialBack;
	specialSegs[1] += farSpecialBack;

	if (counts[0] == 0 || counts[1] == 0) return 0;
	// A side with only minisegs would become a subsector without walls.
	if (realSegs[0] == 0 || realSegs[1] == 0) return -1;
	if (honorNoSplit && (specialSegs[0] == realSegs[0] || specialSegs[1] == realSegs[1])) return -1;
	// A container loop that the splitter only touches must lie along it, or
	// the polyobject's area would be divided.
	for (int loop : TouchedLoops)
	{
		bool colinear = false;
		for (int other : ColinearLoops) colinear = colinear || other == loop;
		if (!colinear) return -1;
	}

	if (node.DX == 0 || node.DY == 0)
	{
		if (splitsProtectedLoop) score += segsInSet * 8;
		else score += segsInSet / 16;
	}
	return score + counts[0] + counts[1] - std::abs(counts[0] - counts[1]);
}

int FNodeBuilder::ClassifyLine(FBuildNode& node, const FPrivVert* v1, const FPrivVert* v2, int sidev[2])
{
	const double dx = node.DX, dy = node.DY;
	const double s1 = (double(node.Y) - double(v1->Y)) * dx - (double(node.X) - double(v1->X)) * dy;
	const double s2 = (double(node.Y) - double(v2->Y)) * dx - (double(node.X) - double(v2->X)) * dy;
	int nears;

	if (s1 <= -FarEnough)
	{
		if (s2 <= -FarEnough)
		{
			sidev[0] = sidev[1] = 1;
			return 1;
		}
		if (s2 >= FarEnough)
		{
			sidev[0] = 1;
			sidev[1] = -1;
			return -1;
		}
		nears = 1;
	}
	else if (s1 >= FarEnough)
	{
		if (s2 >= FarEnough)
		{
			sidev[0] = sidev[1] = -1;
			return 0;
		}
		if (s2 <= -FarEnough)
		{
			sidev[0] = -1;
			sidev[1] = 1;
			return -1;
		}
		nears = 1;
	}
	else
	{
		nears = 2 | (std::fabs(s2) < FarEnough ? 1 : 0);
	}

	const double length = dx * dx + dy * dy;
	auto exactSide = [length](double s) {
		// A splitter of no length has no line for a point to lie on.
		if (length != 0 && s * s / length < SideEpsilon) return 0;
		return s > 0 ? -1 : 1;
	};
	sidev[0] = (nears & 2) ? exactSide(s1) : (s1 > 0 ? -1 : 1);
	sidev[1] = (nears & 1) ? exactSide(s2) : (s2 > 0 ? -1 : 1);

	if ((sidev[0] | sidev[1]) == 0)
	{
		// On the splitter: in front when running with it.
		if (node.DX != 0)
		{
			return (node.DX > 0 && v2->X > v1->X) || (node.DX < 0 && v2->X < v1->X) ? 0 : 1;
		}
		return (node.DY > 0 && v2->Y > v1->Y) || (node.DY < 0 && v2->Y < v1->Y) ? 0 : 1;
	}
	if (sidev[0] <= 0 && sidev[1] <= 0) return 0;
	if (sidev[0] >= 0 && sidev[1] >= 0) return 1;
	return -1;
}

double FNodeBuilder::InterceptVector(const FBuildNode& node, const FPrivSeg& seg) const
{
	const FPrivVert& start = VertexArray[seg.V1];
	const FPrivVert& end = VertexArray[seg.V2];
	const double segDX = double(end.X) - double(start.X);
	const double segDY = double(end.Y) - double(start.Y);
	const double den = double(node.DY) * segDX - double(node.DX) * segDY;
	if (den == 0) return 0;
	const double num = (double(node.X) - double(start.X)) * double(node.DY)
		+ (double(start.Y) - double(node.Y)) * double(node.DX);
	return num / den;
}

// ---------------------------------------------------------------------------
// Forced splitters

bool FNodeBuilder::CheckSubsector(uint32_t set, FBuildNode& node, uint32_t& splitseg)
{
	sector_t* sector = nullptr;
	bool haveSector = false;
	uint32_t other = NoIndex;
	for (uint32_t segnum = set; segnum != NoIndex; segnum = SegArray[segnum].Next)
	{
		const FPrivSeg& seg = SegArray[segnum];
		if (seg.Line == -1) continue;
		if (!haveSector)
		{
			sector = seg.Front;
			haveSector = true;
		}
		else if (seg.Front != sector)
		{
			other = segnum;
			break;
		}
	}

	if (other == NoIndex) return MakeGLNodes && CheckSubsectorOverlappingSegs(set, node, splitseg);

	// Segs of several sectors would make a subsector of mixed sectors: put
	// the odd seg alone behind a splitter along itself.
	splitseg = NoIndex;
	SetNodeFromSeg(node, SegArray[other]);
	ForcedBackSeg = other;
	ForcedMate = NoIndex;
	if (!SegArray[other].PlaneFront)
	{
		node.X = int(node.X + node.DX);
		node.Y = int(node.Y + node.DY);
		node.DX = -node.DX;
		node.DY = -node.DY;
	}
	return Heuristic(node, set, false) > 0;
}

bool FNodeBuilder::CheckSubsectorOverlappingSegs(uint32_t set, FBuildNode& node, uint32_t& splitseg)
{
	for (uint32_t i = set; i != NoIndex; i = SegArray[i].Next)
	{
		if (SegArray[i].Line == -1) continue;
		const int v1 = SegArray[i].V1, v2 = SegArray[i].V2;
		for (uint32_t j = SegArray[i].Next; j != NoIndex; j = SegArray[j].Next)
		{
			if (SegArray[j].V1 != v1 || SegArray[j].V2 != v2) continue;
			uint32_t s1 = i, s2 = j;
			if (SegArray[j].Line == -1) std::swap(s1, s2);
			splitseg = NoIndex;
			return ShoveSegBehind(set, node, s2, s1);
		}
	}
	return false;
}

bool FNodeBuilder::ShoveSegBehind(uint32_t set, FBuildNode& node, uint32_t seg, uint32_t mate)
{
	SetNodeFromSeg(node, SegArray[seg]);
	ForcedBackSeg = seg;
	ForcedMate = mate;
	if (!SegArray[seg].PlaneFront)
	{
		node.X = int(node.X + node.DX);
		node.Y = int(node.Y + node.DY);
		node.DX = -node.DX;
		node.DY = -node.DY;
	}
	return Heuristic(node, set, false) > 0;
}

// ---------------------------------------------------------------------------
// Splitting

void FNodeBuilder::SplitSegs(uint32_t set, FBuildNode& node, uint32_t splitseg, uint32_t& outset0,
	uint32_t& outset1, unsigned int& count0, unsigned int& count1)
{
	outset0 = outset1 = NoIndex;
	count0 = count1 = 0;
	SplitEvents.DeleteAll();
	DeferredSegs.Clear();
	SharedSplits.Clear();

	while (set != NoIndex)
	{
		const uint32_t next = SegArray[set].Next;
		int sidev[2] = { 0, 0 };
		int side;
		bool forced = false;

		if (set == ForcedBackSeg)
		{
			ForcedBackSeg = NoIndex;
			forced = true;
			side = 1;
		}
		else
		{
			const FPrivSeg& seg = SegArray[set];
			side = ClassifyLine(node, &VertexArray[seg.V1], &VertexArray[seg.V2], sidev);
		}

		if (side == 0)
		{
			SegArray[set].Next = outset0;
			outset0 = set;
			count0++;
		}
		else if (side == 1)
		{
			SegArray[set].Next = outset1;
			outset1 = set;
			count1++;
		}
		else
		{
			// The seg crosses the splitter, so the cut lies on it; rounding
			// of nearly parallel lines must not put it beyond the seg's ends,
			// where the conversion below would leave the int range.
			const double frac = std::clamp(InterceptVector(node, SegArray[set]), 0.0, 1.0);
			const FPrivVert& start = VertexArray[SegArray[set].V1];
			const FPrivVert& end = VertexArray[SegArray[set].V2];
			FPrivVert cut;
			// The step along a seg can exceed the int range (ends more than
			// 32768 units apart); the cut itself lies between the ends.
			cut.X = int(start.X + int64_t(frac * (double(end.X) - double(start.X))));
			cut.Y = int(start.Y + int64_t(frac * (double(end.Y) - double(start.Y))));
			const int vertnum = VertexLookup->SelectVertexClose(cut);

			// Snapped onto one of its own ends: not a cut after all, and the
			// seg is placed once every other seg has found its side.
			if (vertnum == SegArray[set].V1 || vertnum == SegArray[set].V2)
			{
				DeferredSegs.Push(set);
				set = next;
				continue;
			}

			const uint32_t front = SplitSeg(set, vertnum, sidev[0]);
			SegArray[front].Next = outset0;
			outset0 = front;
			SegArray[set].Next = outset1;
			outset1 = set;
			count0++;
			count1++;

			const uint32_t partner = SegArray[set].Partner;
			if (partner != NoIndex)
			{
				const uint32_t partnerFront = SplitSeg(partner, vertnum, sidev[1]);
				SegArray[partnerFront].Next = SegArray[partner].Next;
				SegArray[partner].Next = partnerFront;
				SegArray[front].Partner = partnerFront;
				SegArray[partnerFront].Partner = front;
			}
			if (MakeGLNodes) AddIntersection(node, vertnum);
		}

		if (side >= 0 && MakeGLNodes) DoGLSegSplit(set, node, splitseg, outset0, outset1, sidev[0], sidev[1], forced);
		set = next;
	}

	for (uint32_t deferred : DeferredSegs)
	{
		int sidev[2] = { 0, 0 };
		const FPrivSeg& seg = SegArray[deferred];
		ClassifyLine(node, &VertexArray[seg.V1], &VertexArray[seg.V2], sidev);
		if (count0 != 0)
		{
			SegArray[deferred].Next = outset1;
			outset1 = deferred;
			count1++;
		}
		else
		{
			SegArray[deferred].Next = outset0;
			outset0 = deferred;
			count0 = 1;
		}
		if (MakeGLNodes) DoGLSegSplit(deferred, node, splitseg, outset0, outset1, sidev[0], sidev[1], false);
	}

	FixSplitSharers();
	if (MakeGLNodes) AddMinisegs(node, splitseg, outset0, outset1);
}

void FNodeBuilder::DoGLSegSplit(uint32_t set, FBuildNode& node, uint32_t splitseg, uint32_t& outset0,
	uint32_t& outset1, int sidev0, int sidev1, bool hack)
{
	if (sidev0 == 0)
	{
		const double distance1 = AddIntersection(node, SegArray[set].V1);
		if (sidev1 == 0)
		{
			const double distance2 = AddIntersection(node, SegArray[set].V2);
			FSplitShare share;
			share.Distance = distance1;
			share.Seg = set;
			share.Forward = distance2 > distance1;
			SharedSplits.Push(share);
		}
	}
	else if (sidev1 == 0)
	{
		AddIntersection(node, SegArray[set].V2);
	}

	if (!hack) return;

	// The forced seg stands alone behind the splitter; close it with a
	// miniseg running back along it.
	const uint32_t newback = AddMiniseg(SegArray[set].V2, SegArray[set].V1, NoIndex, set, splitseg);
	uint32_t newfront;
	if (ForcedMate == NoIndex)
	{
		newfront = AddMiniseg(SegArray[set].V1, SegArray[set].V2, newback, set, splitseg);
		SegArray[newfront].Next = outset0;
		outset0 = newfront;
	}
	else
	{
		newfront = ForcedMate;
		SegArray[newback].Partner = newfront;
	}
	sector_t* sector = SegArray[set].Front;
	SegArray[newfront].Front = SegArray[newfront].Back = sector;
	SegArray[newback].Front = SegArray[newback].Back = sector;
	SegArray[newback].Next = outset1;
	outset1 = newback;
}

uint32_t FNodeBuilder::SplitSeg(uint32_t segnum, int splitvert, int v1InFront)
{
	FPrivSeg newseg = SegArray[segnum];
	const uint32_t newnum = SegArray.Size();

	if (v1InFront > 0)
	{
		newseg.V1 = splitvert;
		RemoveSegFromVert2(segnum, SegArray[segnum].V2);
		SegArray[segnum].V2 = splitvert;
		SegArray[segnum].NextToV2 = VertexArray[splitvert].FirstEnd;
		VertexArray[splitvert].FirstEnd = segnum;
	}
	else
	{
		newseg.V2 = splitvert;
		RemoveSegFromVert1(segnum, SegArray[segnum].V1);
		SegArray[segnum].V1 = splitvert;
		SegArray[segnum].NextFromV1 = VertexArray[splitvert].FirstStart;
		VertexArray[splitvert].FirstStart = segnum;
	}

	newseg.NextFromV1 = VertexArray[newseg.V1].FirstStart;
	VertexArray[newseg.V1].FirstStart = newnum;
	newseg.NextToV2 = VertexArray[newseg.V2].FirstEnd;
	VertexArray[newseg.V2].FirstEnd = newnum;
	SegArray.Push(newseg);
	return newnum;
}

void FNodeBuilder::RemoveSegFromVert1(uint32_t segnum, int vertnum)
{
	FPrivVert& vertex = VertexArray[vertnum];
	if (vertex.FirstStart == segnum)
	{
		vertex.FirstStart = SegArray[segnum].NextFromV1;
		return;
	}
	uint32_t previous = vertex.FirstStart;
	while (previous != NoIndex && SegArray[previous].NextFromV1 != segnum) previous = SegArray[previous].NextFromV1;
	if (previous != NoIndex) SegArray[previous].NextFromV1 = SegArray[segnum].NextFromV1;
}

void FNodeBuilder::RemoveSegFromVert2(uint32_t segnum, int vertnum)
{
	FPrivVert& vertex = VertexArray[vertnum];
	if (vertex.FirstEnd == segnum)
	{
		vertex.FirstEnd = SegArray[segnum].NextToV2;
		return;
	}
	uint32_t previous = vertex.FirstEnd;
	while (previous != NoIndex && SegArray[previous].NextToV2 != segnum) previous = SegArray[previous].NextToV2;
	if (previous != NoIndex) SegArray[previous].NextToV2 = SegArray[segnum].NextToV2;
}

double FNodeBuilder::AddIntersection(const FBuildNode& node, int vertex)
{
	const FPrivVert& v = VertexArray[vertex];
	// Unnormalised: only the order of events along the splitter matters.
	const double distance = (double(v.X) - double(node.X)) * double(node.DX)
		+ (double(v.Y) - double(node.Y)) * double(node.DY);
	if (SplitEvents.FindEvent(distance) == nullptr)
	{
		FEventTree::FEvent* event = SplitEvents.GetNewNode();
		event->Distance = distance;
		event->Vertex = vertex;
		SplitEvents.Insert(event);
	}
	return distance;
}

void FNodeBuilder::FixSplitSharers()
{
	for (unsigned i = 0; i < SharedSplits.Size(); ++i)
	{
		uint32_t seg = SharedSplits[i].Seg;
		const bool forward = SharedSplits[i].Forward;
		FEventTree::FEvent* event = SplitEvents.FindEvent(SharedSplits[i].Distance);
		if (event == nullptr) continue;
		const int stop = SegArray[seg].V2;

		event = forward ? SplitEvents.Successor(event) : SplitEvents.Predecessor(event);
		if (event == nullptr) continue;
		FEventTree::FEvent* next = forward ? SplitEvents.Successor(event) : SplitEvents.Predecessor(event);

		while (event != nullptr && next != nullptr && event->Vertex != stop)
		{
			const uint32_t newseg = SplitSeg(seg, event->Vertex, 1);
			SegArray[newseg].Next = SegArray[seg].Next;
			SegArray[seg].Next = newseg;

			const uint32_t partner = SegArray[seg].Partner;
			if (partner != NoIndex)
			{
				const uint32_t endpartner = SplitSeg(partner, event->Vertex, 1);
				SegArray[endpartner].Next = SegArray[partner].Next;
				SegArray[partner].Next = endpartner;
				SegArray[seg].Partner = endpartner;
				SegArray[endpartner].Partner = seg;
				SegArray[partner].Partner = newseg;
				SegArray[newseg].Partner = partner;
			}

			seg = newseg;
			event = next;
			next = forward ? SplitEvents.Successor(next) : SplitEvents.Predecessor(next);
		}
	}
}

void FNodeBuilder::AddMinisegs(const FBuildNode& node, uint32_t splitseg, uint32_t& fset, uint32_t& bset)
{
	FEventTree::FEvent* previous = nullptr;
	FEventTree::FEvent* event = SplitEvents.GetMinimum();

	while (event != nullptr)
	{
		if (previous != nullptr)
		{
			const uint32_t fseg1 = CheckLoopStart(node.DX, node.DY, previous->Vertex, event->Vertex);
			const uint32_t bseg1 = fseg1 != NoIndex ? CheckLoopStart(-node.DX, -node.DY, event->Vertex, previous->Vertex) : NoIndex;
			const uint32_t fseg2 = bseg1 != NoIndex ? CheckLoopEnd(node.DX, node.DY, event->Vertex) : NoIndex;
			const uint32_t bseg2 = fseg2 != NoIndex ? CheckLoopEnd(-node.DX, -node.DY, previous->Vertex) : NoIndex;
			if (bseg2 != NoIndex)
			{
				// Both sides close a loop here: the gap lies inside a sector,
				// not in the void.
				const uint32_t fnseg = AddMiniseg(previous->Vertex, event->Vertex, NoIndex, fseg1, splitseg);
				const uint32_t bnseg = AddMiniseg(event->Vertex, previous->Vertex, fnseg, bseg1, splitseg);
				SegArray[bnseg].Next = bset;
				bset = bnseg;
				SegArray[fnseg].Next = fset;
				fset = fnseg;
				SegArray[fnseg].Front = SegArray[fseg1].Front;
				SegArray[fnseg].Back = SegArray[bseg1].Front;
				SegArray[bnseg].Front = SegArray[bseg1].Front;
				SegArray[bnseg].Back = SegArray[fseg1].Front;
			}
		}
		previous = event;
		event = SplitEvents.Successor(event);
	}
}

uint32_t FNodeBuilder::AddMiniseg(int v1, int v2, uint32_t partner, uint32_t seg1, uint32_t splitseg)
{
	FPrivSeg seg;
	seg.V1 = v1;
	seg.V2 = v2;
	seg.Side = -1;
	seg.Line = -1;
	seg.Loop = 0;
	seg.Next = SegArray[seg1].Next;
	seg.PlaneFront = true;
	seg.HashNext = NoIndex;
	seg.OutIndex = NoIndex;
	seg.Plane = splitseg != NoIndex ? SegArray[splitseg].Plane : -1;
	seg.Partner = partner;

	const uint32_t segnum = SegArray.Size();
	seg.NextFromV1 = VertexArray[v1].FirstStart;
	seg.NextToV2 = VertexArray[v2].FirstEnd;
	SegArray.Push(seg);
	VertexArray[v1].FirstStart = segnum;
	VertexArray[v2].FirstEnd = segnum;
	if (partner != NoIndex) SegArray[partner].Partner = segnum;
	return segnum;
}

uint32_t FNodeBuilder::CheckLoopStart(int64_t dx, int64_t dy, int vertex, int vertex2)
{
	const FPrivVert& v = VertexArray[vertex];
	const uint32_t splitAngle = PointToAngle(dx, dy);
	uint32_t bestDifference = 0xFFFFFFFF;
	uint32_t bestSeg = NoIndex;

	for (uint32_t segnum = v.FirstEnd; segnum != NoIndex; segnum = SegArray[segnum].NextToV2)
	{
		const FPrivVert& start = VertexArray[SegArray[segnum].V1];
		const uint32_t difference = splitAngle - PointToAngle(int64_t(start.X) - v.X, int64_t(start.Y) - v.Y);
		if (difference < AngleEpsilon && PointOnSide(start.X, start.Y, v.X, v.Y, dx, dy) == 0) continue;
		if (difference <= bestDifference)
		{
			bestDifference = difference;
			bestSeg = segnum;
		}
	}
	if (bestSeg == NoIndex) return NoIndex;

	// A seg leaving the vertex between the splitter and the best seg means
	// the gap is outside the loop.
	for (uint32_t segnum = v.FirstStart; segnum != NoIndex; segnum = SegArray[segnum].NextFromV1)
	{
		const FPrivSeg& seg = SegArray[segnum];
		if (seg.V2 == vertex2) return NoIndex;
		const FPrivVert& end = VertexArray[seg.V2];
		const uint32_t difference = splitAngle - PointToAngle(int64_t(end.X) - v.X, int64_t(end.Y) - v.Y);
		if (difference < bestDifference && seg.Partner != bestSeg) return NoIndex;
	}
	return bestSeg;
}

uint32_t FNodeBuilder::CheckLoopEnd(int64_t dx, int64_t dy, int vertex)
{
	const FPrivVert& v = VertexArray[vertex];
	const uint32_t splitAngle = PointToAngle(dx, dy) + (1u << 31);
	uint32_t bestDifference = 0xFFFFFFFF;
	uint32_t bestSeg = NoIndex;

	for (uint32_t segnum = v.FirstStart; segnum != NoIndex; segnum = SegArray[segnum].NextFromV1)
	{
		const FPrivVert& end = VertexArray[SegArray[segnum].V2];
		const uint32_t difference = PointToAngle(int64_t(end.X) - v.X, int64_t(end.Y) - v.Y) - splitAngle;
		if (difference < AngleEpsilon && PointOnSide(v.X, v.Y, v.X, v.Y, dx, dy) == 0) continue;
		if (difference <= bestDifference)
		{
			bestDifference = difference;
			bestSeg = segnum;
		}
	}
	if (bestSeg == NoIndex) return NoIndex;

	for (uint32_t segnum = v.FirstEnd; segnum != NoIndex; segnum = SegArray[segnum].NextToV2)
	{
		const FPrivSeg& seg = SegArray[segnum];
		const FPrivVert& start = VertexArray[seg.V1];
		const uint32_t difference = PointToAngle(int64_t(start.X) - v.X, int64_t(start.Y) - v.Y) - splitAngle;
		if (difference < bestDifference && seg.Partner != bestSeg) return NoIndex;
	}
	return bestSeg;
}
