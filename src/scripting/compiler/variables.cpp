#include "scripting/compiler/variables.h"

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/scope_barrier.h"

namespace
{

// A register that a consumer may give back to the builder.
bool Releasable(const ExpEmit& emit)
{
	return !emit.Fixed && !emit.Konst && emit.RegType <= REGT_TYPE;
}

// Loads a value of type from base + offset, or the field's bit.
ExpEmit LoadField(VMFunctionBuilder* build, PType* type, ExpEmit base, int offset, int bitValue)
{
	ExpEmit value(build, type->RegType, type->RegCount);
	if (bitValue < 0)
	{
		build->Emit(type->LoadOp, value.RegNum, base.RegNum, int(build->GetConstantInt(offset)));
		return value;
	}
	ExpEmit address = base;
	if (offset != 0)
	{
		address = ExpEmit(build, REGT_POINTER);
		build->Emit(OP_ADDA_RK, address.RegNum, base.RegNum, int(build->GetConstantInt(offset)));
	}
	build->Emit(OP_LBIT, value.RegNum, address.RegNum, 1 << bitValue);
	if (offset != 0)
	{
		address.Free(build);
	}
	return value;
}

bool IsRegisterVector(PType* type)
{
	return type == BuiltinVector2 || type == BuiltinVector3 || type == BuiltinVector4 || type == BuiltinQuat ||
		type == BuiltinFVector2 || type == BuiltinFVector3 || type == BuiltinFVector4 || type == BuiltinFQuat;
}

int ComponentSize(PType* type)
{
	return type == BuiltinFVector2 || type == BuiltinFVector3 || type == BuiltinFVector4 || type == BuiltinFQuat ? 4 : 8;
}

}

// ---------------------------------------------------------------------------

FxLocalVariable::FxLocalVariable(FxLocalVariableDeclaration* var, const FScriptPosition& sc)
	: FxExpression(EFX_LocalVariable, sc), Variable(var)
{
	ValueType = var->ValueType;
}

FxExpression* FxLocalVariable::Resolve(FCompileContext&)
{
	isresolved = true;
	return this;
}

bool FxLocalVariable::RequestAddress(FCompileContext& ctx, bool* writable)
{
	AddressRequested = true;
	if (writable != nullptr)
	{
		// Internal variables may be written only by the engine's own archive.
		*writable = !(Variable->VarFlags & VARF_ReadOnly) ||
			((Variable->VarFlags & VARF_InternalAccess) && fileSystem.GetFileContainer(ctx.Lump) == 0);
	}
	return true;
}

ExpEmit FxLocalVariable::Emit(VMFunctionBuilder* build)
{
	if (Variable->VarFlags & VARF_Out)
	{
		ExpEmit pointer(Variable->RegNum, REGT_POINTER, false, true);
		if (AddressRequested)
		{
			if (RegOffset == 0)
			{
				return pointer;
			}
			ExpEmit address(build, REGT_POINTER);
			build->Emit(OP_ADDA_RK, address.RegNum, pointer.RegNum, int(build->GetConstantInt(RegOffset)));
			return address;
		}
		return LoadField(build, ValueType, pointer, RegOffset, -1);
	}
	ExpEmit emit(Variable->RegNum + RegOffset, Variable->ValueType->RegType, false, true);
	emit.RegCount = ValueType->RegCount;
	emit.Target = AddressRequested;
	return emit;
}

// ---------------------------------------------------------------------------

FxSelf::FxSelf(const FScriptPosition& pos, bool checked) : FxExpression(EFX_Self, pos), check(checked) {}

FxExpression* FxSelf::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	if (ctx.Function == nullptr || ctx.Function->Variants.Size() == 0 || ctx.Function->Variants[0].SelfClass == nullptr)
	{
		ScriptPosition.Message(SevError, "self used outside of a member function");
		return Fail();
	}
	ValueType = NewPointer(ctx.Function->Variants[0].SelfClass);
	isresolved = true;
	return this;
}

ExpEmit FxSelf::Emit(VMFunctionBuilder* build)
{
	if (check)
	{
		// Register 1 holds the object the action was invoked for; code written
		// for one class must not run with an unrelated object as self.
		build->Emit(OP_EQA_R, 1, 0, 1);
		build->Emit(OP_JMP, 1);
		build->Emit(OP_THROW, 2, int(X_BAD_SELF));
	}
	return ExpEmit(0, REGT_POINTER, false, true);
}

FxSuper::FxSuper(const FScriptPosition& pos) : FxSelf(pos)
{
}

