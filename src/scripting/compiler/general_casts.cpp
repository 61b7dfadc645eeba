#include "scripting/compiler/general_casts.h"

#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/compiler_hooks.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/scope_barrier.h"

namespace
{

template<class Cast>
FxExpression* Retype(Cast* cast, PType* type)
{
	FxExpression* operand = cast->basex;
	cast->basex = nullptr;
	operand->ValueType = type;
	delete cast;
	return operand;
}

template<class Cast>
FxExpression* Delegate(Cast* cast, FxExpression* replacement, FCompileContext& ctx)
{
	cast->basex = nullptr;
	delete cast;
	return replacement->Resolve(ctx);
}


PClass* ClassOfType(PType* type)
{
	return static_cast<PClassType*>(type)->ClassDescriptor;
}

// A null pointer, or a class pointer to the destination class or one of its
// descendants: the value is one already.
bool FitsClassPointer(PType* from, PClass* destination)
{
	if (from == BuiltinNullPointer)
	{
		return true;
	}
	if (!from->isClassPointer())
	{
		return false;
	}
	PClass* restriction = static_cast<PClassPointer*>(from)->RestrictedTo;
	return restriction != nullptr && restriction->IsDescendantOf(destination);
}

bool IsNativeStructType(PType* type)
{
	return type != nullptr && type->TypeTableKind == NAME_Struct && static_cast<PStruct*>(type)->NativeStruct;
}

// One value in memory seen through two spellings of one type.
int VectorGroup(PType* type)
{
	if (type == BuiltinVector2 || type == BuiltinFVector2)
	{
		return 2;
	}
	if (type == BuiltinVector3 || type == BuiltinFVector3)
	{
		return 3;
	}
	if (type == BuiltinVector4 || type == BuiltinFVector4)
	{
		return 4;
	}
	if (IsQuaternionType(type))
	{
		return 5;
	}
	return 0;
}

bool SameArgumentFlags(const TArray<uint32_t>& left, const TArray<uint32_t>& right)
{
	if (left.Size() != right.Size())
	{
		return false;
	}
	for (unsigned i = 0; i < left.Size(); i++)
	{
		if (left[i] != right[i])
		{
			return false;
		}
	}
	return true;
}

VMFunction* BuiltinImplementation(FName name, const FScriptPosition& pos)
{
	PFunction* function = FindBuiltinFunction(name);
	if (function == nullptr || function->Variants.Size() == 0 || function->Variants[0].Implementation == nullptr)
	{
		pos.Message(SevError, "Native function %s not found", name.GetChars());
		return nullptr;
	}
	return function->Variants[0].Implementation;
}

// A call of one of the cast natives: the value, the target as an address
// constant, one address result.
ExpEmit EmitCastCall(VMFunctionBuilder* build, FName native, FxExpression* operand, bool computed, void* target,
	const FScriptPosition& pos)
{
	VMFunction* function = BuiltinImplementation(native, pos);
	if (function == nullptr)
	{
		return ExpEmit(int(build->GetConstantAddress(nullptr)), REGT_POINTER, true);
	}
	FunctionCallEmitter emitters(function);
	if (computed)
	{
		ExpEmit value = operand->Emit(build);
		emitters.AddParameter(value, false);
	}
	else
	{
		emitters.AddParameter(build, operand);
	}
	emitters.AddParameterPointerConst(target);
	emitters.AddReturn(REGT_POINTER);
	return emitters.EmitCall(build);
}

}

//==========================================================================
// The general cast
//==========================================================================

FxTypeCast::FxTypeCast(FxExpression* x, PType* type, bool nowarn, bool explicitly)
	: FxExpression(EFX_TypeCast, x->ScriptPosition), basex(x), NoWarn(nowarn), Explicit(explicitly)
{
	ValueType = type;
}

FxTypeCast::~FxTypeCast()
{
	delete basex;
}

FxExpression* FxTypeCast::convertRawFunctionToFunctionPointer(FxExpression* in, FScriptPosition& ScriptPosition)
{
	auto* constant = static_cast<FxConstant*>(in);
	auto* function = static_cast<PFunction*>(constant->GetValue().GetPointer());
	if (function == nullptr || function->Variants.Size() == 0)
	{
		constant->SetType(NewFunctionPointer(nullptr, TArray<uint32_t>(), -1));
		return constant;
	}
	const PFunction::Variant& variant = function->Variants[0];
	if (variant.Flags & (VARF_Virtual | VARF_Action))
	{
		ScriptPosition.Message(SevError, "virtual/action function pointers are not allowed");
		delete in;
		return nullptr;
	}
	TArray<uint32_t> flags = variant.ArgumentFlags;
	if ((variant.Flags & VARF_Method) && flags.Size() > 0)
	{
		flags[0] = 0;
	}
	constant->SetType(NewFunctionPointer(variant.Prototype, std::move(flags), FScopeBarrier::SideFromFlags(variant.Flags)));
	return constant;
}

