#include "scripting/compiler/assignment.h"

#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/type_casts.h"

namespace
{


bool IsPlainPointer(PType* type)
{
	return type->isPointer() && !type->isClassPointer() && !type->isFunctionPointer();
}

bool IsPlainPointerTo(PType* pointer, PType* target)
{
	return IsPlainPointer(pointer) && static_cast<PPointer*>(pointer)->PointeeType == target;
}

bool IsNativeStruct(PType* type)
{
	return type->TypeTableKind == NAME_Struct && static_cast<PStruct*>(type)->NativeStruct;
}

// Flags that only exist for old scripts are kept by script functions of
// the root class, which map them to the flags that replaced them.
VMFunction* DeprecatedFlagFunction(FName name, const FScriptPosition& pos)
{
	PSymbol* symbol = RUNTIME_CLASS(DObject)->FindSymbol(name, true);
	auto* function = symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PFunction)) ? static_cast<PFunction*>(symbol)
		: nullptr;
	if (function == nullptr || function->Variants.Size() == 0 || function->Variants[0].Implementation == nullptr)
	{
		pos.Message(SevError, "Function %s not found", name.GetChars());
		return nullptr;
	}
	return function->Variants[0].Implementation;
}

}

//==========================================================================
// FxAssign
//==========================================================================

FxAssign::FxAssign(FxExpression* base, FxExpression* right, bool ismodify)
	: FxExpression(EFX_Assign, base->ScriptPosition), Base(base), Right(right), IsModifyAssign(ismodify)
{
}

FxAssign::~FxAssign()
{
	delete Base;
	delete Right;
}

FxExpression* FxAssign::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Base, ctx))
	{
		return Fail();
	}
	ValueType = Base->ValueType;
	if (!ResolveOperand(Right, ctx))
	{
		return Fail();
	}
	PType* dest = Base->ValueType;

	if (IsModifyAssign && dest == BuiltinBool && Right->ValueType != BuiltinBool)
	{
		ScriptPosition.Message(SevError, "Invalid modify/assign operation with a boolean operand");
		return Fail();
	}

	if (Base->IsNumeric() && Right->IsNumeric())
	{
		if (Right->ValueType != dest)
		{
			FxExpression* conversion;
			if (dest == BuiltinBool)
			{
				conversion = new FxBoolCast(Right, true);
			}
			else if (dest->RegType == REGT_INT)
			{
				// The destination's store narrows the value to its size.
				conversion = new FxIntCast(Right, ctx.FromDecorate, false, false);
			}
			else
			{
				conversion = new FxFloatCast(Right);
			}
			Right = conversion->Resolve(ctx);
			if (Right == nullptr)
			{
				return Fail();
			}
		}
	}
	else if (IsNativeStruct(Right->ValueType) && IsPlainPointerTo(dest, Right->ValueType))
	{
		Right->RequestAddress(ctx, nullptr);
		Right->ValueType = dest;
	}
	else if (Right->ValueType != dest && !IsPlainPointerTo(dest, Right->ValueType) &&
		!IsPlainPointerTo(Right->ValueType, dest))
	{
		Right = (new FxTypeCast(Right, dest, false, false))->Resolve(ctx);
		if (Right == nullptr)
		{
			return Fail();
		}
	}
	else if (dest->isArray())
	{
		ScriptPosition.Message(SevError, "Cannot assign arrays");
		return Fail();
	}
	else if (!IsAnyVectorType(dest) && !IsQuaternionType(dest))
	{
		// A plain pointer to a container stands for an out parameter of it.
		const bool outReference = IsPlainPointer(dest) &&
			(static_cast<PPointer*>(dest)->PointeeType->TypeTableKind == NAME_Map ||
				static_cast<PPointer*>(dest)->PointeeType->TypeTableKind == NAME_DynArray ||
				(static_cast<PPointer*>(dest)->PointeeType->TypeTableKind == NAME_Struct &&
					!IsNativeStruct(static_cast<PPointer*>(dest)->PointeeType)));
		PType* container = outReference ? static_cast<PPointer*>(dest)->PointeeType : dest;
		const bool pointerValue = IsPlainPointer(Right->ValueType);
		const FName kind = container->TypeTableKind;
		if (kind == NAME_DynArray || kind == NAME_Map)
		{
			const bool isMap = kind == NAME_Map;
			const char* error = isMap
				? "Map assignments not allowed in Fennic versions below 4.11.1, use the Copy() or Move() functions instead"
				: "Dynamic Array assignments not allowed in Fennic versions below 4.11.1, use the Copy() or Move() functions instead";
			if (ctx.Version >= MakeVersion(4, 11, 1))
			{
				// Containers are copied element by element, as their Copy
				// method does.
				TDeletingArray<FxExpression*> args;
				args.Push(Right);
				FxExpression* destination = Base;
				Base = nullptr;
				Right = nullptr;
				return ReplaceWith(new FxMemberFunctionCall(destination, NAME_Copy, std::move(args), ScriptPosition), ctx);
			}
			else
			{
				if (!(outReference && pointerValue))
				{
					ScriptPosition.Message(SevError, "%s", error);
					return Fail();
				}
				const char* what = isMap ? "map" : "array";
				const char* whats = isMap ? "maps'" : "arrays'";
				ScriptPosition.Message(SevWarning,
					"%s\n\034G  Assigning an out %s pointer to another out %s pointer\n  does not alter either of the "
					"underlying %s values\n  it only swaps the pointers below Fennic version 4.11.1!!",
					error, what, what, whats);
			}
		}
		else if (kind == NAME_MapIterator)
		{
			ScriptPosition.Message(SevError, "Cannot assign map iterators");
			return Fail();
		}
		else if (kind == NAME_Struct && !IsNativeStruct(container))
		{
			if (!(outReference && pointerValue))
			{
				ScriptPosition.Message(SevError, "Struct assignment not implemented yet");
				return Fail();
			}
			ScriptPosition.Message(SevWarning,
				"Struct assignment not implemented yet\n\034G  Assigning an out struct pointer to another out struct "
				"pointer\n  does not alter either of the underlying structs' values\n  it only swaps the pointers!!");
		}
	}

	if (!Base->RequestAddress(ctx, &AddressWritable) || !AddressWritable)
	{
		ScriptPosition.Message(SevError, "Expression must be a modifiable value");
		return Fail();
	}
	IsBitWrite = Base->GetBitValue();
	if (IsBitWrite >= 65536)
	{
		IsBitWrite &= 0xFFFF;
	}
	return this;
}

