// The actor savegame form: 5000 moving actors of an arena written to one
// JSON document ("write_ms", target 100 ms or less) and read back into fresh
// actors, each finished as a load finishes it ("read_ms", target 200 ms or
// less).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level/game_serializer.h"
#include "simulation/movement/touching_lists.h"
#include "utility/random.h"
#include "world/actor.h"
// The test support's arena (header only).
#include "../../tests/support/movement_arena.h"
#include "walker_class.h"

namespace
{

PClassActor* SavedWalkerClass()
{
	static FState loop;
	static PClassActor* walker = BenchWalkerClass("SavedWalker", loop);
	return walker;
}

double Milliseconds(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ActorSavegame5000(benchmark::State& state)
{
	PClassActor* walker = SavedWalkerClass();
	double writeMs = 0, readMs = 0;
	size_t bytes = 0;
	for (auto _ : state)
	{
		rngseed = 0;
		FRandom::StaticClearRandom();
		auto arena = std::make_unique<testsupport::MovementArena>(walker, 5000, 0x5a7e);
		for (int tic = 0; tic < 35; tic++)
		{
			arena->Tic();
		}
		FLevelLocals* level = &arena->map.level;

		auto start = std::chrono::steady_clock::now();
		FDoomSerializer writer(level);
		writer.OpenWriter();
		if (writer.BeginArray("actors"))
		{
			for (AActor* mo : arena->actors)
			{
				if (writer.BeginObject(nullptr))
				{
					mo->Serialize(writer);
					writer.EndObject();
				}
			}
			writer.EndArray();
		}
		size_t length = 0;
		std::string text(writer.GetOutput(&length));
		writeMs += Milliseconds(start);
		bytes = text.size();

		start = std::chrono::steady_clock::now();
		std::vector<AActor*> loaded;
		FDoomSerializer reader(level);
		const bool opened = reader.OpenReader(text.data(), text.size());
		if (opened)
		{
			reader.ReadObjects(false);
		}
		if (opened && reader.BeginArray("actors"))
		{
			const unsigned count = reader.ArraySize();
			for (unsigned i = 0; i < count; i++)
			{
				if (reader.BeginObject(nullptr))
				{
					auto* mo = static_cast<AActor*>(walker->CreateNew());
					mo->Level = level;
					level->Thinkers.Link(mo, StatnumDefault);
					mo->Serialize(reader);
					reader.EndObject();
					loaded.push_back(mo);
				}
			}
			reader.EndArray();
		}
		reader.Close();
		for (AActor* mo : loaded)
		{
			mo->PostSerialize();
		}
		readMs += Milliseconds(start);

		state.PauseTiming();
		for (AActor* mo : loaded)
		{
			mo->Destroy();
		}
		for (AActor* mo : arena->actors)
		{
			if (!(mo->Flags & FlagDestroyed)) mo->Destroy();
		}
		state.counters["loaded"] = double(loaded.size());
		state.ResumeTiming();
	}
	P_ClearTouchingSideTables();
	state.counters["write_ms"] = writeMs / double(state.iterations());
	state.counters["read_ms"] = readMs / double(state.iterations());
	state.counters["json_bytes"] = double(bytes);
}
BENCHMARK(BM_ActorSavegame5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
