// The collector under a game-like load: a million small live objects, 100 KB
// of new garbage per tic and one CheckGC per tic. Reports the longest single
// step, one full collection of that heap, and what the block-size accounting
// of the allocator costs over plain malloc/free.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "utility/cycle_timer.h"
#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "utility/allocator.h"

class DBenchNode : public DObject
{
	DECLARE_CLASS(DBenchNode, DObject)
public:
	static constexpr int ChildCount = 4;
	DObject* children[ChildCount] = {};
};

IMPLEMENT_CLASS(DBenchNode, false, true)
IMPLEMENT_POINTERS_START(DBenchNode)
	IMPLEMENT_POINTER(children[0])
	IMPLEMENT_POINTER(children[1])
	IMPLEMENT_POINTER(children[2])
	IMPLEMENT_POINTER(children[3])
IMPLEMENT_POINTERS_END

namespace
{

constexpr int LiveObjects = 1000000;
constexpr size_t GarbagePerTic = 100 * 1024;
constexpr int Tics = 1000;

DObject* HeapRoot;

void MarkHeapRoot()
{
	GC::Mark(&HeapRoot);
}

// A 4-ary tree, so that marking proceeds through pointers step by step as it
// does in a level, rather than from one huge root array.
void BuildHeap()
{
	if (HeapRoot != nullptr)
	{
		return;
	}
	NetworkEntityManager::NetIDStart = 9;
	PClass::StaticInit();
	std::vector<DBenchNode*> nodes(LiveObjects);
	for (int i = 0; i < LiveObjects; i++)
	{
		nodes[size_t(i)] = new DBenchNode;
	}
	for (int i = 0; i < LiveObjects; i++)
	{
		for (int c = 0; c < DBenchNode::ChildCount; c++)
		{
			const size_t child = size_t(i) * DBenchNode::ChildCount + size_t(c) + 1;
			if (child < nodes.size())
			{
				nodes[size_t(i)]->children[c] = nodes[child];
			}
		}
	}
	HeapRoot = nodes[0];
	GC::AddMarkerFunc(MarkHeapRoot);
	GC::FullGC();
}

void BM_CheckGCPerTic(benchmark::State& state)
{
	BuildHeap();
	double longestStepMs = 0;
	double totalStepMs = 0;
	int steps = 0;
	int cycles = 0;
	for (auto _ : state)
	{
		for (int tic = 0; tic < Tics; tic++)
		{
			const size_t target = GC::RunningAllocBytes + GarbagePerTic;
			while (GC::RunningAllocBytes < target)
			{
				benchmark::DoNotOptimize(new DBenchNode);
			}
			const int before = GC::StepStats.StateCount[0] + GC::StepStats.StateCount[1] + GC::StepStats.StateCount[2] +
				GC::StepStats.StateCount[3] + GC::StepStats.StateCount[4];
			const CollectorState stateBefore = GC::State;
			CycleTimer timer;
			timer.Clock();
			GC::CheckGC();
			timer.Unclock();
			const int after = GC::StepStats.StateCount[0] + GC::StepStats.StateCount[1] + GC::StepStats.StateCount[2] +
				GC::StepStats.StateCount[3] + GC::StepStats.StateCount[4];
			if (after != before || stateBefore != GC::State)
			{
				steps++;
				totalStepMs += timer.TimeMS();
				longestStepMs = std::max(longestStepMs, timer.TimeMS());
			}
			cycles += stateBefore != CollectorState::Pause && GC::State == CollectorState::Pause;
		}
	}
	state.counters["longest_step_ms"] = longestStepMs;
	state.counters["mean_step_ms"] = steps != 0 ? totalStepMs / steps : 0.0;
	state.counters["steps"] = steps;
	state.counters["cycles"] = cycles;
}
BENCHMARK(BM_CheckGCPerTic)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FullGCOfLiveHeap(benchmark::State& state)
{
	BuildHeap();
	GC::FullGC(); // the tic benchmark's garbage goes first
	GC::FullGC();
	double longestMs = 0;
	for (auto _ : state)
	{
		CycleTimer timer;
		timer.Clock();
		GC::FullGC();
		timer.Unclock();
		longestMs = std::max(longestMs, timer.TimeMS());
	}
	state.counters["longest_ms"] = longestMs;
}
BENCHMARK(BM_FullGCOfLiveHeap)->Iterations(5)->Unit(benchmark::kMillisecond);

// Small blocks of mixed sizes, allocated in a batch and freed in a batch.
std::vector<size_t> BlockSizes()
{
	std::mt19937 random(7);
	std::vector<size_t> sizes(4096);
	for (size_t& size : sizes)
	{
		size = 16 + random() % 241;
	}
	return sizes;
}

template<bool Accounted>
double RunAllocationRound(const std::vector<size_t>& sizes, std::vector<void*>& blocks)
{
	CycleTimer timer;
	timer.Clock();
	for (size_t i = 0; i < sizes.size(); i++)
	{
		blocks[i] = Accounted ? M_Malloc(sizes[i]) : malloc(sizes[i]);
		benchmark::DoNotOptimize(blocks[i]);
	}
	for (void* block : blocks)
	{
		if (Accounted)
		{
			M_Free(block);
		}
		else
		{
			free(block);
		}
	}
	timer.Unclock();
	return timer.TimeMS();
}

// Alternates the two loops so that both see the same heap state and clock,
// and which of them goes first in each pair: the second round of a pair runs
// on the bins the first left behind and took 12 % longer even where both
// rounds were plain malloc/free.
void BM_AllocationAccountingOverhead(benchmark::State& state)
{
	const std::vector<size_t> sizes = BlockSizes();
	std::vector<void*> blocks(sizes.size());
	double plainMs = 0;
	double accountedMs = 0;
	bool accountedFirst = false;
	for (auto _ : state)
	{
		if (accountedFirst)
		{
			accountedMs += RunAllocationRound<true>(sizes, blocks);
			plainMs += RunAllocationRound<false>(sizes, blocks);
		}
		else
		{
			plainMs += RunAllocationRound<false>(sizes, blocks);
			accountedMs += RunAllocationRound<true>(sizes, blocks);
		}
		accountedFirst = !accountedFirst;
	}
	const double pairs = double(state.iterations()) * double(sizes.size());
	state.counters["plain_ns_per_pair"] = plainMs * 1e6 / pairs;
	state.counters["accounted_ns_per_pair"] = accountedMs * 1e6 / pairs;
	state.counters["overhead_pct"] = plainMs > 0 ? (accountedMs / plainMs - 1.0) * 100.0 : 0.0;
}
BENCHMARK(BM_AllocationAccountingOverhead)->Iterations(2000);

}
