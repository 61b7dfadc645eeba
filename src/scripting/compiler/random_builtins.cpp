#include "scripting/compiler/random_builtins.h"

#include "utility/random.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/natives.h"

//==========================================================================
// Random
//==========================================================================

FxRandom::FxRandom(EFxType type, FRandom* r, const FScriptPosition& pos) : FxExpression(type, pos), rng(r)
{
}

FxRandom::FxRandom(FRandom* r, FxExpression* mi, FxExpression* ma, const FScriptPosition& pos, bool nowarn)
	: FxRandom(EFX_Random, r, pos)
{
	if (mi != nullptr && ma != nullptr)
	{
		min = new FxIntCast(mi, nowarn);
		max = new FxIntCast(ma, nowarn);
	}
	else
	{
		delete mi;
		delete ma;
	}
	ValueType = BuiltinInt32;
}

FxRandom::~FxRandom()
{
	delete min;
	delete max;
}

FxExpression* FxRandom::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (min != nullptr && max != nullptr)
	{
		if (!ResolveOperand(min, ctx) || !ResolveOperand(max, ctx))
		{
			return Fail();
		}
	}
	return this;
}

ExpEmit FxRandom::EmitBuiltin(VMFunctionBuilder* build, FName native, std::initializer_list<FxExpression*> operands)
{
	PFunction* function = FindBuiltinFunction(native);
	if (function == nullptr || function->Variants[0].Implementation == nullptr)
	{
		ScriptPosition.Message(SevError, "Internal error: %s not found", native.GetChars());
		return ExpEmit();
	}
	FunctionCallEmitter emitters(function->Variants[0].Implementation);
	emitters.AddParameterPointerConst(rng);
	for (FxExpression* operand : operands)
	{
		emitters.AddParameter(build, operand);
	}
	if (ValueType != BuiltinVoid)
	{
		emitters.AddReturn(ValueType->RegType);
	}
	return emitters.EmitCall(build);
}

ExpEmit FxRandom::Emit(VMFunctionBuilder* build)
{
	return EmitBuiltin(build, NAME_BuiltinRandom, {min, max});
}

FxFRandom::FxFRandom(FRandom* r, FxExpression* mi, FxExpression* ma, const FScriptPosition& pos)
	: FxRandom(r, nullptr, nullptr, pos, true)
{
	if (mi != nullptr && ma != nullptr)
	{
		min = new FxFloatCast(mi);
		max = new FxFloatCast(ma);
	}
	else
	{
		delete mi;
		delete ma;
	}
	ValueType = BuiltinFloat64;
}

ExpEmit FxFRandom::Emit(VMFunctionBuilder* build)
{
	return EmitBuiltin(build, FName("BuiltinFRandom"), {min, max});
}

//==========================================================================
// Random2
//==========================================================================

FxRandom2::FxRandom2(FRandom* r, FxExpression* m, const FScriptPosition& pos, bool nowarn)
	: FxRandom(EFX_Random2, r, pos),
	  mask(m != nullptr ? static_cast<FxExpression*>(new FxIntCast(m, nowarn)) : new FxConstant(-1, pos))
{
	ValueType = BuiltinInt32;
}

FxRandom2::~FxRandom2()
{
	delete mask;
}

FxExpression* FxRandom2::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	return ResolveOperand(mask, ctx) ? this : Fail();
}

ExpEmit FxRandom2::Emit(VMFunctionBuilder* build)
{
	return EmitBuiltin(build, NAME_BuiltinRandom2, {mask});
}

//==========================================================================
// RandomPick
//==========================================================================

FxRandomPick::FxRandomPick(FRandom* r, TDeletingArray<FxExpression*>& expr, bool floaty, const FScriptPosition& pos,
	bool nowarn)
	: FxRandom(EFX_RandomPick, r, pos)
{
	for (FxExpression* choice : expr)
	{
		choices.Push(floaty ? static_cast<FxExpression*>(new FxFloatCast(choice)) : new FxIntCast(choice, nowarn));
	}
	expr.Clear();
	ValueType = floaty ? static_cast<PType*>(BuiltinFloat64) : static_cast<PType*>(BuiltinInt32);
}

FxExpression* FxRandomPick::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	for (FxExpression*& choice : choices)
	{
		if (!ResolveOperand(choice, ctx))
		{
			return Fail();
		}
	}
	return this;
}

