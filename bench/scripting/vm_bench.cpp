// The interpreter's dispatch speed: a counting loop of addi, blt and jmp,
// 10^8 iterations, on both engines.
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

VMScriptFunction* CountingLoop()
{
	static VMScriptFunction* func = nullptr;
	if (func != nullptr)
	{
		return func;
	}
	func = new VMScriptFunction(FName("Bench.Count"));
	func->Alloc(6, 1, 0, 0, 0, 0);
	func->IntConstants[0] = LoopIterations;
	const uint32_t code[] = {
		Word(OP_LI, 0, 0, 0),
		Word(OP_LK, 1, 0, 0),
		Word(OP_ADDI, 0, 0, 1),
		Word(OP_LT_RR, CMP_CHECK, 0, 1),
		uint32_t(OP_JMP) | uint32_t(-3) << 8,
		Word(OP_RET, 0x80, REGT_INT, 0),
	};
	memcpy(func->Instructions, code, sizeof(code));
	func->NumRegD = 2;
	func->FrameSize = int(VMFrame::Size(2, 0, 0, 0, 0, 0));
	return func;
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