FxExpression* FxSuper::Resolve(FCompileContext& ctx)
{
	if (ctx.Function == nullptr || ctx.Function->Variants.Size() == 0 || ctx.Function->Variants[0].SelfClass == nullptr)
	{
		ScriptPosition.Message(SevError, "super used outside of a member function");
		return Fail();
	}
	ValueType = BuiltinError;
	isresolved = true;
	return this;
}

// ---------------------------------------------------------------------------

FxMemberBase::FxMemberBase(EFxType type, PField* field, const FScriptPosition& pos)
	: FxExpression(type, pos), membervar(field)
{
}

bool FxMemberBase::Writable(FCompileContext& ctx) const
{
	return AddressWritable && ctx.IsWritable(int(membervar->Flags), membervar->DefFileNo);
}

// ---------------------------------------------------------------------------

FxStackVariable::FxStackVariable(PType* type, int offset, const FScriptPosition& pos)
	: FxMemberBase(EFX_StackVariable, new PField(NAME_None, type, 0, size_t(offset)), pos)
{
}

FxStackVariable::~FxStackVariable()
{
	static_cast<DObject*>(membervar)->Flags |= FlagDeleteOk;
	delete membervar;
}

void FxStackVariable::ReplaceField(PField* newfield)
{
	static_cast<DObject*>(membervar)->Flags |= FlagDeleteOk;
	delete membervar;
	membervar = newfield;
}

FxExpression* FxStackVariable::Resolve(FCompileContext&)
{
	if (isresolved)
	{
		return this;
	}
	ValueType = membervar->Type;
	isresolved = true;
	return this;
}

bool FxStackVariable::RequestAddress(FCompileContext& ctx, bool* writable)
{
	AddressRequested = true;
	if (writable != nullptr)
	{
		*writable = Writable(ctx);
	}
	return true;
}

ExpEmit FxStackVariable::Emit(VMFunctionBuilder* build)
{
	const int offset = int(membervar->Offset);
	if (AddressRequested)
	{
		if (offset == 0)
		{
			return build->FramePointer;
		}
		ExpEmit address(build, REGT_POINTER);
		build->Emit(OP_ADDA_RK, address.RegNum, build->FramePointer.RegNum, int(build->GetConstantInt(offset)));
		return address;
	}
	if (membervar->BitValue < 0 && ValueType->LoadOp == OP_LO)
	{
		// Frame values are not collected, so the read barrier of lo is not needed.
		ExpEmit value(build, REGT_POINTER);
		build->Emit(OP_LP, value.RegNum, build->FramePointer.RegNum, int(build->GetConstantInt(offset)));
		return value;
	}
	return LoadField(build, ValueType, build->FramePointer, offset, membervar->BitValue);
}

// ---------------------------------------------------------------------------

FxGlobalVariable::FxGlobalVariable(PField* field, const FScriptPosition& pos)
	: FxMemberBase(EFX_GlobalVariable, field, pos)
{
}

FxExpression* FxGlobalVariable::Resolve(FCompileContext&)
{
	if (isresolved)
	{
		return this;
	}
	ValueType = membervar->Type;
	isresolved = true;
	return this;
}

bool FxGlobalVariable::RequestAddress(FCompileContext& ctx, bool* writable)
{
	AddressRequested = true;
	if (writable != nullptr)
	{
		*writable = Writable(ctx);
	}
	return true;
}

ExpEmit FxGlobalVariable::Emit(VMFunctionBuilder* build)
{
	ExpEmit pointer(build, REGT_POINTER);
	build->Emit(OP_LKP, pointer.RegNum, int(build->GetConstantAddress(reinterpret_cast<void*>(membervar->Offset))));
	if (AddressRequested)
	{
		return pointer;
	}
	ExpEmit value = LoadField(build, ValueType, pointer, 0, membervar->BitValue);
	pointer.Free(build);
	return value;
}

// ---------------------------------------------------------------------------

FxStructMember::FxStructMember(FxExpression* object, PField* field, const FScriptPosition& pos)
	: FxStructMember(EFX_StructMember, object, field, pos)
{
}

FxStructMember::FxStructMember(EFxType type, FxExpression* object, PField* field, const FScriptPosition& pos)
	: FxMemberBase(type, field, pos), classx(object)
{
}

FxStructMember::~FxStructMember()
{
	delete classx;
}

FxClassMember::FxClassMember(FxExpression* object, PField* field, const FScriptPosition& pos)
	: FxStructMember(EFX_ClassMember, object, field, pos)
{
}

