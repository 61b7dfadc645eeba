#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

// Every operator new of the program counts here, so a steady-state loop can
// show that it allocates nothing (engine allocations also show in
// GC::AllocBytes).
static std::atomic<size_t> heapAllocations;

__attribute__((noinline)) void* operator new(size_t size)
{
	heapAllocations.fetch_add(1, std::memory_order_relaxed);
	if (void* block = std::malloc(size != 0 ? size : 1))
	{
		return block;
	}
	throw std::bad_alloc();
}

// The library's operator delete frees with free(), which matches.

// About three thousand natives, as the engine registers, for the start-up figure.
#define BENCH_NATIVE_NAME2(line, counter) BenchNative_##line##_##counter
#define BENCH_NATIVE_NAME(line, counter) BENCH_NATIVE_NAME2(line, counter)
#define BENCH_NATIVE_ONE VELMOR_NATIVE(FBenchNatives, BENCH_NATIVE_NAME(__LINE__, __COUNTER__)) { return 0; }
#define BENCH_NATIVE_TEN BENCH_NATIVE_ONE BENCH_NATIVE_ONE BENCH_NATIVE_ONE BENCH_NATIVE_ONE BENCH_NATIVE_ONE \
	BENCH_NATIVE_ONE BENCH_NATIVE_ONE BENCH_NATIVE_ONE BENCH_NATIVE_ONE BENCH_NATIVE_ONE
#define BENCH_NATIVE_HUNDRED BENCH_NATIVE_TEN BENCH_NATIVE_TEN BENCH_NATIVE_TEN BENCH_NATIVE_TEN BENCH_NATIVE_TEN \
	BENCH_NATIVE_TEN BENCH_NATIVE_TEN BENCH_NATIVE_TEN BENCH_NATIVE_TEN BENCH_NATIVE_TEN
#define BENCH_NATIVE_THOUSAND BENCH_NATIVE_HUNDRED BENCH_NATIVE_HUNDRED BENCH_NATIVE_HUNDRED BENCH_NATIVE_HUNDRED \
	BENCH_NATIVE_HUNDRED BENCH_NATIVE_HUNDRED BENCH_NATIVE_HUNDRED BENCH_NATIVE_HUNDRED BENCH_NATIVE_HUNDRED \
	BENCH_NATIVE_HUNDRED

BENCH_NATIVE_THOUSAND
BENCH_NATIVE_THOUSAND
BENCH_NATIVE_THOUSAND

