// Script calls and a tight loop on hand-built VM code, the work the Lua 5.4
// scripts in bench/scripting/lua do, so scripts/bench can print the ratios:
// recursive fib(35) through call_k, and a 10^8-iteration sum loop.

#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>

#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

namespace
{

constexpr int FibArgument = 35;
constexpr int FibResult = 9227465;
constexpr int SumIterations = 100000000;

constexpr uint32_t Word(int op, int a, int b, int c)
{
	return uint32_t(op) | uint32_t(a) << 8 | uint32_t(b) << 16 | uint32_t(c) << 24;
}

constexpr uint32_t WordABC(int op, int abc)
{
	return uint32_t(op) | uint32_t(abc) << 8;
}

VMScriptFunction* NewScript(const char* name, const uint32_t* code, int count, int konstd, int konsta)
{
	auto* func = new VMScriptFunction(FName(name));
	func->DisplayName = name;
	func->Alloc(count, konstd, 0, 0, konsta, 0);
	memcpy(func->Instructions, code, sizeof(uint32_t) * size_t(count));
	return func;
}

// int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
VMScriptFunction* Fib()
{
	static VMScriptFunction* func = nullptr;
	if (func != nullptr)
	{
		return func;
	}
	static const uint32_t code[] = {
		Word(OP_LT_RK, CMP_CHECK, 0, 0),   // n < 2:
		WordABC(OP_JMP, 10),               //   to the last ret
		Word(OP_ADDI, 1, 0, 0xFF),         // d1 = n - 1
		Word(OP_PARAM, 0, 1, 0),           // int d1
		Word(OP_CALL_K, 0, 1, 1),          // fib, one argument, one result
		Word(OP_RESULT, 0, REGT_INT, 2),   // into d2
		Word(OP_ADDI, 1, 0, 0xFE),         // d1 = n - 2
		Word(OP_PARAM, 0, 1, 0),
		Word(OP_CALL_K, 0, 1, 1),
		Word(OP_RESULT, 0, REGT_INT, 3),   // into d3
		Word(OP_ADD_RR, 2, 2, 3),
		Word(OP_RET, 0x80, REGT_INT, 2),
		Word(OP_RET, 0x80, REGT_INT, 0),
	};
	func = NewScript("Bench.Fib", code, int(std::size(code)), 1, 1);
	func->IntConstants[0] = 2;
	func->AddressConstants[0] = func;
	func->NumRegD = 4;
	func->MaxParam = 1;
	func->ArgCount = 1;
	static uint8_t argTypes[] = {REGT_INT};
	func->ArgRegTypes = argTypes;
	func->FrameSize = int(VMFrame::Size(4, 0, 0, 0, 1, 0));
	return func;
}

// int sum = 0; for (int i = 0; i < 10^8; i++) sum += i; (wrapping at 32 bits)
VMScriptFunction* SumLoop()
{
	static VMScriptFunction* func = nullptr;
	if (func != nullptr)
	{
		return func;
	}
	static const uint32_t code[] = {
		Word(OP_LI, 0, 0, 0),              // i = 0
		Word(OP_LI, 1, 0, 0),              // sum = 0
		Word(OP_LK, 2, 0, 0),              // the count
		Word(OP_ADD_RR, 1, 1, 0),          // sum += i
		Word(OP_ADDI, 0, 0, 1),            // i++
		Word(OP_LT_RR, CMP_CHECK, 0, 2),   // i < count: back to the add
		WordABC(OP_JMP, -4),
		Word(OP_RET, 0x80, REGT_INT, 1),
	};
	func = NewScript("Bench.Sum", code, int(std::size(code)), 1, 0);
	func->IntConstants[0] = SumIterations;
	func->NumRegD = 3;
	func->FrameSize = int(VMFrame::Size(3, 0, 0, 0, 0, 0));
	return func;
}

int Run(VMScriptFunction* func, VMValue* params, int numparams)
{
	int result = 0;
	VMReturn ret(&result);
	VMCall(func, params, numparams, &ret, 1);
	return result;
}

void Bind(VMScriptFunction* func, bool checked)
{
	VMSelectEngine(checked ? VMEngine_Checked : VMEngine_Unchecked);
	func->CallEntry = &VMScriptFunction::FirstScriptCall;
}

void BM_Fib(benchmark::State& state)
{
	VMScriptFunction* func = Fib();
	Bind(func, state.range(0) != 0);
	VMValue argument(FibArgument);
	for (auto _ : state)
	{
		if (Run(func, &argument, 1) != FibResult)
		{
			state.SkipWithError("fib answered wrong");
		}
	}
	VMSelectEngine(VMEngine_Unchecked);
}

void BM_SumLoop(benchmark::State& state)
{
	VMScriptFunction* func = SumLoop();
	Bind(func, state.range(0) != 0);
	// The sum of 0 .. 10^8 - 1 modulo 2^32.
	const int expected = int32_t(uint32_t(uint64_t(SumIterations) * (SumIterations - 1) / 2));
	for (auto _ : state)
	{
		if (Run(func, nullptr, 0) != expected)
		{
			state.SkipWithError("the sum loop answered wrong");
		}
	}
	VMSelectEngine(VMEngine_Unchecked);
}

// A short fib for instruction profiles (callgrind), outside the filter of
// the paired runs.
void BM_FibShort(benchmark::State& state)
{
	VMScriptFunction* func = Fib();
	Bind(func, state.range(0) != 0);
	VMValue argument(25);
	for (auto _ : state)
	{
		if (Run(func, &argument, 1) != 75025)
		{
			state.SkipWithError("fib answered wrong");
		}
	}
	VMSelectEngine(VMEngine_Unchecked);
}

}

BENCHMARK(BM_FibShort)->Arg(0)->Arg(1)->ArgName("checked")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib)->Arg(0)->Arg(1)->ArgName("checked")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumLoop)->Arg(0)->Arg(1)->ArgName("checked")->Iterations(1)->Unit(benchmark::kMillisecond);