uint32_t FxStructMember::OuterFlags(FCompileContext& ctx) const
{
	if (ctx.Function == nullptr || ctx.Function->Variants.Size() == 0)
	{
		return 0;
	}
	uint32_t flags = ctx.Function->Variants[0].Flags;
	if ((flags & VARF_Virtual) && (flags & VARF_VirtualScope) && ctx.Class != nullptr)
	{
		flags = FScopeBarrier::FlagsFromSide(FScopeBarrier::SideFromObjectFlags(ctx.Class->ObjectScope));
	}
	return flags;
}

FxExpression* FxStructMember::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(classx, ctx))
	{
		return Fail();
	}
	if (GameHooks.MemberAccessHook != nullptr)
	{
		FxExpression* hooked = GameHooks.MemberAccessHook(this, ctx);
		if (hooked != this)
		{
			return hooked;
		}
	}

	FScopeBarrier barrier(OuterFlags(ctx), membervar->Flags, membervar->Name.GetChars());
	if (!barrier.CanRead)
	{
		ScriptPosition.Message(SevError, "%s", barrier.ReadError.GetChars());
		return Fail();
	}
	BarrierSide = barrier.SideLast;
	if (classx->ExprType == EFX_StructMember && ExprType == EFX_StructMember && BarrierSide == 0)
	{
		BarrierSide = static_cast<FxStructMember*>(classx)->BarrierSide;
	}

	if ((membervar->Flags & (VARF_Static | VARF_ReadOnly | VARF_Meta)) == (VARF_Static | VARF_ReadOnly))
	{
		auto* global = new FxGlobalVariable(membervar, ScriptPosition);
		delete this;
		return global->Resolve(ctx);
	}

	PType* objectType = classx->ValueType;
	if (objectType->isPointer())
	{
		PType* pointed = static_cast<PPointer*>(objectType)->PointeeType;
		if (pointed == nullptr || !pointed->isContainer())
		{
			ScriptPosition.Message(SevError, "Member variable requires a struct or class object");
			return Fail();
		}
		ValueType = membervar->Type;
		return this;
	}
	if (objectType->TypeTableKind == NAME_Struct)
	{
		const EFxType kind = classx->ExprType;
		if (kind == EFX_ClassMember || kind == EFX_StructMember || kind == EFX_GlobalVariable ||
			kind == EFX_StackVariable)
		{
			// A member of a struct kept in another field is one field at the
			// summed offset: no address is computed twice.
			auto* outer = static_cast<FxMemberBase*>(classx);
			auto* folded = new PField(NAME_None, membervar->Type,
				FScopeBarrier::ChangeSideInFlags(membervar->Flags | outer->membervar->Flags, BarrierSide),
				membervar->Offset + outer->membervar->Offset);
			folded->BitValue = membervar->BitValue;
			if (kind == EFX_StackVariable)
			{
				static_cast<FxStackVariable*>(outer)->ReplaceField(folded);
			}
			else
			{
				outer->membervar = folded;
			}
			outer->isresolved = false;
			classx = nullptr;
			delete this;
			return outer->Resolve(ctx);
		}
		if (kind == EFX_LocalVariable && IsRegisterVector(objectType))
		{
			auto* local = static_cast<FxLocalVariable*>(classx);
			const int offset = int(membervar->Offset);
			local->RegOffset = (local->Variable->VarFlags & VARF_Out) ? offset : offset / ComponentSize(objectType);
			local->ValueType = membervar->Type;
			classx = nullptr;
			delete this;
			return local;
		}
		bool writable = true;
		if (!classx->RequestAddress(ctx, &writable))
		{
			ScriptPosition.Message(SevError, "Unable to dereference left side of %s", membervar->Name.GetChars());
			return Fail();
		}
		AddressWritable = writable;
	}
	ValueType = membervar->Type;
	return this;
}

bool FxStructMember::RequestAddress(FCompileContext& ctx, bool* writable)
{
	AddressRequested = true;
	if (writable == nullptr)
	{
		return true;
	}
	if (membervar->Flags & VARF_Meta)
	{
		*writable = false;
		return true;
	}
	bool result = Writable(ctx);
	if (classx->ValueType->isPointer() && static_cast<PPointer*>(classx->ValueType)->ReadOnly)
	{
		result = false;
	}
	FScopeBarrier barrier(OuterFlags(ctx), FScopeBarrier::FlagsFromSide(BarrierSide), membervar->Name.GetChars());
	*writable = result && barrier.CanWrite;
	return true;
}

