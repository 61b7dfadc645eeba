// The interpreter's dispatch speed: a counting loop of addi, blt and jmp,
// 10^8 iterations, on both engines, and a loop with an if in its body.
// Target: at least 250 M instructions/s unchecked; the checked engine at
// most 2.5 times slower.

#include <benchmark/benchmark.h>

#include <cstring>

#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

namespace
{

constexpr int LoopIterations = 100000000;
constexpr int InstructionsPerIteration = 3; // addi, blt, and the jmp it takes

uint32_t Word(int op, int a, int b, int c)
{
	return uint32_t(op) | uint32_t(a) << 8 | uint32_t(b) << 16 | uint32_t(c) << 24;
}

// An integer-only function of the given code and integer constants.
template<size_t Words, size_t Konsts>
VMScriptFunction* NewIntFunction(const char* name, const uint32_t (&code)[Words], const int32_t (&konstd)[Konsts],
	int numregd)
{
	auto* func = new VMScriptFunction(FName(name));
	func->Alloc(int(Words), int(Konsts), 0, 0, 0, 0);
	memcpy(func->IntConstants, konstd, sizeof(konstd));
	memcpy(func->Instructions, code, sizeof(code));
	func->NumRegD = uint8_t(numregd);
	func->FrameSize = int(VMFrame::Size(numregd, 0, 0, 0, 0, 0));
	return func;
}

VMScriptFunction* CountingLoop()
{
	static const uint32_t code[] = {
		Word(OP_LI, 0, 0, 0),
		Word(OP_LK, 1, 0, 0),
		Word(OP_ADDI, 0, 0, 1),
		Word(OP_LT_RR, CMP_CHECK, 0, 1),
		uint32_t(OP_JMP) | uint32_t(-3) << 8,
		Word(OP_RET, 0x80, REGT_INT, 0),
	};
	static const int32_t konstd[] = {LoopIterations};
	static VMScriptFunction* const func = NewIntFunction("Bench.Count", code, konstd, 2);
	return func;
}

uint32_t Jump(int from, int to)
{
	return uint32_t(OP_JMP) | uint32_t(to - from - 1) << 8;
}

// A loop in the compiler's shape (the test at the top, the jump back at the
// bottom) whose body takes one way of an if on even counts and the other on
// odd ones: two different branches are taken in every iteration, where the
// counting loop takes one.
constexpr int BranchIterations = 20000000;

VMScriptFunction* BranchingLoop()
{
	static const uint32_t code[] = {
		Word(OP_LI, 0, 0, 0),        // 0: i = 0
		Word(OP_LI, 1, 0, 0),        // 1: sum = 0
		Word(OP_LK, 2, 0, 0),        // 2: the count
		Word(OP_LI, 3, 0, 0),        // 3
		Word(OP_LT_RR, 0, 0, 2),     // 4: top: unless i < count,
		Jump(5, 14),                 // 5:   to the end
		Word(OP_AND_RK, 3, 0, 1),    // 6: i & 1
		Word(OP_EQ_K, 0, 3, 2),      // 7: unless even,
		Jump(8, 11),                 // 8:   to the odd way
		Word(OP_ADD_RR, 1, 1, 0),    // 9: sum += i
		Jump(10, 12),                // 10
		Word(OP_SUB_RR, 1, 1, 0),    // 11: sum -= i
		Word(OP_ADDI, 0, 0, 1),      // 12: i++
		Jump(13, 4),                 // 13: back to the top
		Word(OP_RET, 0x80, REGT_INT, 1),
	};
	static const int32_t konstd[] = {BranchIterations, 1, 0};
	static VMScriptFunction* const func = NewIntFunction("Bench.Branches", code, konstd, 4);
	return func;
}

void BM_BranchingLoop(benchmark::State& state)
{
	VMScriptFunction* func = BranchingLoop();
	const VMCallEntry exec = state.range(0) != 0 ? &VMExec_Checked::Exec : &VMExec_Unchecked::Exec;
	for (auto _ : state)
	{
		int result = 0;
		VMReturn ret(&result);
		exec(func, nullptr, 0, &ret, 1);
		// Each pair of counts adds 2k and takes 2k + 1.
		if (result != -BranchIterations / 2)
		{
			state.SkipWithError("the branching loop summed wrong");
		}
	}
}

void RunLoop(benchmark::State& state, VMCallEntry exec)
{
	VMScriptFunction* func = CountingLoop();
	for (auto _ : state)
	{
		int result = 0;
		VMReturn ret(&result);
		exec(func, nullptr, 0, &ret, 1);
		if (result != LoopIterations)
		{
			state.SkipWithError("the loop counted wrong");
		}
		benchmark::DoNotOptimize(result);
	}
	state.counters["instructions/s"] = benchmark::Counter(double(LoopIterations) * InstructionsPerIteration *
		double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoopUnchecked(benchmark::State& state)
{
	RunLoop(state, &VMExec_Unchecked::Exec);
}

void BM_LoopChecked(benchmark::State& state)
{
	RunLoop(state, &VMExec_Checked::Exec);
}

}

BENCHMARK(BM_LoopUnchecked)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopChecked)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BranchingLoop)->Arg(0)->Arg(1)->ArgName("checked")->Iterations(1)->Unit(benchmark::kMillisecond);
