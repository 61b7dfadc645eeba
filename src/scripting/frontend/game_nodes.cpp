#include "scripting/frontend/game_nodes.h"

#include "objects/class_registry.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/types.h"
#include "simulation/actors/info.h"
#include "simulation/actors/states/label_storage.h"

namespace
{
// The actor class whose body is compiled, or null outside an actor class.
PClassActor* CompiledActorClass(FCompileContext& ctx)
{
	if (ctx.Class == nullptr || ctx.Class->TypeTableKind != NAME_Object)
	{
		return nullptr;
	}
	PClass* cls = static_cast<PClassType*>(ctx.Class)->ClassDescriptor;
	return cls != nullptr && cls->IsDescendantOf(FName("Actor")) ? static_cast<PClassActor*>(cls) : nullptr;
}

FxExpression* StateLabelConstant(int value, const FScriptPosition& pos)
{
	auto* constant = new FxConstant(value, pos);
	constant->ValueType = BuiltinStateLabel;
	return constant;
}

// A run-time index keeps the pointer's storage position in 16 bits.
constexpr int MaxRuntimePosition = 0xFFFF;

FxExpression* CastToStateLabel(FxTypeCast* cast, FCompileContext& ctx)
{
	if (cast->ValueType != BuiltinStateLabel)
	{
		return cast;
	}
	FxExpression* operand = cast->basex;
	const FScriptPosition pos = cast->ScriptPosition;
	if (operand->ValueType == BuiltinNullPointer)
	{
		delete cast;
		return StateLabelConstant(0, pos);
	}
	if (!operand->IsNumeric() || operand->ValueType == BuiltinSound || operand->ValueType == BuiltinColor)
	{
		return cast;
	}
	if (ctx.StateIndex < 0)
	{
		pos.Message(SevError, "State jumps with index can only be used in anonymous state functions.");
		delete cast;
		return nullptr;
	}
	if (ctx.StateCount != 1)
	{
		pos.Message(SevError, "State jumps with index cannot be used on multistate definitions");
		delete cast;
		return nullptr;
	}
	if (operand->isConstant())
	{
		const int index = static_cast<FxConstant*>(operand)->GetValue().GetInt();
		if (index < 1)
		{
			pos.Message(SevError, "State index must be positive");
			delete cast;
			return nullptr;
		}
		delete cast;
		return (new FxStateByIndex(ctx.StateIndex + index, pos))->Resolve(ctx);
	}
	cast->basex = nullptr;
	delete cast;
	return (new FxRuntimeStateIndex(operand))->Resolve(ctx);
}
}

FxStateByIndex::FxStateByIndex(int index, const FScriptPosition& pos) : FxExpression(EFX_StateByIndex, pos), index(index)
{
}

FxExpression* FxStateByIndex::Resolve(FCompileContext& ctx)
{
	if (ctx.Class == nullptr)
	{
		delete this;
		return nullptr;
	}
	PClassActor* cls = CompiledActorClass(ctx);
	const FStateBlock block = cls != nullptr ? GetOwnedStates(cls) : FStateBlock{};
	if (cls == nullptr || index >= block.NumOwnedStates)
	{
		ScriptPosition.Message(SevError, "%s: Attempt to jump to non existing state index %d",
			ctx.Class->DescriptiveName(), index);
		delete this;
		return nullptr;
	}
	FxExpression* result = StateLabelConstant(StateLabels.AddPointer(block.States + index), ScriptPosition);
	delete this;
	return result;
}

FxRuntimeStateIndex::FxRuntimeStateIndex(FxExpression* index)
	: FxExpression(EFX_RuntimeStateIndex, index->ScriptPosition), Index(index)
{
	ValueType = BuiltinStateLabel;
}

FxRuntimeStateIndex::~FxRuntimeStateIndex()
{
	delete Index;
}

FxExpression* FxRuntimeStateIndex::Resolve(FCompileContext& ctx)
{
	if (!ResolveOperand(Index, ctx))
	{
		return Fail();
	}
	if (!Index->IsNumeric())
	{
		ScriptPosition.Message(SevError, "Numeric type expected");
		return Fail();
	}
	if (Index->isConstant())
	{
		const int index = static_cast<FxConstant*>(Index)->GetValue().GetInt();
		if (index > 0)
		{
			FxExpression* byIndex = new FxStateByIndex(ctx.StateIndex + index, ScriptPosition);
			delete this;
			return byIndex->Resolve(ctx);
		}
		if (index == 0 && ctx.FromDecorate)
		{
			FxExpression* none = StateLabelConstant(0, ScriptPosition);
			delete this;
			return none;
		}
		ScriptPosition.Message(SevError, "State index must be positive");
		return Fail();
	}
	if (!Index->ValueType->isIntCompatible())
	{
		Index = new FxIntCast(Index, ctx.FromDecorate);
		if (!ResolveOperand(Index, ctx))
		{
			return Fail();
		}
	}
	PClassActor* cls = CompiledActorClass(ctx);
	const FStateBlock block = cls != nullptr ? GetOwnedStates(cls) : FStateBlock{};
	FState* current = block.NumOwnedStates > 0 && ctx.StateIndex >= 0 && ctx.StateIndex < block.NumOwnedStates
		? block.States + ctx.StateIndex
		: nullptr;
	const int number = StateLabels.AddPointer(current);
	// Beyond 16 bits the position would wrap onto another record and the
	// jump would land on an unrelated state.
	if (number > MaxRuntimePosition)
	{
		ScriptPosition.Message(SevError, "State label storage too large for a run-time state index");
		return Fail();
	}
	symlabel = number;
	ValueType = BuiltinStateLabel;
	return this;
}

ExpEmit FxRuntimeStateIndex::Emit(VMFunctionBuilder* build)
{
	ExpEmit index = Index->Emit(build);
	ExpEmit out(build, REGT_INT);
	build->Emit(OP_MAX_RK, out.RegNum, index.RegNum, int(build->GetConstantInt(0)));
	build->Emit(OP_MIN_RK, out.RegNum, out.RegNum, int(build->GetConstantInt(32767)));
	build->Emit(OP_SLL_RI, out.RegNum, out.RegNum, 16);
	build->Emit(OP_OR_RK, out.RegNum, out.RegNum, int(build->GetConstantInt(int(0x80000000u | unsigned(symlabel)))));
	index.Free(build);
	return out;
}

void SetDoomCompileEnvironment()
{
	GameHooks.TypeCastHook = &CastToStateLabel;
	GameHooks.NewFunctionName = FName("BuiltinNewDoom");
}
