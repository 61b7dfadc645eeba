// The node builder's input side: the vertex lookups, the shared geometric
// tests, segs made from sides or fed by the polyobject code, polyobject
// container loops and the grouping of segs into planes.

#include "level/nodes/node_builder.h"

#include <climits>
#include <cmath>
#include <map>
#include <tuple>

#include "level/nodes/node_geometry.h"
#include "level/line_specials.h"
#include "level/nodes/polyobject_bsp.h"
#include "utility/dmath.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

using namespace NodeGeometry;

void FNodeBuilder::FLevel::FindMapBounds()
{
	double minx = 0, miny = 0, maxx = 0, maxy = 0;
	if (VertCount > 0)
	{
		minx = maxx = Verts[0].fX();
		miny = maxy = Verts[0].fY();
	}
	for (int i = 0; i < LineCount; ++i)
	{
		for (const vertex_t* vertex : { LineList[i].v1, LineList[i].v2 })
		{
			if (vertex == nullptr) continue;
			if (vertex->fX() < minx) minx = vertex->fX();
			else if (vertex->fX() > maxx) maxx = vertex->fX();
			if (vertex->fY() < miny) miny = vertex->fY();
			else if (vertex->fY() > maxy) maxy = vertex->fY();
		}
	}
	MinX = int(minx * 65536);
	MinY = int(miny * 65536);
	MaxX = int(maxx * 65536);
	MaxY = int(maxy * 65536);
}

uint32_t FNodeBuilder::PointToAngle(int64_t dx, int64_t dy)
{
	const double angle = dm_atan2(double(dy), double(dx)) * double(1 << 30) / M_PI;
	return uint32_t(int(angle)) << 1;
}

int FNodeBuilder::PointOnSide(int x, int y, int x1, int y1, int64_t dx, int64_t dy)
{
	const double s = (double(y1) - double(y)) * double(dx) - (double(x1) - double(x)) * double(dy);
	if (std::fabs(s) < FarEnough)
	{
		const double length = double(dx) * double(dx) + double(dy) * double(dy);
		// A line of no length has no side; nothing lies on it.
		if (length != 0 && s * s / length < SideEpsilon) return 0;
	}
	return s > 0 ? -1 : 1;
}

// ---------------------------------------------------------------------------
// Vertex lookup

FNodeBuilder::FVertexMap::FVertexMap(FNodeBuilder& builder, int minX, int minY, int maxX, int maxY)
	: MyBuilder(builder)
{
	MinX = minX;
	MinY = minY;
	BlocksWide = int((int64_t(maxX) - MinX + 1 + BlockSize - 1) / BlockSize);
	BlocksTall = int((int64_t(maxY) - MinY + 1 + BlockSize - 1) / BlockSize);
	if (BlocksWide < 1) BlocksWide = 1;
	if (BlocksTall < 1) BlocksTall = 1;
	MaxX = MinX + int64_t(BlocksWide) * BlockSize - 1;
	MaxY = MinY + int64_t(BlocksTall) * BlockSize - 1;
	VertexGrid.Resize(unsigned(BlocksWide * BlocksTall));
}

FNodeBuilder::FVertexMap::FVertexMap(const FVertexMap& other, FNodeBuilder& builder)
	: MyBuilder(builder), VertexGrid(other.VertexGrid), MinX(other.MinX), MinY(other.MinY), MaxX(other.MaxX),
	  MaxY(other.MaxY), BlocksWide(other.BlocksWide), BlocksTall(other.BlocksTall)
{
}

std::unique_ptr<FNodeBuilder::IVertexMap> FNodeBuilder::FVertexMap::CopyFor(FNodeBuilder& builder) const
{
	return std::make_unique<FVertexMap>(*this, builder);
}

std::unique_ptr<FNodeBuilder::IVertexMap> FNodeBuilder::FVertexMapSimple::CopyFor(FNodeBuilder& builder) const
{
	return std::make_unique<FVertexMapSimple>(builder);
}

int FNodeBuilder::FVertexMap::GetBlock(int64_t x, int64_t y) const
{
	// Every builder vertex lies inside the map bounds; the clamp only keeps
	// a damaged input from reading outside the grid.
	if (x < MinX) x = MinX;
	else if (x > MaxX) x = MaxX;
	if (y < MinY) y = MinY;
	else if (y > MaxY) y = MaxY;
	const unsigned column = uint32_t(x - MinX) >> BlockShift;
	const unsigned row = uint32_t(y - MinY) >> BlockShift;
	return int(column + row * unsigned(BlocksWide));
}

