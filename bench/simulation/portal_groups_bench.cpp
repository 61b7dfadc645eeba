// Group assignment and the offset table's closure for a chain of rooms
// joined by linked line-portal pairs, as FinalizePortals runs it at every
// map load and savegame restore. The closure grows with the cube of the
// group count.

#include <benchmark/benchmark.h>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/movement/portal_groups.h"

namespace
{

// Room i spans x = 1000 i .. 1000 i + 256; its east wall leads to room
// i + 1's west wall and back.
struct PortalChain
{
	FLevelLocals level;

	explicit PortalChain(int rooms)
	{
		const unsigned count = unsigned(rooms);
		level.sectors.Resize(count);
		level.vertexes.Resize(count * 4);
		level.lines.Resize(count * 2);
		for (unsigned i = 0; i < count; i++)
		{
			sector_t& sector = level.sectors[i];
			sector.Level = &level;
			sector.sectornum = int(i);
			sector.floorplane.SetAtHeight(0, 0);
			sector.ceilingplane.SetAtHeight(128, 1);
			sector.SetPlaneTexZ(sector_t::ceiling, 128);
			const double left = i * 1000., right = left + 256;
			level.vertexes[i * 4].set(left, 256);
			level.vertexes[i * 4 + 1].set(left, 0);
			level.vertexes[i * 4 + 2].set(right, 0);
			level.vertexes[i * 4 + 3].set(right, 256);
			for (unsigned side = 0; side < 2; side++)
			{
				line_t& line = level.lines[i * 2 + side];
				line.index = int(i * 2 + side);
				line.v1 = &level.vertexes[i * 4 + side * 2];
				line.v2 = &level.vertexes[i * 4 + side * 2 + 1];
				line.frontsector = &sector;
				line.AdjustLine();
				level.linebuffer.Push(&line);
			}
		}
		for (unsigned i = 0; i < count; i++)
		{
			level.sectors[i].Lines = level.linebuffer.Data() + i * 2;
			level.sectors[i].LinesCount = 2;
		}
		level.ClearPortals();
		for (unsigned i = 0; i + 1 < count; i++)
		{
			Link(&level.lines[i * 2 + 1], &level.lines[(i + 1) * 2]);
			Link(&level.lines[(i + 1) * 2], &level.lines[i * 2 + 1]);
		}
		level.CollectLinkedPortals();
	}

	void Link(line_t* from, line_t* to)
	{
		FLinePortal portal;
		portal.mOrigin = from;
		portal.mDestination = to;
		portal.mType = LinePortalType::Linked;
		portal.mFlags = portal.mDefFlags = PORTF_TYPEINTERACTIVE;
		portal.mDisplacement = { to->v2->fX() - from->v1->fX(), to->v2->fY() - from->v1->fY() };
		from->portalindex = int(level.linePortals.Push(portal));
	}

	void Reset()
	{
		for (sector_t& sector : level.sectors) sector.PortalGroup = 0;
	}
};

void BM_CreateLinkedPortals(benchmark::State& state)
{
	if (PClass::AllClasses.Size() == 0)
	{
		PClass::StaticInit();
	}
	PortalChain chain(int(state.range(0)));
	for (auto _ : state)
	{
		chain.Reset();
		chain.level.CreateLinkedPortals();
		benchmark::DoNotOptimize(chain.level.portalOffsets.entries.Data());
	}
	state.counters["groups"] = double(chain.level.portalOffsets.groupCount - 1);
	state.counters["far_entry_valid"] =
		chain.level.portalOffsets.Entry(1, chain.level.portalOffsets.groupCount - 1).valid ? 1 : 0;
}

} // namespace

BENCHMARK(BM_CreateLinkedPortals)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
