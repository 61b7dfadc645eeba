// The node builder's output: the level's vertex, seg, subsector and node
// lists from a whole-level build, each subsector emitted as a closed loop;
// and a subsector's polyobject mini BSP.

#include <cfloat>
#include <cstdint>

#include "level/nodes/node_builder.h"
#include "level/nodes/node_geometry.h"

using namespace NodeGeometry;

// A child reference to a subsector is tagged by its lowest bit.
static void* SubsectorReference(subsector_t* subsector)
{
	return reinterpret_cast<uint8_t*>(subsector) + 1;
}

static void ConvertNodes(const TArray<FNodeBuilder::FBuildNode>& built, TArray<node_t>& nodes,
	TArray<subsector_t>& subsectors)
{
	nodes.Resize(built.Size());
	for (unsigned i = 0; i < built.Size(); ++i)
	{
		const FNodeBuilder::FBuildNode& in = built[i];
		node_t& out = nodes[i];
		out = node_t();
		out.x = in.X;
		out.y = in.Y;
		// The stored direction is an int; a longer one is halved, which
		// keeps the line and its sides (maps within 16-bit coordinates never
		// need it).
		int64_t dx = in.DX, dy = in.DY;
		while (dx > INT32_MAX || dx < INT32_MIN || dy > INT32_MAX || dy < INT32_MIN)
		{
			dx /= 2;
			dy /= 2;
		}
		out.dx = int(dx);
		out.dy = int(dy);
		out.nodenum = int(i);
		for (int j = 1; j >= 0; --j)
		{
			const uint32_t child = in.Child[j];
			if (child & 0x80000000) out.children[j] = SubsectorReference(&subsectors[child & 0x7FFFFFFF]);
			else out.children[j] = &nodes[child];
		}
		for (int j = 0; j < 2; ++j)
		{
			for (int k = 0; k < 4; ++k) out.bbox[j][k] = float(double(in.Box[j][k]) / 65536.);
		}
	}
}

void FNodeBuilder::Extract(TArray<vertex_t>& vertexes, TArray<subsector_t>& subsectors, TArray<node_t>& nodes,
	TArray<seg_t>& segs, TArray<line_t>& lines, TArray<side_t>& sides)
{
	struct
	{
		TArray<vertex_t>& vertexes;
		TArray<subsector_t>& subsectors;
		TArray<node_t>& nodes;
		TArray<seg_t>& segs;
		TArray<line_t>& lines;
		TArray<side_t>& sides;
	} level { vertexes, subsectors, nodes, segs, lines, sides };

	level.vertexes.Clear();
	level.vertexes.Resize(VertexArray.Size());
	for (unsigned i = 0; i < VertexArray.Size(); ++i)
	{
		level.vertexes[i].set(VertexArray[i].X / 65536., VertexArray[i].Y / 65536.);
		level.vertexes[i].index = int(i);
	}

	level.subsectors.Clear();
	level.subsectors.Resize(SubsectorList.Size());
	ConvertNodes(NodeList, level.nodes, level.subsectors);

	TArray<glseg_t> glsegs;
	// Connecting minisegs add to the builder's segs; a quarter more rarely
	// needs a regrowth.
	glsegs.Grow(SegArray.Size() * 5 / 4);
	TArray<unsigned> firstSegs;
	firstSegs.Resize(SubsectorList.Size());
	for (unsigned i = 0; i < SubsectorList.Size(); ++i)
	{
		const int count = CloseSubsector(glsegs, int(i));
		level.subsectors[i].numlines = uint32_t(count);
		level.subsectors[i].subsectornum = int(i);
		firstSegs[i] = glsegs.Size() - unsigned(count);
	}

	level.segs.Clear();
	level.segs.Resize(glsegs.Size());
	for (unsigned i = 0; i < glsegs.Size(); ++i)
	{
		const glseg_t& in = glsegs[i];
		seg_t& out = level.segs[i];
		out.v1 = &level.vertexes[in.V1];
		out.v2 = &level.vertexes[in.V2];
		out.sidedef = in.Side >= 0 ? &level.sides[in.Side] : nullptr;
		out.linedef = in.Line >= 0 ? &level.lines[in.Line] : nullptr;
		out.frontsector = in.Front;
		out.backsector = in.Back;
		if (in.PartnerIndex != NoIndex && SegArray[in.PartnerIndex].OutIndex != NoIndex)
			out.PartnerSeg = &level.segs[SegArray[in.PartnerIndex].OutIndex];
	}
	for (unsigned i = 0; i < SubsectorList.Size(); ++i) level.subsectors[i].firstline = level.segs.Data() + firstSegs[i];

	for (unsigned i = 0; i < level.lines.Size() && i * 2 + 1 < LineVertices.Size(); ++i)
	{
		level.lines[i].v1 = &level.vertexes[LineVertices[i * 2]];
		level.lines[i].v2 = &level.vertexes[LineVertices[i * 2 + 1]];
	}
}