int FNodeBuilder::FVertexMap::SelectVertexExact(FPrivVert& vertex)
{
	const TArray<int>& block = VertexGrid[GetBlock(vertex.X, vertex.Y)];
	for (int index : block)
	{
		if (MyBuilder.VertexArray[index] == vertex) return index;
	}
	return InsertVertex(vertex);
}

int FNodeBuilder::FVertexMap::SelectVertexClose(FPrivVert& vertex)
{
	const TArray<int>& block = VertexGrid[GetBlock(vertex.X, vertex.Y)];
	for (int index : block)
	{
		const FPrivVert& other = MyBuilder.VertexArray[index];
		if (std::abs(int64_t(other.X) - vertex.X) < VertexEpsilon && std::abs(int64_t(other.Y) - vertex.Y) < VertexEpsilon)
			return index;
	}
	return InsertVertex(vertex);
}

int FNodeBuilder::FVertexMap::InsertVertex(FPrivVert& vertex)
{
	vertex.FirstStart = NoIndex;
	vertex.FirstEnd = NoIndex;
	const int index = int(MyBuilder.VertexArray.Push(vertex));

	// Listed in the block of every corner of a square around the vertex, so
	// a close lookup from just across a block edge still finds it.
	const int64_t x = vertex.X, y = vertex.Y;
	const int blocks[4] = {
		GetBlock(x - VertexEpsilon, y - VertexEpsilon),
		GetBlock(x + VertexEpsilon, y - VertexEpsilon),
		GetBlock(x - VertexEpsilon, y + VertexEpsilon),
		GetBlock(x + VertexEpsilon, y + VertexEpsilon),
	};
	for (int i = 0; i < 4; ++i)
	{
		bool seen = false;
		for (int j = 0; j < i; ++j) seen = seen || blocks[j] == blocks[i];
		if (!seen) VertexGrid[blocks[i]].Push(index);
	}
	return index;
}

int FNodeBuilder::FVertexMapSimple::SelectVertexExact(FPrivVert& vertex)
{
	const TArray<FPrivVert>& vertices = MyBuilder.VertexArray;
	for (unsigned i = 0; i < vertices.Size(); ++i)
	{
		if (vertices[i] == vertex) return int(i);
	}
	return InsertVertex(vertex);
}

int FNodeBuilder::FVertexMapSimple::SelectVertexClose(FPrivVert& vertex)
{
	const TArray<FPrivVert>& vertices = MyBuilder.VertexArray;
	for (unsigned i = 0; i < vertices.Size(); ++i)
	{
		if (std::abs(int64_t(vertices[i].X) - vertex.X) < VertexEpsilon
			&& std::abs(int64_t(vertices[i].Y) - vertex.Y) < VertexEpsilon)
			return int(i);
	}
	return InsertVertex(vertex);
}

int FNodeBuilder::FVertexMapSimple::InsertVertex(FPrivVert& vertex)
{
	vertex.FirstStart = NoIndex;
	vertex.FirstEnd = NoIndex;
	return int(MyBuilder.VertexArray.Push(vertex));
}

// ---------------------------------------------------------------------------
// Construction

FNodeBuilder::FNodeBuilder(FLevel& level) : LevelRef(level)
{
}

FNodeBuilder::FNodeBuilder(FLevel& level, TArray<FPolyStart>& polyspots, TArray<FPolyStart>& anchors, bool makeGLNodes)
	: FNodeBuilder(level, polyspots, anchors)
{
	MakeGLNodes = makeGLNodes;
	BuildTree();
}

FNodeBuilder::FNodeBuilder(FLevel& level, TArray<FPolyStart>& polyspots, TArray<FPolyStart>& anchors)
	: LevelRef(level)
{
	VertexLookup = std::make_unique<FVertexMap>(*this, level.MinX, level.MinY, level.MaxX, level.MaxY);
	FindUsedVertices(level.Verts, level.VertCount);
	MakeSegsFromSides();
	FindPolyContainers(polyspots, anchors);
	GroupSegPlanes();
}