ExpEmit FxStructMember::Emit(VMFunctionBuilder* build)
{
	if (membervar->BitValue >= 64 && !AddressRequested)
	{
		// Flags the engine no longer keeps as bits are answered by script code
		// from what replaced them.
		PFunction* check = FindBuiltinFunction("CheckDeprecatedFlags");
		if (check == nullptr)
		{
			ScriptPosition.Message(SevError, "CheckDeprecatedFlags not found");
			return ExpEmit();
		}
		FunctionCallEmitter emitters(check->Variants[0].Implementation);
		emitters.AddParameter(build, classx);
		emitters.AddParameterIntConst(membervar->BitValue - 64);
		emitters.AddReturn(REGT_INT);
		return emitters.EmitCall(build);
	}

	ExpEmit object = classx->Emit(build);
	if (object.Konst)
	{
		ExpEmit loaded(build, REGT_POINTER);
		build->Emit(OP_LKP, loaded.RegNum, object.RegNum);
		object = loaded;
	}
	if (membervar->Flags & VARF_Meta)
	{
		ExpEmit meta(build, REGT_POINTER);
		build->Emit(OP_META, meta.RegNum, object.RegNum);
		if (Releasable(object))
		{
			object.Free(build);
		}
		object = meta;
	}

	const int offset = int(membervar->Offset);
	if (AddressRequested)
	{
		if (offset == 0)
		{
			return object;
		}
		if (Releasable(object))
		{
			object.Free(build);
		}
		ExpEmit address(build, REGT_POINTER);
		build->Emit(OP_ADDA_RK, address.RegNum, object.RegNum, int(build->GetConstantInt(offset)));
		return address;
	}
	ExpEmit value = LoadField(build, ValueType, object, offset, membervar->BitValue);
	if (Releasable(object))
	{
		object.Free(build);
	}
	return value;
}

// ---------------------------------------------------------------------------

FxCVar::FxCVar(FBaseCVar* cvar, const FScriptPosition& pos) : FxExpression(EFX_CVar, pos), CVar(cvar) {}

FxExpression* FxCVar::Resolve(FCompileContext&)
{
	isresolved = true;
	switch (CVar->GetRealType())
	{
	case ECVarType::Bool:
	case ECVarType::Flag:
		ValueType = BuiltinBool;
		break;
	case ECVarType::Int:
	case ECVarType::Mask:
		ValueType = BuiltinInt32;
		break;
	case ECVarType::Float:
		ValueType = BuiltinFloat64;
		break;
	case ECVarType::String:
		ValueType = BuiltinString;
		break;
	case ECVarType::Color:
		ValueType = BuiltinColor;
		break;
	default:
		ScriptPosition.Message(SevError, "Unknown CVar type for %s", CVar->GetName());
		return Fail();
	}
	return this;
}

ExpEmit FxCVar::Emit(VMFunctionBuilder* build)
{
	const ECVarType type = CVar->GetRealType();
	ExpEmit dest(build, type == ECVarType::String ? int(REGT_STRING) : int(ValueType->RegType));
	ExpEmit address(build, REGT_POINTER);
	const int zero = int(build->GetConstantInt(0));
	auto loadAddress = [&](const void* pointer) {
		build->Emit(OP_LKP, address.RegNum, int(build->GetConstantAddress(const_cast<void*>(pointer))));
	};
	switch (type)
	{
	case ECVarType::Bool:
		loadAddress(static_cast<FBoolCVar*>(CVar)->ValueAddress());
		build->Emit(OP_LBU, dest.RegNum, address.RegNum, zero);
		break;
	case ECVarType::Int:
	case ECVarType::Color:
		loadAddress(static_cast<FIntCVar*>(CVar)->ValueAddress());
		build->Emit(OP_LW, dest.RegNum, address.RegNum, zero);
		break;
	case ECVarType::Float:
		loadAddress(static_cast<FFloatCVar*>(CVar)->ValueAddress());
		build->Emit(OP_LSP, dest.RegNum, address.RegNum, zero);
		break;
	case ECVarType::String:
		loadAddress(static_cast<FStringCVar*>(CVar)->ValueAddress());
		build->Emit(OP_LS, dest.RegNum, address.RegNum, zero);
		break;
	case ECVarType::Flag:
	{
		auto* flag = static_cast<FFlagCVar*>(CVar);
		loadAddress(flag->GetMaster()->ValueAddress());
		build->Emit(OP_LW, dest.RegNum, address.RegNum, zero);
		build->Emit(OP_SRL_RI, dest.RegNum, dest.RegNum, flag->GetBitIndex());
		build->Emit(OP_AND_RK, dest.RegNum, dest.RegNum, int(build->GetConstantInt(1)));
		break;
	}
	case ECVarType::Mask:
	{
		auto* mask = static_cast<FMaskCVar*>(CVar);
		loadAddress(mask->GetMaster()->ValueAddress());
		build->Emit(OP_LW, dest.RegNum, address.RegNum, zero);
		build->Emit(OP_AND_RK, dest.RegNum, dest.RegNum, int(build->GetConstantInt(int(mask->GetMask()))));
		build->Emit(OP_SRL_RI, dest.RegNum, dest.RegNum, mask->GetShift());
		break;
	}
	default:
		break;
	}
	address.Free(build);
	return dest;
}