namespace
{

constexpr uint32_t Word(int op, int a, int b, int c)
{
	return uint32_t(op) | (uint32_t(a) << 8) | (uint32_t(b) << 16) | (uint32_t(c) << 24);
}

constexpr uint32_t WordABC(int op, int abc)
{
	return uint32_t(op) | (uint32_t(abc) << 8);
}

VMScriptFunction* NewScript(const char* name, std::initializer_list<uint32_t> code, int konstd, int konsta)
{
	void* memory = ClassDataAllocator.Alloc(sizeof(VMScriptFunction));
	auto* function = ::new (memory) VMScriptFunction(FName(name));
	function->DisplayName = name;
	function->Alloc(int(code.size()), konstd, 0, 0, konsta, 0);
	int i = 0;
	for (uint32_t word : code)
	{
		function->Instructions[i++] = word;
	}
	return function;
}

int EmptyNative(VMValue*, int, VMReturn* ret, int numret)
{
	if (numret > 0)
	{
		ret[0].SetInt(1);
		return 1;
	}
	return 0;
}

void ReportSteadyState(benchmark::State& state, size_t newsBefore, size_t gcBefore)
{
	state.counters["heap_allocs"] = double(heapAllocations.load() - newsBefore);
	state.counters["gc_alloc_bytes"] = double(GC::AllocBytes - gcBefore);
}

// The timed loop of a benchmark whose script makes calls calls times in a run:
// the script is called once before, so that it is bound and its frame blocks
// exist.
void TimeCalls(benchmark::State& state, VMScriptFunction* caller, int calls)
{
	const size_t newsBefore = heapAllocations.load();
	const size_t gcBefore = GC::AllocBytes;
	for (auto _ : state)
	{
		VMCall(caller, nullptr, 0, nullptr, 0);
	}
	ReportSteadyState(state, newsBefore, gcBefore);
	state.SetItemsProcessed(state.iterations() * calls);
}

// 10^7 engine calls of an empty virtual, answered by the first-word shortcut.
void BM_VMCallEmptyVirtual(benchmark::State& state)
{
	VMScriptFunction* empty = NewScript("Bench.Empty", { 0x00808065 }, 0, 0);
	VMValue self(static_cast<DObject*>(nullptr));
	const size_t newsBefore = heapAllocations.load();
	const size_t gcBefore = GC::AllocBytes;
	for (auto _ : state)
	{
		for (int i = 0; i < 10000000; i++)
		{
			benchmark::DoNotOptimize(VMCall(empty, &self, 1, nullptr, 0));
		}
	}
	ReportSteadyState(state, newsBefore, gcBefore);
	state.SetItemsProcessed(state.iterations() * 10000000);
}
BENCHMARK(BM_VMCallEmptyVirtual)->Unit(benchmark::kMillisecond);

// How BM_NativeCalls calls the native.
enum class NativeCallWay
{
	// The native routine through a plain C++ function pointer: the baseline.
	Direct,
	// VMCall, as engine code calls natives.
	VMCall,
	// The native's CallEntry (NativeScriptCall), as callers of any function
	// do: the VM time and the abort's "Called from" line around the routine.
	Entry,
};

// 10^7 calls of an empty native, each way. The way is a template argument,
// so that each loop is its own: with the way tested in the loop, the
// compiler left the test in some ways' loops and not in others', which cost
// the direct baseline a compare and a branch per call that the entry's loop
// did not pay, and moved with the code's placement.
template<NativeCallWay Way>
void BM_NativeCalls(benchmark::State& state)
{
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	auto* native = ::new (memory) VMNativeFunction(&EmptyNative, FName("BenchNative"));
	// The compiler must not see which routine the pointer holds, or the
	// baseline would be an inlined empty body.
	VMNativeFunction::NativeCallType routine = native->NativeEntry;
	benchmark::DoNotOptimize(routine);
	int result = 0;
	VMReturn ret(&result);
	VMValue argument(1);
	const size_t newsBefore = heapAllocations.load();
	const size_t gcBefore = GC::AllocBytes;
	for (auto _ : state)
	{
		for (int i = 0; i < 10000000; i++)
		{
			if constexpr (Way == NativeCallWay::Direct)
			{
				benchmark::DoNotOptimize(routine(&argument, 1, &ret, 1));
			}
			else if constexpr (Way == NativeCallWay::VMCall)
			{
				benchmark::DoNotOptimize(VMCall(native, &argument, 1, &ret, 1));
			}
			else
			{
				benchmark::DoNotOptimize(native->CallEntry(native, &argument, 1, &ret, 1));
			}
		}
	}
	ReportSteadyState(state, newsBefore, gcBefore);
	state.SetItemsProcessed(state.iterations() * 10000000);
}
BENCHMARK(BM_NativeCalls<NativeCallWay::Direct>)->Name("BM_NativeCalls/direct")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeCalls<NativeCallWay::VMCall>)->Name("BM_NativeCalls/vmcall")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeCalls<NativeCallWay::Entry>)->Name("BM_NativeCalls/entry")->Unit(benchmark::kMillisecond);