// Everything the set-up fills is copied; the tree's lists and the split
// state start empty, as in a builder that has just done its own set-up.
FNodeBuilder::FNodeBuilder(const FNodeBuilder& setUp, bool makeGLNodes)
	: OldVertexTable(setUp.OldVertexTable), NodeList(setUp.NodeList), SubsectorList(setUp.SubsectorList),
	  SubsectorChains(setUp.SubsectorChains), SegArray(setUp.SegArray), VertexArray(setUp.VertexArray),
	  OrderedSegs(setUp.OrderedSegs), PlaneSeen(setUp.PlaneSeen), PlaneLines(setUp.PlaneLines),
	  TouchedLoops(setUp.TouchedLoops), ColinearLoops(setUp.ColinearLoops), DeferredSegs(setUp.DeferredSegs),
	  SharedSplits(setUp.SharedSplits), ForcedBackSeg(setUp.ForcedBackSeg), ForcedMate(setUp.ForcedMate),
	  LevelRef(setUp.LevelRef), MakeGLNodes(makeGLNodes), SegsDone(setUp.SegsDone), LineVertices(setUp.LineVertices)
{
	VertexLookup = setUp.VertexLookup->CopyFor(*this);
	BuildTree();
}

FNodeBuilder::~FNodeBuilder() = default;

TArray<int> FNodeBuilder::GetOldVertexTable()
{
	if (OldVertexTableHandedOut) return {};
	OldVertexTableHandedOut = true;
	return std::move(OldVertexTable);
}

void FNodeBuilder::Clear()
{
	NodeList.Clear();
	SubsectorList.Clear();
	SubsectorChains.Clear();
	SegArray.Clear();
	VertexArray.Clear();
	OrderedSegs.Clear();
	PlaneSeen.Clear();
	PlaneLines.Clear();
	TouchedLoops.Clear();
	ColinearLoops.Clear();
	SharedSplits.Clear();
	SegsDone = 0;
	if (VertexLookup == nullptr) VertexLookup = std::make_unique<FVertexMapSimple>(*this);
}

int FNodeBuilder::AddVertex(int x, int y)
{
	FPrivVert vertex;
	vertex.X = x;
	vertex.Y = y;
	return int(VertexArray.Push(vertex));
}

void FNodeBuilder::FindUsedVertices(vertex_t* vertices, int count)
{
	OldVertexTable.Resize(unsigned(count));
	for (int& entry : OldVertexTable) entry = -1;
	LineVertices.Resize(unsigned(LevelRef.LineCount) * 2);

	for (int i = 0; i < LevelRef.LineCount; ++i)
	{
		const line_t& line = LevelRef.LineList[i];
		const vertex_t* ends[2] = { line.v1, line.v2 };
		for (int j = 0; j < 2; ++j)
		{
			const ptrdiff_t index = ends[j] - vertices;
			VELMOR_CHECK_INDEX(index, count);
			if (OldVertexTable[index] == -1)
			{
				FPrivVert vertex;
				vertex.X = int(ends[j]->fX() * 65536);
				vertex.Y = int(ends[j]->fY() * 65536);
				OldVertexTable[index] = VertexLookup->SelectVertexExact(vertex);
			}
			LineVertices[i * 2 + j] = OldVertexTable[index];
		}
	}
}

void FNodeBuilder::MakeSegsFromSides()
{
	if (LevelRef.LineCount == 0) I_Error("Map is empty.\n");

	for (int i = 0; i < LevelRef.LineCount; ++i)
	{
		const line_t& line = LevelRef.LineList[i];
		int front = -1;
		if (line.sidedef[0] != nullptr) front = CreateSeg(i, 0);
		else Printf("Linedef %d does not have a front side.\n", i);

		if (line.sidedef[1] != nullptr)
		{
			const int back = CreateSeg(i, 1);
			if (front != -1)
			{
				SegArray[front].Partner = uint32_t(back);
				SegArray[back].Partner = uint32_t(front);
			}
		}
	}
	// Lines without any side give no segs, and an empty seg list has no
	// subsector for the output to start from.
	if (SegArray.Size() == 0) I_Error("Map is empty.\n");
}

int FNodeBuilder::CreateSeg(int linenum, int sidenum)
{
	const line_t& line = LevelRef.LineList[linenum];
	FPrivSeg seg;
	if (sidenum == 0)
	{
		seg.V1 = LineVertices[linenum * 2];
		seg.V2 = LineVertices[linenum * 2 + 1];
		seg.Front = line.frontsector;
		seg.Back = line.backsector;
	}
	else
	{
		seg.V1 = LineVertices[linenum * 2 + 1];
		seg.V2 = LineVertices[linenum * 2];
		seg.Front = line.backsector;
		seg.Back = line.frontsector;
	}
	seg.Side = int(line.sidedef[sidenum] - LevelRef.SideList);
	seg.Line = linenum;
	return int(AddFixtureSeg(seg.V1, seg.V2, seg.Line, seg.Side, seg.Front, seg.Back));
}

