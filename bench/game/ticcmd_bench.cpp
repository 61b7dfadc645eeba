// Packing and unpacking of tic commands: 10^6 random commands, each packed
// against the one before it (as a node does for every player and tic) and
// unpacked again. The "allocations" counter counts heap allocations of both
// the accounting allocator and operator new during the timed loops; it must
// stay 0.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "game/network/tic_command.h"
#include "utility/allocator.h"

namespace
{

std::atomic<size_t> NewCalls { 0 };

constexpr int Commands = 1000000;

// Random input with the shape of real play: most fields often unchanged,
// buttons mostly in the low bits.
const std::vector<usercmd_t>& RandomCommands()
{
	static const std::vector<usercmd_t> commands = [] {
		std::mt19937 random(54);
		std::vector<usercmd_t> result(Commands);
		for (usercmd_t& cmd : result)
		{
			auto field = [&](int16_t range) { return random() % 3 == 0 ? int16_t(0) : int16_t(int(random() % (2 * range)) - range); };
			// Bits 29-31 never travel.
			cmd.buttons = random() % 4 == 0 ? uint32_t(random() & 0x1FFFFFFF) : uint32_t(random() & 0x3F);
			cmd.pitch = field(200);
			cmd.yaw = field(1280);
			cmd.roll = field(4);
			cmd.forwardmove = field(12800);
			cmd.sidemove = field(10240);
			cmd.upmove = field(768);
		}
		return result;
	}();
	return commands;
}

size_t AllocationsSoFar()
{
	return NewCalls.load(std::memory_order_relaxed) + GC::RunningAllocBytes;
}

void BM_PackUserCmd(benchmark::State& state)
{
	const std::vector<usercmd_t>& commands = RandomCommands();
	std::vector<uint8_t> packed(size_t(Commands) * MaxPackedUserCmd);
	const size_t before = AllocationsSoFar();
	for (auto _ : state)
	{
		uint8_t* cursor = packed.data();
		const usercmd_t* basis = nullptr;
		for (const usercmd_t& cmd : commands)
		{
			PackUserCmd(cmd, basis, &cursor);
			basis = &cmd;
		}
		benchmark::DoNotOptimize(cursor);
		benchmark::ClobberMemory();
	}
	state.counters["allocations"] = double(AllocationsSoFar() - before);
	// An inverted rate: time per command.
	state.counters["per_command"] = benchmark::Counter(double(state.iterations()) * Commands,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PackUserCmd)->Unit(benchmark::kMillisecond);

void BM_UnpackUserCmd(benchmark::State& state)
{
	const std::vector<usercmd_t>& commands = RandomCommands();
	std::vector<uint8_t> packed(size_t(Commands) * MaxPackedUserCmd);
	uint8_t* end = packed.data();
	const usercmd_t* previous = nullptr;
	for (const usercmd_t& cmd : commands)
	{
		PackUserCmd(cmd, previous, &end);
		previous = &cmd;
	}
	std::vector<usercmd_t> unpacked(Commands);
	const size_t before = AllocationsSoFar();
	for (auto _ : state)
	{
		FByteReader reader(packed.data(), size_t(end - packed.data()));
		const usercmd_t* basis = nullptr;
		for (usercmd_t& cmd : unpacked)
		{
			UnpackUserCmd(cmd, basis, reader);
			basis = &cmd;
		}
		benchmark::DoNotOptimize(reader);
		benchmark::ClobberMemory();
	}
	if (unpacked != commands)
	{
		state.SkipWithError("unpacking did not reproduce the commands");
	}
	state.counters["allocations"] = double(AllocationsSoFar() - before);
	// An inverted rate: time per command.
	state.counters["per_command"] = benchmark::Counter(double(state.iterations()) * Commands,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnpackUserCmd)->Unit(benchmark::kMillisecond);

}

void* operator new(size_t size)
{
	NewCalls.fetch_add(1, std::memory_order_relaxed);
	if (void* block = std::malloc(size == 0 ? 1 : size))
	{
		return block;
	}
	throw std::bad_alloc();
}

// The replacement pair is malloc and free; the compiler cannot see that the
// new above is its partner.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
	std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
	std::free(block);
}
#pragma GCC diagnostic pop
