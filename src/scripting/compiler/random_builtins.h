#pragma once
// Random numbers drawn by scripts: Random, FRandom, Random2, RandomPick,
// FRandomPick and SetRandomSeed. The generator is chosen at compile time and
// passed to the compiler's natives as a pointer constant.

#include <initializer_list>

#include "scripting/compiler/expression.h"

class FRandom;

// Random(min, max): both bounds inclusive, in either order.
class FxRandom : public FxExpression
{
public:
	FxRandom(FRandom* rng, FxExpression* mi, FxExpression* ma, const FScriptPosition& pos, bool nowarn);
	~FxRandom() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FRandom* rng;
	FxExpression* min = nullptr;
	FxExpression* max = nullptr;

protected:
	// The shared part of the derived nodes.
	FxRandom(EFxType type, FRandom* rng, const FScriptPosition& pos);
	// A call of the named native with the generator and operands.
	ExpEmit EmitBuiltin(VMFunctionBuilder* build, FName native, std::initializer_list<FxExpression*> operands);
};

// FRandom(min, max): from min up to but not including max.
class FxFRandom : public FxRandom
{
public:
	FxFRandom(FRandom* rng, FxExpression* mi, FxExpression* ma, const FScriptPosition& pos);
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

// Random2(mask): the difference of two masked draws.
class FxRandom2 : public FxRandom
{
public:
	FxRandom2(FRandom* rng, FxExpression* m, const FScriptPosition& pos, bool nowarn);
	~FxRandom2() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* mask;
};

// One of the choices, by a draw from 0 to the count - 1.
class FxRandomPick : public FxRandom
{
public:
	FxRandomPick(FRandom* rng, TDeletingArray<FxExpression*>& expr, bool floaty, const FScriptPosition& pos, bool nowarn);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	TDeletingArray<FxExpression*> choices;
};

class FxRandomSeed : public FxRandom
{
public:
	FxRandomSeed(FRandom* rng, FxExpression* seed, const FScriptPosition& pos, bool nowarn);
	~FxRandomSeed() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* seed;
};

// The bodies of the natives the nodes call.
int BuiltinRandom(FRandom* rng, int min, int max);
double BuiltinFRandom(FRandom* rng, double min, double max);
int BuiltinRandom2(FRandom* rng, int mask);
void BuiltinRandomSeed(FRandom* rng, int seed);
