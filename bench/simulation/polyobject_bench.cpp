// Polyobject upkeep. Splitting a 64-seg polyobject along a 20,000-node BSP
// into its subsector pieces (PO_LinkToSubsectors after a move took them
// apart) must take at most 100 µs ("us_per_link" the mean); one rotation step
// of a 32-side polyobject, the test of the things in its way included, at
// most 50 µs ("us_per_rotation").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "level/nodes/polyobject_bsp.h"
#include "level/polyobjects.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "../../tests/support/level_builder.h"

namespace
{

constexpr double RoomSize = 16384;
constexpr int TreeNodes = 20000;

void StartRegistry()
{
	static bool started = false;
	if (started) return;
	started = true;
	PClass::StaticInit();
	PType::StaticInit();
}

// A room with a regular polygon of `sides` one-sided lines around (cx, cy),
// made polyobject 1 of the level and linked into its blockmap.
std::unique_ptr<testsupport::LevelBuilder> PolygonLevel(double size, int sides, double radius)
{
	auto builder = std::make_unique<testsupport::LevelBuilder>();
	builder->AddSector(0, 256);
	builder->Box(-size / 2, -size / 2, size / 2, size / 2, 0);
	const int first = 4;
	for (int i = 0; i < sides; i++)
	{
		const double a1 = i * 2 * M_PI / sides, a2 = (i + 1) * 2 * M_PI / sides;
		builder->AddLine(radius * std::cos(a1), radius * std::sin(a1), radius * std::cos(a2), radius * std::sin(a2), 0);
	}
	builder->Finish();
	FLevelLocals& level = builder->level;
	level.sides.Resize(unsigned(sides));
	level.Polyobjects.Resize(1);
	FPolyObj& poly = level.Polyobjects[0];
	poly.Level = &level;
	poly.tag = 1;
	for (int i = 0; i < sides; i++)
	{
		line_t* line = builder->Line(first + i);
		side_t& side = level.sides[unsigned(i)];
		side.linedef = line;
		side.sector = builder->Sector(0);
		line->sidedef[0] = &side;
		poly.Sidedefs.Push(&side);
		poly.Linedefs.Push(line);
		for (vertex_t* vertex : { line->v1, line->v2 })
		{
			poly.Vertices.Push(vertex);
			poly.OriginalPts.Push(vertex->p);
		}
	}
	poly.PrevPts.Resize(poly.Vertices.Size());
	poly.StartSpot = { 0, 0 };
	poly.CalcCenter();
	const FBlockmap& map = level.blockmap;
	level.PolyBlockMap.Resize(unsigned(map.bmapwidth * map.bmapheight));
	for (FPolyBlock*& head : level.PolyBlockMap) head = nullptr;
	poly.LinkPolyobj();
	return builder;
}

// A balanced tree of `count` nodes over the box, splitting it in halves
// across and along in turn; the root is the last node.
void* BuildTree(FLevelLocals& level, std::vector<subsector_t>& leaves, int count, double left, double bottom,
	double right, double top, bool vertical, int& nextNode, int& nextLeaf)
{
	if (count == 0) return reinterpret_cast<void*>(uintptr_t(&leaves[size_t(nextLeaf++)]) | 1);
	const int back = (count - 1) / 2;
	const int front = count - 1 - back;
	void* frontChild;
	void* backChild;
	float frontBox[4], backBox[4];
	node_t made;
	if (vertical)
	{
		const double mid = (left + right) / 2;
		made.x = int(mid * 65536);
		made.y = int(bottom * 65536);
		made.dx = 0;
		made.dy = int((top - bottom) * 65536);
		frontChild = BuildTree(level, leaves, front, mid, bottom, right, top, false, nextNode, nextLeaf);
		backChild = BuildTree(level, leaves, back, left, bottom, mid, top, false, nextNode, nextLeaf);
		const float f[4] = { float(top), float(bottom), float(mid), float(right) };
		const float b[4] = { float(top), float(bottom), float(left), float(mid) };
		std::copy(f, f + 4, frontBox);
		std::copy(b, b + 4, backBox);
	}
	else
	{
		const double mid = (bottom + top) / 2;
		made.x = int(left * 65536);
		made.y = int(mid * 65536);
		made.dx = int((right - left) * 65536);
		made.dy = 0;
		// Pointing east, the front is below the line.
		frontChild = BuildTree(level, leaves, front, left, bottom, right, mid, true, nextNode, nextLeaf);
		backChild = BuildTree(level, leaves, back, left, mid, right, top, true, nextNode, nextLeaf);
		const float f[4] = { float(mid), float(bottom), float(left), float(right) };
		const float b[4] = { float(top), float(mid), float(left), float(right) };
		std::copy(f, f + 4, frontBox);
		std::copy(b, b + 4, backBox);
	}
	node_t& node = level.nodes[unsigned(nextNode++)];
	node = made;
	node.children[0] = frontChild;
	node.children[1] = backChild;
	std::copy(frontBox, frontBox + 4, node.bbox[0]);
	std::copy(backBox, backBox + 4, node.bbox[1]);
	return &node;
}

void BM_LinkToSubsectors(benchmark::State& state)
{
	auto builder = PolygonLevel(RoomSize, 64, 256);
	FLevelLocals& level = builder->level;
	std::vector<subsector_t> leaves(size_t(TreeNodes + 1));
	level.nodes.Resize(TreeNodes);
	int nextNode = 0, nextLeaf = 0;
	BuildTree(level, leaves, TreeNodes, -RoomSize / 2, -RoomSize / 2, RoomSize / 2, RoomSize / 2, true, nextNode,
		nextLeaf);
	FPolyObj& poly = level.Polyobjects[0];
	poly.CenterSubsector = &leaves[0];
	double total = 0;
	int64_t runs = 0;
	size_t pieces = 0;
	for (auto _ : state)
	{
		poly.ClearSubsectorLinks();
		const auto start = std::chrono::steady_clock::now();
		PO_LinkToSubsectors(&level);
		total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
		runs++;
		benchmark::DoNotOptimize(poly.subsectorlinks);
	}
	for (FPolyNode* node = poly.subsectorlinks; node != nullptr; node = node->snext) pieces++;
	state.counters["us_per_link"] = total / double(runs);
	state.counters["pieces"] = double(pieces);
	level.ClearAllSubsectorLinks();
}

void BM_RotatePolyobj(benchmark::State& state)
{
	StartRegistry();
	auto builder = PolygonLevel(2048, 32, 128);
	FLevelLocals& level = builder->level;
	// Things near the polyobject that its walls sweep past: every turn
	// looks at them in the cells of each side.
	std::vector<AActor*> things;
	for (int i = 0; i < 16; i++)
	{
		auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		mobj->Level = &level;
		mobj->radius = 16;
		mobj->Height = 56;
		mobj->renderradius = -1;
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->Alpha = 1;
		mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP | MF_SOLID);
		const double angle = i * 2 * M_PI / 16;
		mobj->pos = TVector3<double>(200 * std::cos(angle), 200 * std::sin(angle), 0);
		mobj->LinkToWorld(nullptr);
		things.push_back(mobj);
	}
	FPolyObj& poly = level.Polyobjects[0];
	double total = 0;
	int64_t runs = 0;
	int refused = 0;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		refused += !poly.RotatePolyobj(1.40625);
		total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
		runs++;
	}
	state.counters["us_per_rotation"] = total / double(runs);
	state.counters["refused"] = refused;
	for (AActor* mobj : things) mobj->Destroy();
	level.ClearAllSubsectorLinks();
}

}

BENCHMARK(BM_LinkToSubsectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotatePolyobj)->Unit(benchmark::kMicrosecond);
