// One unlink/link pair per tic of an actor that straddles three sectors and
// moves one unit per tic, as every moving actor pays each tic. The
// "allocations" counter counts operator new calls and touching-list nodes
// newly carved from the node arena during the timed loop; it must stay 0, and
// "nodes_kept" is 1 when the actor's touching nodes kept their addresses.

#include <benchmark/benchmark.h>

#include <vector>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/movement/world_links.h"
#include "allocation_count.h"

namespace
{

// Sector 0 west of x = 512; sectors 1 (south) and 2 (north) east of it,
// divided at y = 512.
struct ThreeSectors
{
	FLevelLocals level;

	ThreeSectors()
	{
		level.sectors.Resize(3);
		for (unsigned i = 0; i < 3; i++)
		{
			level.sectors[i].Level = &level;
			level.sectors[i].floorplane.SetAtHeight(0, 0);
			level.sectors[i].ceilingplane.SetAtHeight(128, 1);
		}
		const struct
		{
			double x1, y1, x2, y2;
			int front, back;
		} defs[] = {
			{ 512, 0, 512, 512, 0, 1 },
			{ 512, 512, 512, 1024, 0, 2 },
			{ 512, 512, 1024, 512, 1, 2 },
			{ 0, 0, 0, 1024, 0, -1 },
			{ 1024, 1024, 1024, 0, 1, -1 },
		};
		const unsigned count = sizeof(defs) / sizeof(defs[0]);
		level.vertexes.Resize(count * 2);
		level.lines.Resize(count);
		for (unsigned i = 0; i < count; i++)
		{
			level.vertexes[i * 2].set(defs[i].x1, defs[i].y1);
			level.vertexes[i * 2 + 1].set(defs[i].x2, defs[i].y2);
			line_t& line = level.lines[i];
			line.index = int(i);
			line.v1 = &level.vertexes[i * 2];
			line.v2 = &level.vertexes[i * 2 + 1];
			line.frontsector = &level.sectors[unsigned(defs[i].front)];
			line.backsector = defs[i].back >= 0 ? &level.sectors[unsigned(defs[i].back)] : nullptr;
			line.AdjustLine();
		}
		level.subsectors.Resize(1);
		level.subsectors[0].sector = &level.sectors[0];
		BuildBlockMapWords(level.vertexes, level.lines, level.blockmap.blockmaplump);
		FBlockmap& bmap = level.blockmap;
		bmap.bmaporgx = bmap.blockmaplump[0];
		bmap.bmaporgy = bmap.blockmaplump[1];
		bmap.bmapwidth = bmap.blockmaplump[2];
		bmap.bmapheight = bmap.blockmaplump[3];
		bmap.blockmap = bmap.blockmaplump.Data() + 4;
		bmap.blocklinks.Resize(unsigned(bmap.bmapwidth * bmap.bmapheight));
		for (void*& link : bmap.blocklinks) link = nullptr;
	}
};

size_t AllocationsSoFar()
{
	return OperatorNewCalls() + P_SecnodeArenaCount();
}

void BM_UnlinkLinkStraddlingThreeSectors(benchmark::State& state)
{
	if (PClass::AllClasses.Size() == 0)
	{
		PClass::StaticInit();
	}
	static ThreeSectors map;
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = &map.level;
	mobj->pos = TVector3<double>(500, 512, 0);
	mobj->radius = 32;
	mobj->Height = 56;
	mobj->renderradius = -1;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	mobj->LinkToWorld(nullptr);

	// Warm-up: one full sweep of the path.
	double step = 1;
	const auto tic = [&] {
		FLinkContext context;
		mobj->UnlinkFromWorld(&context);
		if (mobj->pos.X >= 524 || mobj->pos.X <= 500) step = -step;
		mobj->pos.X += step;
		mobj->LinkToWorld(&context);
	};
	for (int i = 0; i < 64; i++) tic();
	std::vector<msecnode_t*> before;
	for (msecnode_t* node = mobj->SectorNodes; node != nullptr; node = node->thingnext) before.push_back(node);

	const size_t allocationsBefore = AllocationsSoFar();
	for (auto _ : state)
	{
		tic();
		benchmark::DoNotOptimize(mobj->SectorNodes);
	}
	state.counters["allocations"] = double(AllocationsSoFar() - allocationsBefore);
	std::vector<msecnode_t*> after;
	for (msecnode_t* node = mobj->SectorNodes; node != nullptr; node = node->thingnext) after.push_back(node);
	state.counters["sectors"] = double(after.size());
	state.counters["nodes_kept"] = before == after ? 1 : 0;
	mobj->UnlinkFromWorld(nullptr);
}
BENCHMARK(BM_UnlinkLinkStraddlingThreeSectors)->Unit(benchmark::kNanosecond);

}
