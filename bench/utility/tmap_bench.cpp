#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "utility/fstring.h"
#include "utility/tarray.h"

namespace
{

// Scatters sequential numbers over the whole 32-bit range, so keys collide
// the way unrelated identifiers do.
uint32_t Scatter(uint32_t value)
{
	return value * 2654435761u;
}

void BM_TMapLookupInt(benchmark::State& state)
{
	const int keyCount = int(state.range(0));
	TMap<int, int> map;
	std::vector<int> keys(keyCount);
	for (int i = 0; i < keyCount; ++i)
	{
		keys[i] = int(Scatter(uint32_t(i)));
		map[keys[i]] = i;
	}
	size_t position = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(map.CheckKey(keys[position]));
		position = (position + 7919) % keys.size();
	}
	state.SetItemsProcessed(state.iterations());
	state.counters["nodes"] = map.NodeCount();
}
BENCHMARK(BM_TMapLookupInt)->Arg(1000)->Arg(1000000)->Iterations(1000000);

// Heap blocks of one size class share their low address bits; the map must
// still spread them over its nodes.
void BM_TMapLookupPointer(benchmark::State& state)
{
	const int keyCount = int(state.range(0));
	TMap<void*, int> map;
	std::vector<void*> keys(keyCount);
	for (int i = 0; i < keyCount; ++i)
	{
		keys[i] = malloc(40);
		map[keys[i]] = i;
	}
	size_t position = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(map.CheckKey(keys[position]));
		position = (position + 7919) % keys.size();
	}
	state.SetItemsProcessed(state.iterations());
	state.counters["nodes"] = map.NodeCount();
	for (void* key : keys)
	{
		free(key);
	}
}
BENCHMARK(BM_TMapLookupPointer)->Arg(4096)->Iterations(1000000);

// Looks the keys up in a fixed scattered order, so that at 10^6 keys each
// lookup finds its key, its text and its node out of the caches.
template<class Map, class Key, class Find>
void LookupStrings(benchmark::State& state, Find find)
{
	const int keyCount = int(state.range(0));
	Map map;
	std::vector<Key> keys(keyCount);
	for (int i = 0; i < keyCount; ++i)
	{
		keys[i] = Key(FStringf("textures/walls/panel%d", i).GetChars());
		map[keys[i]] = i;
	}
	size_t position = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(find(map, keys[position]));
		position = (position + 7919) % keys.size();
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_TMapLookupString(benchmark::State& state)
{
	LookupStrings<TMap<FString, int>, FString>(state, [](auto& map, const FString& key) { return map.CheckKey(key); });
}
BENCHMARK(BM_TMapLookupString)->Arg(1000)->Arg(1000000)->Iterations(1000000);

// The standard library's hash map on the same keys and lookup order: at 10^6
// keys both maps wait on the memory, not on hashing or comparing.
void BM_StdUnorderedMapLookupString(benchmark::State& state)
{
	LookupStrings<std::unordered_map<std::string, int>, std::string>(state,
		[](auto& map, const std::string& key) { return map.find(key); });
}
BENCHMARK(BM_StdUnorderedMapLookupString)->Arg(1000)->Arg(1000000)->Iterations(1000000);

// 10^6 insert/remove pairs with at most 100 live keys. The free cursor only
// moves down, so nodes freed above it are not reused until the next resize:
// the node count shows how far such churn inflates a small map.
void ChurnReport(benchmark::State& state, bool scattered)
{
	const uint32_t pairs = 1000000;
	const uint32_t live = 100;
	unsigned nodes = 0;
	for (auto _ : state)
	{
		TMap<uint32_t, uint32_t> map;
		for (uint32_t i = 0; i < pairs; ++i)
		{
			map[scattered ? Scatter(i) : i] = i;
			if (i >= live)
			{
				map.Remove(scattered ? Scatter(i - live) : i - live);
			}
		}
		nodes = map.NodeCount();
		benchmark::DoNotOptimize(nodes);
	}
	state.SetItemsProcessed(state.iterations() * pairs);
	state.counters["nodes"] = nodes;
}

void BM_TMapChurnScatteredKeys(benchmark::State& state)
{
	ChurnReport(state, true);
}
BENCHMARK(BM_TMapChurnScatteredKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TMapChurnSequentialKeys(benchmark::State& state)
{
	ChurnReport(state, false);
}
BENCHMARK(BM_TMapChurnSequentialKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

}