FxExpression* FxTypeCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	if (GameHooks.TypeCastHook != nullptr)
	{
		FxExpression* result = GameHooks.TypeCastHook(this, ctx);
		if (result != this)
		{
			return result;
		}
	}

	if (basex->isConstant() && basex->ValueType == BuiltinRawFunction)
	{
		if (ValueType->isFunctionPointer())
		{
			basex = convertRawFunctionToFunctionPointer(basex, ScriptPosition);
			if (basex == nullptr)
			{
				return Fail();
			}
		}
		else if (ValueType == BuiltinVMFunctionPointer)
		{
			auto* constant = static_cast<FxConstant*>(basex);
			auto* function = static_cast<PFunction*>(constant->GetValue().GetPointer());
			VMFunction* implementation =
				function != nullptr && function->Variants.Size() > 0 ? function->Variants[0].Implementation : nullptr;
			constant->SetPointer(ValueType, implementation);
		}
	}

	PType* from = basex->ValueType;
	if (ValueType == BuiltinError || from == nullptr || from == BuiltinError)
	{
		ScriptPosition.Message(SevError, "Trying to cast to invalid type.");
		return Fail();
	}
	if (ValueType == BuiltinVoid || from == BuiltinVoid)
	{
		ScriptPosition.Message(SevError, "Cannot convert %s to %s", from->DescriptiveName(), ValueType->DescriptiveName());
		return Fail();
	}
	if (from == ValueType || (from == BuiltinNullPointer && ValueType->isPointer()))
	{
		return Retype(this, ValueType);
	}
	if (from == BuiltinNullPointer && ctx.Version >= MakeVersion(4, 14, 1) &&
		(ValueType == BuiltinSpriteID || ValueType == BuiltinTextureID || ValueType == BuiltinTranslationID))
	{
		delete basex;
		basex = new FxConstant(0, ScriptPosition);
		return Retype(this, ValueType);
	}

	if (ValueType->isFloat())
	{
		return Delegate(this, new FxFloatCast(basex), ctx);
	}
	if (IsPlainIntType(ValueType))
	{
		const bool isUnsigned = static_cast<PInt*>(ValueType)->IsUnsigned;
		return Delegate(this, new FxIntCast(basex, NoWarn, Explicit, isUnsigned), ctx);
	}
	if (ValueType == BuiltinBool)
	{
		return Delegate(this, new FxBoolCast(basex, true), ctx);
	}
	if (ValueType == BuiltinString)
	{
		return Delegate(this, new FxStringCast(basex), ctx);
	}
	if (ValueType == BuiltinName)
	{
		return Delegate(this, new FxNameCast(basex, Explicit), ctx);
	}
	if (ValueType == BuiltinSound)
	{
		return Delegate(this, new FxSoundCast(basex), ctx);
	}
	if (ValueType == BuiltinTranslationID)
	{
		return Delegate(this, new FxTranslationCast(basex), ctx);
	}
	if (ValueType == BuiltinColor)
	{
		return Delegate(this, new FxColorCast(basex), ctx);
	}
	if (ValueType == BuiltinSpriteID && from->IsArithmetic() && from->isIntCompatible())
	{
		return Retype(this, ValueType);
	}
	if (ValueType->isClassPointer())
	{
		return Delegate(this, new FxClassTypeCast(static_cast<PClassPointer*>(ValueType), basex, Explicit), ctx);
	}

	if (IsClassType(ValueType))
	{
		if (IsClassType(from) && ClassOfType(from)->IsDescendantOf(ClassOfType(ValueType)))
		{
			return Retype(this, ValueType);
		}
	}
	else if (IsNativeStructType(from) && ValueType->isPointer() && !ValueType->isFunctionPointer() &&
		static_cast<PPointer*>(ValueType)->PointeeType == from)
	{
		bool writable = false;
		basex->RequestAddress(ctx, &writable);
		if (!writable && !static_cast<PPointer*>(ValueType)->ReadOnly && ctx.Version >= MakeVersion(4, 12))
		{
			ScriptPosition.Message(SevError, "Trying to assign readonly value to writable type.");
		}
		return Retype(this, ValueType);
	}
	else if (AreCompatiblePointerTypes(ValueType, from, false))
	{
		return Retype(this, ValueType);
	}
	else if (ValueType == BuiltinFontPointer)
	{
		return Delegate(this, new FxFontCast(basex), ctx);
	}
	else if (VectorGroup(from) != 0 && VectorGroup(from) == VectorGroup(ValueType))
	{
		FxExpression* operand = basex;
		basex = nullptr;
		delete this;
		return operand;
	}
	ScriptPosition.Message(SevError, "Cannot convert %s to %s", from->DescriptiveName(), ValueType->DescriptiveName());
	return Fail();
}

