#include <benchmark/benchmark.h>

#include <vector>

#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/statements.h"
#include "scripting/vm/types.h"

namespace
{

constexpr int FunctionCount = 2000;

void StartTypes()
{
	static bool started = false;
	if (!started)
	{
		PClass::StaticInit();
		PType::StaticInit();
		started = true;
	}
}

FScriptPosition Line(int line)
{
	return FScriptPosition("bench.fnx", line);
}

// About thirty statements: integer, float and vector locals with constant
// initialisers in a nested block, and a return of a value.
FxExpression* GenerateBody(int seed)
{
	auto* body = new FxCompoundStatement(Line(1));
	auto* inner = new FxCompoundStatement(Line(2));
	int line = 3;
	for (int i = 0; i < 10; i++, line++)
	{
		FName name(FStringf("i%d", i).GetChars());
		body->Add(new FxLocalVariableDeclaration(BuiltinInt32, name, new FxConstant(seed * 31 + i, Line(line)), 0, Line(line)));
	}
	for (int i = 0; i < 10; i++, line++)
	{
		FName name(FStringf("f%d", i).GetChars());
		inner->Add(new FxLocalVariableDeclaration(BuiltinFloat64, name, new FxConstant(seed + i * 0.5, Line(line)), 0, Line(line)));
	}
	body->Add(inner);
	for (int i = 0; i < 8; i++, line++)
	{
		FName name(FStringf("v%d", i).GetChars());
		auto* literal = new FxVectorValue(new FxConstant(double(i), Line(line)), new FxConstant(seed * 1.0, Line(line)),
			new FxConstant(i * 2.0, Line(line)), nullptr, Line(line));
		body->Add(new FxLocalVariableDeclaration(BuiltinVector3, name, literal, 0, Line(line)));
	}
	body->Add(new FxReturnStatement(new FxConstant(seed, Line(line)), Line(line)));
	return body;
}

// Build of 2000 queued functions: resolve, emission and the node arena's
// release. The trees are made and queued outside the timing.
void BM_BuildGeneratedFunctions(benchmark::State& state)
{
	StartTypes();
	TArray<PType*> results;
	TArray<PType*> none;
	results.Push(BuiltinInt32);
	PPrototype* proto = NewPrototype(results, none);
	int64_t codeBytes = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		std::vector<VMScriptFunction*> functions;
		for (int i = 0; i < FunctionCount; i++)
		{
			auto* symbol = new PFunction(nullptr, FName(FStringf("Generated%d", i).GetChars()));
			TArray<uint32_t> flags;
			TArray<FName> names;
			symbol->AddVariant(proto, flags, names, nullptr, 0, 0);
			functions.push_back(static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(nullptr,
				MakeVersion(4, 14), symbol, GenerateBody(i), FStringf("Bench.Generated%d", i), false, -1, 0, -1)));
		}
		state.ResumeTiming();

		FunctionBuildList.Build();

		state.PauseTiming();
		codeBytes = 0;
		for (VMScriptFunction* function : functions)
		{
			codeBytes += int64_t(function->InstructionCount) * 4;
		}
		VMFunction::AllFunctions.Clear();
		state.ResumeTiming();
	}
	state.counters["functions_per_second"] =
		benchmark::Counter(double(state.iterations()) * FunctionCount, benchmark::Counter::kIsRate);
	state.counters["code_bytes"] = double(codeBytes);
}
BENCHMARK(BM_BuildGeneratedFunctions)->Unit(benchmark::kMillisecond)->Iterations(10);

}