ExpEmit FxRandomPick::Emit(VMFunctionBuilder* build)
{
	const int count = int(choices.Size());
	FxConstant first(0, ScriptPosition);
	FxConstant last(count - 1, ScriptPosition);
	// The draw is an int whatever the choices are.
	PType* resultType = ValueType;
	ValueType = BuiltinInt32;
	ExpEmit index = EmitBuiltin(build, NAME_BuiltinRandom, {&first, &last});
	ValueType = resultType;

	// ijmp trusts its operand to lie within the table, so every ijmp gets
	// its bounds test, even where the draw is in range by construction.
	if (count < 65536)
	{
		build->Emit(OP_BOUND, index.RegNum, count);
	}
	else
	{
		build->Emit(OP_BOUND_K, index.RegNum, int(build->GetConstantInt(count)));
	}
	build->Emit(OP_IJMP, index.RegNum, count);
	TArray<size_t> table;
	for (int i = 0; i < count; i++)
	{
		table.Push(build->Emit(OP_JMP, 0));
	}

	const bool floating = ValueType->RegType == REGT_FLOAT;
	ExpEmit result = floating ? ExpEmit(build, REGT_FLOAT) : index;
	TArray<size_t> finished;
	for (int i = 0; i < count; i++)
	{
		build->BackpatchToHere(table[i]);
		FxExpression* choice = choices[i];
		if (choice->isConstant())
		{
			const ExpVal& value = static_cast<FxConstant*>(choice)->GetValue();
			if (floating)
			{
				build->Emit(OP_LKF, result.RegNum, int(build->GetConstantFloat(value.GetFloat())));
			}
			else
			{
				build->EmitLoadInt(result.RegNum, value.GetInt());
			}
		}
		else
		{
			ExpEmit picked = choice->Emit(build);
			if (picked.RegNum != result.RegNum)
			{
				build->Emit(floating ? OP_MOVF : OP_MOV, result.RegNum, picked.RegNum);
				picked.Free(build);
			}
		}
		if (i + 1 < count)
		{
			finished.Push(build->Emit(OP_JMP, 0));
		}
	}
	build->BackpatchListToHere(finished);
	if (floating)
	{
		index.Free(build);
	}
	choices.DeleteAndClear();
	return result;
}

//==========================================================================
// SetRandomSeed
//==========================================================================

FxRandomSeed::FxRandomSeed(FRandom* r, FxExpression* s, const FScriptPosition& pos, bool nowarn)
	: FxRandom(EFX_Random, r, pos), seed(new FxIntCast(s, nowarn))
{
	ValueType = BuiltinVoid;
}

FxRandomSeed::~FxRandomSeed()
{
	delete seed;
}

FxExpression* FxRandomSeed::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	return ResolveOperand(seed, ctx) ? this : Fail();
}

ExpEmit FxRandomSeed::Emit(VMFunctionBuilder* build)
{
	EmitBuiltin(build, NAME_BuiltinRandomSeed, {seed});
	return ExpEmit();
}

//==========================================================================
// The natives
//==========================================================================

int BuiltinRandom(FRandom* rng, int min, int max)
{
	return rng->RandomRange(min, max);
}

double BuiltinFRandom(FRandom* rng, double min, double max)
{
	return rng->FractionRange(min, max);
}

int BuiltinRandom2(FRandom* rng, int mask)
{
	return rng->Random2(mask);
}

void BuiltinRandomSeed(FRandom* rng, int seed)
{
	rng->Init(uint32_t(seed));
}

namespace
{

// Generators come from compiled constants only; a null one is hand-made
// bytecode and gets the game generator rather than a crash.
FRandom* Generator(VMValue* param, int paramCount)
{
	return paramCount > 0 && param[0].a != nullptr ? static_cast<FRandom*>(param[0].a) : &ExRandom;
}

}

VELMOR_NATIVE_DIRECT(DObject, BuiltinRandom, BuiltinRandom)
{
	return NativeReturnInt(ret, returnCount,
		BuiltinRandom(Generator(param, paramCount), paramCount > 1 ? param[1].i : 0, paramCount > 2 ? param[2].i : 0));
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinFRandom, BuiltinFRandom)
{
	return NativeReturnFloat(ret, returnCount,
		BuiltinFRandom(Generator(param, paramCount), paramCount > 1 ? param[1].f : 0, paramCount > 2 ? param[2].f : 0));
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinRandom2, BuiltinRandom2)
{
	return NativeReturnInt(ret, returnCount, BuiltinRandom2(Generator(param, paramCount), paramCount > 1 ? param[1].i : -1));
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinRandomSeed, BuiltinRandomSeed)
{
	BuiltinRandomSeed(Generator(param, paramCount), paramCount > 1 ? param[1].i : 0);
	return 0;
}