uint32_t FNodeBuilder::AddFixtureSeg(int v1, int v2, int line, int side, sector_t* front, sector_t* back)
{
	FPrivSeg seg;
	seg.V1 = v1;
	seg.V2 = v2;
	seg.Line = line;
	seg.Side = side;
	seg.Front = front;
	seg.Back = back;
	const uint32_t segnum = SegArray.Size();
	seg.NextFromV1 = VertexArray[v1].FirstStart;
	seg.NextToV2 = VertexArray[v2].FirstEnd;
	SegArray.Push(seg);
	VertexArray[v1].FirstStart = segnum;
	VertexArray[v2].FirstEnd = segnum;
	return segnum;
}

static int FixedFromDouble(double value)
{
	return int(value * 65536);
}

void FNodeBuilder::AddSegs(seg_t* segs, int count)
{
	for (int i = 0; i < count; ++i)
	{
		const seg_t& in = segs[i];
		FPrivVert start, end;
		start.X = FixedFromDouble(in.v1->fX());
		start.Y = FixedFromDouble(in.v1->fY());
		end.X = FixedFromDouble(in.v2->fX());
		end.Y = FixedFromDouble(in.v2->fY());
		const int v1 = SelectVertexExact(start);
		const int v2 = SelectVertexExact(end);
		const int line = in.linedef != nullptr ? int(in.linedef - LevelRef.LineList) : -1;
		const int side = in.sidedef != nullptr ? int(in.sidedef - LevelRef.SideList) : -1;
		AddFixtureSeg(v1, v2, line, side, in.frontsector, in.backsector);
	}
}

void FNodeBuilder::AddPolySegs(FPolySeg* segs, int count)
{
	for (int i = 0; i < count; ++i)
	{
		const FPolySeg& in = segs[i];
		side_t* side = in.wall;
		const line_t* line = side->linedef;
		FPrivVert start, end;
		start.X = FixedFromDouble(in.v1.X);
		start.Y = FixedFromDouble(in.v1.Y);
		end.X = FixedFromDouble(in.v2.X);
		end.Y = FixedFromDouble(in.v2.Y);
		const int v1 = SelectVertexExact(start);
		const int v2 = SelectVertexExact(end);
		sector_t* back = line->frontsector == side->sector ? line->backsector : line->frontsector;
		AddFixtureSeg(v1, v2, int(line - LevelRef.LineList), int(side - LevelRef.SideList), side->sector, back);
	}
}

void FNodeBuilder::AddSegToBBox(int bbox[4], const FPrivSeg& seg) const
{
	for (int vertex : { seg.V1, seg.V2 })
	{
		const FPrivVert& v = VertexArray[vertex];
		if (v.X < bbox[BOXLEFT]) bbox[BOXLEFT] = v.X;
		if (v.X > bbox[BOXRIGHT]) bbox[BOXRIGHT] = v.X;
		if (v.Y < bbox[BOXBOTTOM]) bbox[BOXBOTTOM] = v.Y;
		if (v.Y > bbox[BOXTOP]) bbox[BOXTOP] = v.Y;
	}
}

// ---------------------------------------------------------------------------
// Polyobject containers

bool FNodeBuilder::GetPolyExtents(int polynum, int bbox[4])
{
	bbox[BOXTOP] = bbox[BOXRIGHT] = INT_MIN;
	bbox[BOXBOTTOM] = bbox[BOXLEFT] = INT_MAX;
	const unsigned count = SegArray.Size();

	for (unsigned i = 0; i < count; ++i)
	{
		const int linenum = SegArray[i].Line;
		if (linenum < 0) continue;
		const line_t& line = LevelRef.LineList[linenum];
		if (line.special != Polyobj_StartLine || line.args[0] != polynum) continue;

		const FPrivVert start = VertexArray[SegArray[i].V1];
		uint32_t seg = i;
		unsigned steps = 0;
		// An outline that never returns to its start would walk for ever;
		// no outline has more edges than there are segs.
		while (true)
		{
			AddSegToBBox(bbox, SegArray[seg]);
			const int end = SegArray[seg].V2;
			++steps;
			seg = VertexArray[end].FirstStart;
			if (seg == NoIndex || VertexArray[end] == start || steps >= count) break;
		}
		return true;
	}

	bool found = false;
	for (unsigned i = 0; i < count; ++i)
	{
		const int linenum = SegArray[i].Line;
		if (linenum < 0) continue;
		const line_t& line = LevelRef.LineList[linenum];
		if (line.special == Polyobj_ExplicitLine && line.args[0] == polynum)
		{
			AddSegToBBox(bbox, SegArray[i]);
			found = true;
		}
	}
	return found;
}