//==========================================================================
// Class names and class pointers
//==========================================================================

PClass* LookupClassType(FName name, FCompileContext& ctx)
{
	PSymbol* symbol = ctx.FindGlobal(name);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PSymbolType)))
	{
		return nullptr;
	}
	PType* type = static_cast<PSymbolType*>(symbol)->Type;
	return IsClassType(type) ? ClassOfType(type) : nullptr;
}

FxClassTypeCast::FxClassTypeCast(PClassPointer* dtype, FxExpression* x, bool explicitly)
	: FxExpression(EFX_ClassTypeCast, x->ScriptPosition), desttype(dtype->RestrictedTo), basex(x), Explicit(explicitly)
{
	ValueType = dtype;
}

FxClassTypeCast::~FxClassTypeCast()
{
	delete basex;
}

FxExpression* FxClassTypeCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	PType* from = basex->ValueType;
	if (FitsClassPointer(from, desttype))
	{
		return Retype(this, ValueType);
	}
	if (from->isClassPointer())
	{
		PClass* restriction = static_cast<PClassPointer*>(from)->RestrictedTo;
		ScriptPosition.Message(SevError, "Cannot convert from %s to %s: Incompatible class types",
			restriction != nullptr ? restriction->TypeName() : "None", desttype->TypeName());
		return Fail();
	}
	if (from != BuiltinName && from != BuiltinString)
	{
		ScriptPosition.Message(SevError, "Cannot convert %s to class type", from->DescriptiveName());
		return Fail();
	}
	if (!basex->isConstant())
	{
		if (from == BuiltinString)
		{
			// Typed as a name already; its emission converts the text.
			basex = new FxNameCast(basex, false);
			basex->isresolved = true;
		}
		return this;
	}

	const ExpVal& value = static_cast<FxConstant*>(basex)->GetValue();
	const FName name = from == BuiltinName ? FName(ENamedName(value.Int)) : FName(value.String.GetChars());
	PClass* cls = nullptr;
	if (name != NAME_None)
	{
		cls = Explicit ? LookupClassType(name, ctx) : PClass::FindClass(name);
		if (cls != nullptr && cls->ScriptType != nullptr)
		{
			if (cls->IsDescendantOf(desttype))
			{
				ScriptPosition.Message(SevDebugLog, "resolving '%s' as class name", name.GetChars());
			}
			else
			{
				ScriptPosition.Message(SevOptionalError, "class '%s' is not compatible with '%s'", name.GetChars(),
					desttype->TypeName());
				cls = nullptr;
			}
		}
		else
		{
			ScriptPosition.Message(SevOptionalError, "Unknown class name '%s' of type '%s'", name.GetChars(),
				desttype->TypeName());
			if (!ctx.FromDecorate)
			{
				return Fail();
			}
			cls = nullptr;
		}
	}
	FxExpression* constant = new FxConstant(ValueType, cls, ScriptPosition);
	delete this;
	return constant;
}

ExpEmit FxClassTypeCast::Emit(VMFunctionBuilder* build)
{
	if (basex->ValueType != BuiltinName)
	{
		return ExpEmit(int(build->GetConstantAddress(nullptr)), REGT_POINTER, true);
	}
	return EmitCastCall(build, NAME_BuiltinNameToClass, basex, false, desttype, ScriptPosition);
}

FxClassPtrCast::FxClassPtrCast(PClass* dtype, FxExpression* x)
	: FxExpression(EFX_ClassPtrCast, x->ScriptPosition), desttype(dtype), basex(x)
{
	ValueType = NewClassPointer(dtype);
}

FxClassPtrCast::~FxClassPtrCast()
{
	delete basex;
}