void FNodeBuilder::ExtractMini(FMiniBSP* bsp)
{
	bsp->Dirty = false;
	bsp->Verts.Resize(VertexArray.Size());
	for (unsigned i = 0; i < VertexArray.Size(); ++i)
	{
		bsp->Verts[i].set(VertexArray[i].X / 65536., VertexArray[i].Y / 65536.);
		bsp->Verts[i].index = int(i);
	}

	bsp->Subsectors.Resize(SubsectorList.Size());
	for (unsigned i = 0; i < SubsectorList.Size(); ++i)
	{
		bsp->Subsectors[i] = subsector_t();
		bsp->Subsectors[i].numlines = SubsectorList[i].SegCount;
	}
	ConvertNodes(NodeList, bsp->Nodes, bsp->Subsectors);

	bsp->Segs.Resize(OrderedSegs.Size());
	for (unsigned i = 0; i < OrderedSegs.Size(); ++i)
	{
		const FPrivSeg& in = SegArray[OrderedSegs[i]];
		seg_t& out = bsp->Segs[i];
		out = seg_t();
		out.v1 = &bsp->Verts[in.V1];
		out.v2 = &bsp->Verts[in.V2];
		out.frontsector = in.Front;
		out.backsector = in.Back;
		if (in.Side != -1)
		{
			out.sidedef = &LevelRef.SideList[in.Side];
			out.linedef = in.Line != -1 ? &LevelRef.LineList[in.Line] : nullptr;
		}
	}
	for (unsigned i = 0; i < SubsectorList.Size(); ++i)
		bsp->Subsectors[i].firstline = bsp->Segs.Data() + SubsectorList[i].FirstSeg;
}

uint32_t FNodeBuilder::PushGLSeg(TArray<glseg_t>& segs, uint32_t segnum)
{
	const FPrivSeg& seg = SegArray[segnum];
	glseg_t out;
	out.V1 = seg.V1;
	out.V2 = seg.V2;
	if (seg.Line != -1)
	{
		out.Line = seg.Line;
		out.Side = seg.Side;
	}
	out.Front = seg.Front;
	out.Back = seg.Back;
	out.PartnerIndex = seg.Partner;
	return segs.Push(out);
}

void FNodeBuilder::PushConnectingGLSeg(TArray<glseg_t>& segs, int v1, int v2)
{
	glseg_t out;
	out.V1 = v1;
	out.V2 = v2;
	segs.Push(out);
}