ExpEmit FxAssign::Emit(VMFunctionBuilder* build)
{
	if (IsBitWrite >= 64)
	{
		VMFunction* handler = DeprecatedFlagFunction(NAME_HandleDeprecatedFlags, ScriptPosition);
		if (handler == nullptr)
		{
			return ExpEmit();
		}
		FunctionCallEmitter emitters(handler);
		emitters.AddParameter(build, Base);
		emitters.AddParameter(build, Right);
		emitters.AddParameterIntConst(IsBitWrite - 64);
		return emitters.EmitCall(build);
	}

	ExpEmit pointer = Base->Emit(build);
	Address = pointer;
	const bool takenNumber = Right->isConstant() && Right->ValueType->RegType == REGT_INT;
	const int number = takenNumber ? static_cast<FxConstant*>(Right)->GetValue().Int : 0;
	ExpEmit result;
	if (!takenNumber)
	{
		result = Right->Emit(build);
	}

	if (pointer.Target)
	{
		if (takenNumber)
		{
			build->EmitLoadInt(pointer.RegNum, number);
		}
		else if (result.Konst)
		{
			build->Emit(OP_LK + result.RegType, pointer.RegNum, result.RegNum);
		}
		else
		{
			build->Emit(Right->ValueType->MoveOp, pointer.RegNum, result.RegNum, 0);
		}
	}
	else
	{
		ExpEmit value = result;
		if (takenNumber)
		{
			value = ExpEmit(build, REGT_INT);
			build->EmitLoadInt(value.RegNum, number);
		}
		else if (result.Konst)
		{
			value = ExpEmit(build, result.RegType);
			build->Emit(OP_LK + result.RegType, value.RegNum, result.RegNum);
		}
		if (IsBitWrite == -1)
		{
			build->Emit(Base->ValueType->StoreOp, pointer.RegNum, value.RegNum, int(build->GetConstantInt(0)));
		}
		else
		{
			build->Emit(OP_SBIT, pointer.RegNum, value.RegNum, 1 << IsBitWrite);
		}
		if (takenNumber || result.Konst)
		{
			value.Free(build);
		}
	}
	ReleaseOperand(build, pointer);
	return takenNumber ? Right->Emit(build) : result;
}

//==========================================================================
// FxAssignSelf
//==========================================================================

FxAssignSelf::FxAssignSelf(const FScriptPosition& pos) : FxExpression(EFX_AssignSelf, pos)
{
}

FxExpression* FxAssignSelf::Resolve(FCompileContext&)
{
	isresolved = true;
	ValueType = Assignment->ValueType;
	return this;
}

ExpEmit FxAssignSelf::Emit(VMFunctionBuilder* build)
{
	if (Assignment->IsBitWrite >= 64)
	{
		VMFunction* reader = DeprecatedFlagFunction(NAME_CheckDeprecatedFlags, ScriptPosition);
		if (reader == nullptr)
		{
			return ExpEmit();
		}
		FunctionCallEmitter emitters(reader);
		emitters.AddParameter(build, Assignment->Base);
		emitters.AddParameterIntConst(Assignment->IsBitWrite - 64);
		emitters.AddReturn(REGT_INT);
		return emitters.EmitCall(build);
	}
	ExpEmit pointer = Assignment->Address;
	if (pointer.Target)
	{
		return pointer;
	}
	ExpEmit out(build, ValueType->RegType, ValueType->RegCount);
	if (Assignment->IsBitWrite != -1)
	{
		build->Emit(OP_LBIT, out.RegNum, pointer.RegNum, 1 << Assignment->IsBitWrite);
	}
	else
	{
		build->Emit(ValueType->LoadOp, out.RegNum, pointer.RegNum, int(build->GetConstantInt(0)));
	}
	return out;
}