void FNodeBuilder::FindPolyContainers(TArray<FPolyStart>& spots, TArray<FPolyStart>& anchors)
{
	int loop = 1;
	for (const FPolyStart& spot : spots)
	{
		int bbox[4];
		if (!GetPolyExtents(spot.PolyNum, bbox)) continue;
		const FPolyStart* anchor = nullptr;
		for (const FPolyStart& candidate : anchors)
		{
			if (candidate.PolyNum == spot.PolyNum)
			{
				anchor = &candidate;
				break;
			}
		}
		if (anchor == nullptr) continue;

		const int64_t midX = bbox[BOXLEFT] + (int64_t(bbox[BOXRIGHT]) - bbox[BOXLEFT]) / 2;
		const int64_t midY = bbox[BOXBOTTOM] + (int64_t(bbox[BOXTOP]) - bbox[BOXBOTTOM]) / 2;
		const int centerX = int(midX - anchor->X + spot.X);
		const int centerY = int(midY - anchor->Y + spot.Y);

		int64_t closestDistance = INT64_MAX;
		uint32_t closestSeg = NoIndex;
		for (unsigned j = 0; j < SegArray.Size(); ++j)
		{
			const FPrivVert& v1 = VertexArray[SegArray[j].V1];
			const FPrivVert& v2 = VertexArray[SegArray[j].V2];
			const int64_t dy = int64_t(v2.Y) - v1.Y;
			if (dy == 0) continue;
			if (v1.Y > centerY && v2.Y > centerY) continue;
			if (v1.Y < centerY && v2.Y < centerY) continue;
			const int64_t dx = int64_t(v2.X) - v1.X;
			if (PointOnSide(centerX, centerY, v1.X, v1.Y, dx, dy) > 0) continue;
			const int32_t t = int32_t(((int64_t(centerY) - v1.Y) * (int64_t(1) << 30)) / dy);
			const int64_t crossing = v1.X + ((dx * t) >> 30);
			const int64_t distance = crossing - spot.X;
			if (distance >= 0 && distance < closestDistance)
			{
				closestDistance = distance;
				closestSeg = j;
			}
		}
		if (closestSeg != NoIndex) loop = int(MarkLoop(closestSeg, loop));
	}
}

uint32_t FNodeBuilder::MarkLoop(uint32_t firstseg, int loop)
{
	if (SegArray[firstseg].Loop != 0) return uint32_t(loop);

	sector_t* sector = SegArray[firstseg].Front;
	uint32_t seg = firstseg;
	do
	{
		SegArray[seg].Loop = loop;
		const FPrivVert& start = VertexArray[SegArray[seg].V1];
		const FPrivVert& end = VertexArray[SegArray[seg].V2];
		const uint32_t angle = PointToAngle(int64_t(end.X) - start.X, int64_t(end.Y) - start.Y);

		uint32_t bestDifference = 0xFFFFFFFF;
		uint32_t bestSeg = NoIndex;
		for (uint32_t j = end.FirstStart; j != NoIndex; j = SegArray[j].NextFromV1)
		{
			const FPrivSeg& candidate = SegArray[j];
			if (candidate.Front != sector) continue;
			const FPrivVert& c1 = VertexArray[candidate.V1];
			const FPrivVert& c2 = VertexArray[candidate.V2];
			const uint32_t difference = PointToAngle(int64_t(c1.X) - c2.X, int64_t(c1.Y) - c2.Y) - angle;
			if (difference != 0 && difference < bestDifference)
			{
				bestDifference = difference;
				bestSeg = j;
			}
		}
		seg = bestSeg;
	} while (seg != NoIndex && SegArray[seg].Loop == 0);
	return uint32_t(loop + 1);
}

// ---------------------------------------------------------------------------
// Planes