int FNodeBuilder::CloseSubsector(TArray<glseg_t>& segs, int subsector)
{
	const uint32_t first = SubsectorList[subsector].FirstSeg;
	const uint32_t max = first + SubsectorList[subsector].SegCount;
	// Only a split whose deferred seg left one side empty makes a subsector
	// without segs; it has nothing to close.
	if (max == first) return 0;

	double accumX = 0, accumY = 0;
	const int firstPlane = SegArray[OrderedSegs[first]].Plane;
	bool differentPlanes = false;
	for (uint32_t i = first; i < max; ++i)
	{
		const FPrivSeg& seg = SegArray[OrderedSegs[i]];
		accumX += double(VertexArray[seg.V1].X) + double(VertexArray[seg.V2].X);
		accumY += double(VertexArray[seg.V1].Y) + double(VertexArray[seg.V2].Y);
		if (seg.Plane != firstPlane) differentPlanes = true;
	}
	const int midX = int(accumX / (max - first) / 2);
	const int midY = int(accumY / (max - first) / 2);

	uint32_t prev = OrderedSegs[first];
	const int firstVert = SegArray[prev].V1;
	SegArray[prev].OutIndex = PushGLSeg(segs, prev);
	int count = 1;
	uint32_t prevAngle = PointToAngle(int64_t(VertexArray[firstVert].X) - midX, int64_t(VertexArray[firstVert].Y) - midY);

	if (differentPlanes)
	{
		for (uint32_t i = first + 1; i < max; ++i)
		{
			uint32_t bestDifference = 0xFFFFFFFF;
			uint32_t best = NoIndex;
			uint32_t chosenDifference = 0;
			uint32_t last = NoIndex;
			uint32_t lastDifference = 0;
			for (uint32_t j = first; j < max; ++j)
			{
				const uint32_t candidate = OrderedSegs[j];
				const FPrivVert& start = VertexArray[SegArray[candidate].V1];
				const uint32_t difference = prevAngle - PointToAngle(int64_t(start.X) - midX, int64_t(start.Y) - midY);
				last = candidate;
				lastDifference = difference;
				if (SegArray[candidate].V1 == SegArray[prev].V2)
				{
					best = candidate;
					bestDifference = difference;
					break;
				}
				if (difference != 0 && difference < bestDifference)
				{
					bestDifference = difference;
					best = candidate;
				}
			}
			if (best == NoIndex)
			{
				best = last;
				chosenDifference = lastDifference;
			}
			else
			{
				chosenDifference = bestDifference;
			}

			if (SegArray[prev].V2 != SegArray[best].V1)
			{
				PushConnectingGLSeg(segs, SegArray[prev].V2, SegArray[best].V1);
				count++;
			}
			prevAngle -= chosenDifference;
			SegArray[best].OutIndex = PushGLSeg(segs, best);
			count++;
			prev = best;
			if (SegArray[best].V2 == firstVert) break;
		}
	}
	else
	{
		count += OutputDegenerateSubsector(segs, subsector, true, 0, prev);
		count += OutputDegenerateSubsector(segs, subsector, false, DBL_MAX, prev);
		count += OutputDegenerateSubsector(segs, subsector, true, -DBL_MAX, prev);
	}

	if (SegArray[prev].V2 != firstVert)
	{
		PushConnectingGLSeg(segs, SegArray[prev].V2, firstVert);
		count++;
	}
	return count;
}

int FNodeBuilder::OutputDegenerateSubsector(TArray<glseg_t>& segs, int subsector, bool forward, double lastdot,
	uint32_t& prev)
{
	const uint32_t first = SubsectorList[subsector].FirstSeg;
	const uint32_t max = first + SubsectorList[subsector].SegCount;
	const FPrivSeg& reference = SegArray[OrderedSegs[first]];
	const double x1 = VertexArray[reference.V1].X;
	const double y1 = VertexArray[reference.V1].Y;
	const double dx = double(VertexArray[reference.V2].X) - x1;
	const double dy = double(VertexArray[reference.V2].Y) - y1;
	const bool wantSide = reference.PlaneFront ^ !forward;
	int count = 0;

	for (uint32_t i = first + 1; i < max; ++i)
	{
		double bestDot = forward ? DBL_MAX : -DBL_MAX;
		uint32_t best = NoIndex;
		for (uint32_t j = first + 1; j < max; ++j)
		{
			const FPrivSeg& seg = SegArray[OrderedSegs[j]];
			if (seg.PlaneFront != wantSide) continue;
			const FPrivVert& start = VertexArray[seg.V1];
			const double dot = dx * (double(start.X) - x1) + dy * (double(start.Y) - y1);
			if (forward ? (dot < bestDot && dot > lastdot) : (dot > bestDot && dot < lastdot))
			{
				bestDot = dot;
				best = OrderedSegs[j];
			}
		}
		if (best == NoIndex) continue;

		if (SegArray[prev].V2 != SegArray[best].V1)
		{
			PushConnectingGLSeg(segs, SegArray[prev].V2, SegArray[best].V1);
			count++;
		}
		SegArray[best].OutIndex = PushGLSeg(segs, best);
		count++;
		prev = best;
		lastdot = bestDot;
	}
	return count;
}