// How scripts call natives: 10^7 turns of a script loop that passes its
// count to the empty native and takes its result (param, call, result), and
// the same loop without the call, whose time scripts/bench takes off to
// set the call itself against the direct one of BM_NativeCalls.
void BM_ScriptNativeCalls(benchmark::State& state)
{
	constexpr int Calls = 10000000;
	const bool withCall = state.range(0) != 0;
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	auto* native = ::new (memory) VMNativeFunction(&EmptyNative, FName("BenchScriptNative"));
	std::initializer_list<uint32_t> loop = {
		Word(OP_LI, 0, 0, 0),            // d0 = 0
		Word(OP_LK, 1, 0, 0),            // d1 = kd0, the call count
		Word(OP_PARAM, REGT_INT, 0, 0),  // int d0
		Word(OP_CALL_K, 0, 1, 1),        // the native, one argument, one result
		Word(OP_RESULT, 0, REGT_INT, 2), // into d2
		Word(OP_ADDI, 0, 0, 1),          // d0 += 1
		Word(OP_LT_RR, CMP_CHECK, 0, 1), // d0 < d1: back to the param
		WordABC(OP_JMP, -6),
		0x00808065,                      // return nothing
	};
	std::initializer_list<uint32_t> bare = {
		Word(OP_LI, 0, 0, 0),
		Word(OP_LK, 1, 0, 0),
		Word(OP_ADDI, 0, 0, 1),
		Word(OP_LT_RR, CMP_CHECK, 0, 1),
		WordABC(OP_JMP, -3),
		0x00808065,
	};
	VMScriptFunction* caller = NewScript(withCall ? "Bench.NativeCaller" : "Bench.NativeCallerLoop",
		withCall ? loop : bare, 1, 1);
	caller->IntConstants[0] = Calls;
	caller->AddressConstants[0] = native;
	caller->NumRegD = 3;
	caller->MaxParam = 1;
	caller->FrameSize = int(VMFrame::Size(3, 0, 0, 0, 1, 0));
	VMSelectEngine(VMEngine_Unchecked);
	caller->CallEntry = &VMScriptFunction::FirstScriptCall;
	VMCall(caller, nullptr, 0, nullptr, 0);

	TimeCalls(state, caller, Calls);
}
BENCHMARK(BM_ScriptNativeCalls)->Arg(1)->Arg(0)->ArgName("call")->Unit(benchmark::kMillisecond);

// 10^7 script-to-script calls of a function that only returns a constant:
// the caller loops call / addi / blt / jmp around it.
void BM_ScriptCalls(benchmark::State& state)
{
	constexpr int Calls = 10000000;
	VMScriptFunction* callee = NewScript("Bench.Callee", { Word(OP_RETI, 0x80, 7, 0) }, 0, 0);
	callee->FrameSize = int(VMFrame::Size(0, 0, 0, 0, 0, 0));

	VMScriptFunction* caller = NewScript("Bench.Caller",
		{
			Word(OP_LI, 0, 0, 0),          // d0 = 0
			Word(OP_LK, 1, 0, 0),          // d1 = kd0, the call count
			Word(OP_CALL_K, 0, 0, 1),      // call ka0, no arguments, one result
			Word(OP_RESULT, 0, 0, 2),      // into d2
			Word(OP_ADDI, 0, 0, 1),        // d0 += 1
			Word(OP_LT_RR, CMP_CHECK, 0, 1), // d0 < d1: back to the call
			WordABC(OP_JMP, -5),
			0x00808065,                    // return nothing
		},
		1, 1);
	caller->IntConstants[0] = Calls;
	caller->AddressConstants[0] = callee;
	caller->NumRegD = 3;
	caller->FrameSize = int(VMFrame::Size(3, 0, 0, 0, 0, 0));

	VMSelectEngine(state.range(0) != 0 ? VMEngine_Checked : VMEngine_Unchecked);
	caller->CallEntry = &VMScriptFunction::FirstScriptCall;
	callee->CallEntry = &VMScriptFunction::FirstScriptCall;
	VMCall(caller, nullptr, 0, nullptr, 0); // binds both and makes the frame blocks

	TimeCalls(state, caller, Calls);
	VMSelectEngine(VMEngine_Unchecked);
}
BENCHMARK(BM_ScriptCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Start-up of the registries: the class registry and the native tables with
// some three thousand natives.
void BM_StaticInitAndInitImports(benchmark::State& state)
{
	for (auto _ : state)
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
		PType::StaticInit();
		InitImports();
		state.PauseTiming();
		PClass::StaticShutdown();
		PClass::bShutdown = false;
		state.ResumeTiming();
	}
	state.counters["natives"] = double(NativeFunctionTable.Size());
}
BENCHMARK(BM_StaticInitAndInitImports)->Unit(benchmark::kMillisecond)->Iterations(20);

}