void FNodeBuilder::GroupSegPlanes()
{
	const unsigned count = SegArray.Size();
	TArray<uint32_t> buckets;
	buckets.Resize(PlaneBuckets);
	for (uint32_t& bucket : buckets) bucket = NoIndex;
	// Most of a map's lines run along an axis, and those all fall into a few
	// buckets: walking their chains made the grouping quadratic. Their
	// founders are kept by bucket, axis and coordinate instead, and a seg
	// tries only those whose coordinate lies within the tolerance of its
	// own, newest first, as the chain would have.
	std::map<std::tuple<uint32_t, int, int64_t>, TArray<uint32_t>> axisFounders;
	const int64_t axisReach = int64_t(std::sqrt(SideEpsilon)) + 1;

	for (unsigned i = 0; i < count; ++i)
	{
		SegArray[i].Next = i + 1 < count ? i + 1 : NoIndex;
		SegArray[i].HashNext = NoIndex;
	}

	int planenum = 0;
	for (unsigned i = 0; i < count; ++i)
	{
		FPrivSeg& seg = SegArray[i];
		const int x1 = VertexArray[seg.V1].X, y1 = VertexArray[seg.V1].Y;
		const int x2 = VertexArray[seg.V2].X, y2 = VertexArray[seg.V2].Y;
		uint32_t angle = PointToAngle(int64_t(x2) - x1, int64_t(y2) - y1);
		if (angle >= 1u << 31) angle += 1u << 31;
		const uint32_t bucket = angle >> 20;

		const auto onPlaneOf = [&](uint32_t founder) {
			const FPrivSeg& other = SegArray[founder];
			const FPrivVert& o1 = VertexArray[other.V1];
			const FPrivVert& o2 = VertexArray[other.V2];
			const int64_t dx = int64_t(o2.X) - o1.X, dy = int64_t(o2.Y) - o1.Y;
			return PointOnSide(x1, y1, o1.X, o1.Y, dx, dy) == 0 && PointOnSide(x2, y2, o1.X, o1.Y, dx, dy) == 0;
		};
		// The newest founder the seg lies on: the first in the bucket's chain,
		// or a later one along an axis.
		uint32_t check = buckets[bucket];
		while (check != NoIndex && !onPlaneOf(check)) check = SegArray[check].HashNext;
		for (int vertical = 0; vertical < 2; vertical++)
		{
			const int own = vertical != 0 ? x1 : y1;
			auto founders = axisFounders.lower_bound({ bucket, vertical, int64_t(own) - axisReach });
			const std::tuple<uint32_t, int, int64_t> last{ bucket, vertical, int64_t(own) + axisReach };
			for (; founders != axisFounders.end() && founders->first <= last; ++founders)
			{
				const TArray<uint32_t>& list = founders->second;
				for (unsigned k = list.Size(); k-- > 0;)
				{
					if (check != NoIndex && list[k] < check) break;
					if (onPlaneOf(list[k]))
					{
						check = list[k];
						break;
					}
				}
			}
		}

		if (check != NoIndex)
		{
			seg.Plane = SegArray[check].Plane;
			const FPlaneLine& plane = PlaneLines[seg.Plane];
			if (plane.DX != 0) seg.PlaneFront = (plane.DX > 0 && x2 > x1) || (plane.DX < 0 && x2 < x1);
			else seg.PlaneFront = (plane.DY > 0 && y2 > y1) || (plane.DY < 0 && y2 < y1);
		}
		else
		{
			if (y1 == y2 || x1 == x2)
			{
				axisFounders[{ bucket, y1 == y2 ? 0 : 1, y1 == y2 ? y1 : x1 }].Push(i);
			}
			else
			{
				seg.HashNext = buckets[bucket];
				buckets[bucket] = i;
			}
			seg.Plane = planenum++;
			seg.PlaneFront = true;
			FPlaneLine plane;
			plane.X = x1;
			plane.Y = y1;
			plane.DX = int64_t(x2) - x1;
			plane.DY = int64_t(y2) - y1;
			PlaneLines.Push(plane);
		}
	}
	PlaneSeen.Resize(unsigned(planenum + 7) / 8);
}

void FNodeBuilder::GroupSegPlanesSimple()
{
	const unsigned count = SegArray.Size();
	PlaneLines.Resize(count);
	for (unsigned i = 0; i < count; ++i)
	{
		FPrivSeg& seg = SegArray[i];
		seg.Next = i + 1 < count ? i + 1 : NoIndex;
		seg.HashNext = NoIndex;
		seg.Plane = int(i);
		seg.PlaneFront = true;
		const FPrivVert& v1 = VertexArray[seg.V1];
		const FPrivVert& v2 = VertexArray[seg.V2];
		PlaneLines[i].X = v1.X;
		PlaneLines[i].Y = v1.Y;
		PlaneLines[i].DX = int64_t(v2.X) - v1.X;
		PlaneLines[i].DY = int64_t(v2.Y) - v1.Y;
	}
	PlaneSeen.Resize((count + 7) / 8);
}