// ---------------------------------------------------------------------------

namespace
{

bool IsContainerKind(PType* type)
{
	const FName kind = type != nullptr ? type->TypeTableKind : FName(NAME_None);
	return kind == NAME_DynArray || kind == NAME_Map || kind == NAME_MapIterator;
}

}

FxOutVarDereference::FxOutVarDereference(FxExpression* pointer, const FScriptPosition& pos)
	: FxExpression(EFX_OutVarDereference, pos), Self(pointer)
{
}

FxOutVarDereference::~FxOutVarDereference()
{
	delete Self;
}

bool FxOutVarDereference::IsContainerPointer(PType* type)
{
	return type != nullptr && type->isPointer() && !type->isClassPointer() && !type->isFunctionPointer() &&
		IsContainerKind(static_cast<PPointer*>(type)->PointeeType);
}

FxExpression* FxOutVarDereference::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Self, ctx))
	{
		return Fail();
	}
	if (!Self->ValueType->isPointer())
	{
		ScriptPosition.Message(SevError, "Cannot dereference pointer");
		return Fail();
	}
	Self->RequestAddress(ctx, &AddressWritable);
	SelfType = static_cast<PPointer*>(Self->ValueType)->PointeeType;
	ValueType = SelfType;
	const bool plainPointer = SelfType != nullptr && SelfType->isPointer() && !SelfType->isClassPointer() &&
		!SelfType->isFunctionPointer();
	if (SelfType == nullptr || (SelfType->RegType == REGT_NIL && !plainPointer && !IsContainerKind(SelfType)))
	{
		ScriptPosition.Message(SevError, "Cannot dereference pointer");
		return Fail();
	}
	return this;
}

bool FxOutVarDereference::RequestAddress(FCompileContext&, bool* writable)
{
	if (writable != nullptr)
	{
		*writable = AddressWritable;
	}
	return true;
}

ExpEmit FxOutVarDereference::Emit(VMFunctionBuilder* build)
{
	ExpEmit pointer = Self->Emit(build);
	LoadIfConstant(build, pointer);
	ExpEmit value;
	if (IsContainerKind(SelfType))
	{
		value = ExpEmit(build, REGT_POINTER);
		build->Emit(OP_MOVA, value.RegNum, pointer.RegNum);
	}
	else if (SelfType->isPointer())
	{
		value = ExpEmit(build, REGT_POINTER);
		build->Emit(OP_LP, value.RegNum, pointer.RegNum, int(build->GetConstantInt(0)));
	}
	else
	{
		value = ExpEmit(build, SelfType->RegType, SelfType->RegCount);
		build->Emit(SelfType->LoadOp, value.RegNum, pointer.RegNum, int(build->GetConstantInt(0)));
	}
	if (!pointer.Konst && !pointer.Fixed)
	{
		pointer.Free(build);
	}
	return value;
}

// ---------------------------------------------------------------------------

FxStaticArrayVariable::FxStaticArrayVariable(FxLocalVariableDeclaration* var, const FScriptPosition& pos)
	: FxExpression(EFX_StaticArrayVariable, pos), Variable(var)
{
	ValueType = var->ValueType;
}

FxExpression* FxStaticArrayVariable::Resolve(FCompileContext&)
{
	isresolved = true;
	return this;
}

bool FxStaticArrayVariable::RequestAddress(FCompileContext&, bool* writable)
{
	AddressRequested = true;
	if (writable != nullptr)
	{
		*writable = false;
	}
	return true;
}

ExpEmit FxStaticArrayVariable::Emit(VMFunctionBuilder*)
{
	const int kind = static_cast<FxStaticArray*>(Variable)->ElementType->RegType;
	return ExpEmit(Variable->StackOffset, kind, true);
}