FxExpression* FxClassPtrCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	PType* from = basex->ValueType;
	if (FitsClassPointer(from, desttype))
	{
		return Retype(this, ValueType);
	}
	if (from->isClassPointer())
	{
		// A narrowing: the class is checked at run time.
		PClass* restriction = static_cast<PClassPointer*>(from)->RestrictedTo;
		if (restriction != nullptr && desttype->IsDescendantOf(restriction))
		{
			return this;
		}
	}
	else if (from == BuiltinString || from == BuiltinName)
	{
		return Delegate(this, new FxClassTypeCast(static_cast<PClassPointer*>(ValueType), basex, true), ctx);
	}
	ScriptPosition.Message(SevError, "Cannot cast %s to %s. The types are incompatible.", from->DescriptiveName(),
		ValueType->DescriptiveName());
	return Fail();
}

ExpEmit FxClassPtrCast::Emit(VMFunctionBuilder* build)
{
	return EmitCastCall(build, NAME_BuiltinClassCast, basex, true, desttype, ScriptPosition);
}

//==========================================================================
// Function pointers
//==========================================================================

FxFunctionPtrCast::FxFunctionPtrCast(PFunctionPointer* ftype, FxExpression* x)
	: FxExpression(EFX_FunctionPtrCast, x->ScriptPosition), basex(x)
{
	ValueType = ftype;
}

FxFunctionPtrCast::~FxFunctionPtrCast()
{
	delete basex;
}

FxExpression* FxFunctionPtrCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	if (basex->isConstant() && basex->ValueType == BuiltinRawFunction)
	{
		basex = FxTypeCast::convertRawFunctionToFunctionPointer(basex, ScriptPosition);
		if (basex == nullptr)
		{
			return Fail();
		}
	}
	PType* from = basex->ValueType;
	if (from->isFunctionPointer())
	{
		auto* source = static_cast<PFunctionPointer*>(from);
		auto* target = static_cast<PFunctionPointer*>(ValueType);
		if (source->PointeeType == BuiltinVoid)
		{
			return this;
		}
		if (target->PointeeType == BuiltinVoid)
		{
			return Retype(this, ValueType);
		}
		if (FScopeBarrier::CheckSidesForFunctionPointer(source->ScopeSide, target->ScopeSide) &&
			ArePrototypesCompatible(static_cast<PPrototype*>(target->PointeeType),
				static_cast<PPrototype*>(source->PointeeType)) &&
			SameArgumentFlags(source->ArgumentFlags, target->ArgumentFlags))
		{
			return Retype(this, ValueType);
		}
	}
	ScriptPosition.Message(SevError, "Cannot cast %s to %s. The types are incompatible.", from->DescriptiveName(),
		ValueType->DescriptiveName());
	return Fail();
}

ExpEmit FxFunctionPtrCast::Emit(VMFunctionBuilder* build)
{
	return EmitCastCall(build, NAME_BuiltinFunctionPtrCast, basex, true, ValueType, ScriptPosition);
}

//==========================================================================
// Natives
//==========================================================================

PClass* BuiltinNameToClass(int name, PClass* desttype)
{
	if (name == NAME_None)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(NativeName(name));
	if (cls == nullptr || cls->ScriptType == nullptr)
	{
		return nullptr;
	}
	if (desttype != nullptr && !cls->IsDescendantOf(desttype))
	{
		return nullptr;
	}
	return cls;
}

PClass* BuiltinClassCast(PClass* from, PClass* to)
{
	if (from == nullptr || to == nullptr)
	{
		return nullptr;
	}
	return from->IsDescendantOf(to) ? from : nullptr;
}

namespace
{

PFunction* BuiltinFunctionPtrCast(PFunction* function, PFunctionPointer* type)
{
	return NativeFunctionPointerCast(function, type);
}

}

VELMOR_NATIVE_DIRECT(DObject, BuiltinNameToClass, BuiltinNameToClass)
{
	return NativeReturnPointer(ret, returnCount,
		BuiltinNameToClass(param[0].i, static_cast<PClass*>(param[1].a)));
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinClassCast, BuiltinClassCast)
{
	return NativeReturnPointer(ret, returnCount,
		BuiltinClassCast(static_cast<PClass*>(param[0].a), static_cast<PClass*>(param[1].a)));
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinFunctionPtrCast, BuiltinFunctionPtrCast)
{
	return NativeReturnPointer(ret, returnCount,
		BuiltinFunctionPtrCast(static_cast<PFunction*>(param[0].a), static_cast<PFunctionPointer*>(param[1].a)));
}
