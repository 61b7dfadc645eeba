#include "scripting/compiler/function_calls.h"

#include <span>

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "utility/random.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/builtin_calls.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/logical_operators.h"
#include "scripting/compiler/math_builtins.h"
#include "scripting/compiler/random_builtins.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/variables.h"
#include "scripting/vm/dynamic_array_type.h"
#include "scripting/vm/map_types.h"
#include "scripting/vm/scope_barrier.h"

namespace
{

// The use-flag bit of functions that may run with any actor as self.
constexpr int UseActor = 1;

bool IsStructType(PType* type)
{
	return type != nullptr && type->TypeTableKind == NAME_Struct;
}

PClass* ClassOf(PContainerType* type)
{
	return static_cast<PClassType*>(type)->ClassDescriptor;
}

bool DerivesFrom(PContainerType* type, PContainerType* ancestor)
{
	return IsClassType(type) && IsClassType(ancestor) && ClassOf(type)->IsDescendantOf(ClassOf(ancestor));
}

const char* PrintableName(PFunction* function)
{
	VMFunction* implementation = function->Variants[0].Implementation;
	return implementation != nullptr ? implementation->DisplayName : function->Name.GetChars();
}

// The random names, and whether the name is a client-side form.
bool IsRandomName(FName name, bool& client)
{
	switch (name.GetIndex())
	{
	case NAME_Random:
	case NAME_FRandom:
	case NAME_Random2:
	case NAME_RandomPick:
	case NAME_FRandomPick:
	case NAME_SetRandomSeed:
		client = false;
		return true;
	case NAME_CRandom:
	case NAME_CFRandom:
	case NAME_CRandom2:
	case NAME_CRandomPick:
	case NAME_CFRandomPick:
	case NAME_CSetRandomSeed:
		client = true;
		return true;
	default:
		return false;
	}
}

// The play/ui check of a call from the function being compiled.
bool CheckCallScope(FCompileContext& ctx, PFunction* callee, PContainerType* foundIn, FName name,
	const FScriptPosition& pos, int memberSide = -1)
{
	uint32_t outerflags = ctx.Function != nullptr ? ctx.Function->Variants[0].Flags : 0;
	if ((outerflags & VARF_VirtualScope) && ctx.Class != nullptr)
	{
		outerflags = FScopeBarrier::FlagsFromSide(FScopeBarrier::SideFromObjectFlags(ctx.Class->ObjectScope));
	}
	uint32_t innerflags = callee->Variants[0].Flags;
	if ((innerflags & VARF_VirtualScope) && foundIn != nullptr)
	{
		innerflags = FScopeBarrier::FlagsFromSide(FScopeBarrier::SideFromObjectFlags(foundIn->ObjectScope));
	}
	if (memberSide >= 0 && FScopeBarrier::SideFromFlags(innerflags) == FScopeBarrier::Side_Data)
	{
		innerflags = FScopeBarrier::ChangeSideInFlags(innerflags, memberSide);
	}
	FScopeBarrier barrier(outerflags, innerflags, name.GetChars());
	if (!barrier.CanCall)
	{
		pos.Message(SevError, "%s", barrier.CallError.GetChars());
		return false;
	}
	return true;
}

// The side the function being compiled runs on, for run-time checks.
int FunctionSide(PFunction* function)
{
	if (function == nullptr)
	{
		return FScopeBarrier::Side_Data;
	}
	int side = FScopeBarrier::SideFromFlags(function->Variants[0].Flags);
	if (side == FScopeBarrier::Side_VirtualScope && function->OwningClass != nullptr)
	{
		side = FScopeBarrier::SideFromObjectFlags(function->OwningClass->ObjectScope);
	}
	return side;
}

FxExpression* TakeArgument(TDeletingArray<FxExpression*>& args, unsigned index)
{
	FxExpression* argument = args[index];
	args[index] = nullptr;
	return argument;
}

// The default value of a parameter of one register as a constant.
FxExpression* DefaultConstant(PType* type, bool reference, const VMValue& value, const FScriptPosition& pos)
{
	ExpVal constant;
	constant.Type = reference ? static_cast<PType*>(BuiltinNullPointer) : type;
	switch (reference ? int(REGT_POINTER) : int(type->RegType))
	{
	case REGT_FLOAT:
		constant.Float = value.f;
		break;
	case REGT_STRING:
		constant.String = value.a != nullptr ? *static_cast<const FString*>(value.a) : FString();
		break;
	case REGT_POINTER:
		constant.pointer = value.a;
		break;
	default:
		constant.Int = value.i;
		break;
	}
	return new FxConstant(constant, pos);
}

bool IsContainerPointer(PType* type)
{
	if (!type->isPointer() || type->isClassPointer() || type->isFunctionPointer())
	{
		return false;
	}
	const FName kind = static_cast<PPointer*>(type)->PointeeType != nullptr
		? static_cast<PPointer*>(type)->PointeeType->TypeTableKind
		: FName(NAME_None);
	return kind == NAME_Map || kind == NAME_MapIterator || kind == NAME_DynArray;
}

}

//==========================================================================
// Shared checks
//==========================================================================

bool CheckArgSize(FName fname, TDeletingArray<FxExpression*>& args, int min, int max, FScriptPosition& sc)
{
	const int count = int(args.Size());
	if (count < min)
	{
		sc.Message(SevError, "Insufficient arguments in call to %s, expected %d, got %d", fname.GetChars(), min, count);
		return false;
	}
	if (max >= 0 && count > max)
	{
		sc.Message(SevError, "Too many arguments in call to %s, expected %d, got %d", fname.GetChars(), max, count);
		return false;
	}
	return true;
}

PFunction* FindClassMemberFunction(PContainerType* classtype, PContainerType* funcclass, FName name,
	FScriptPosition& sc, bool*, const VersionInfo& version, bool nodeprecated)
{
	// The built-in form of this call takes over its arguments itself.
	if (name == FName("ACS_NamedExecuteWithResult"))
	{
		return nullptr;
	}
	PSymbolTable* symtable = nullptr;
	PSymbol* symbol = classtype->MemberSymbols.FindSymbolInTable(name, symtable);
	if (symbol == nullptr)
	{
		return nullptr;
	}
	if (!symbol->IsKindOf(RUNTIME_CLASS(PFunction)))
	{
		// A class of the name stays silent: the call becomes a cast.
		if (PClass::FindClass(name) == nullptr)
		{
			sc.Message(SevError, "%s is not a member function of %s", name.GetChars(), classtype->DescriptiveName());
		}
		return nullptr;
	}
	auto* function = static_cast<PFunction*>(symbol);
	const uint32_t flags = function->Variants[0].Flags;
	const bool ownTable = funcclass != nullptr && symtable == &funcclass->MemberSymbols;
	if ((flags & VARF_Private) && !ownTable)
	{
		sc.Message(SevError, "%s is declared private and not accessible", symbol->Name.GetChars());
	}
	else if ((flags & VARF_Protected) && !ownTable)
	{
		PContainerType* owner = function->OwningClass;
		if (funcclass == nullptr || owner == nullptr || !DerivesFrom(funcclass, owner))
		{
			sc.Message(SevError, "%s is declared protected and not accessible", symbol->Name.GetChars());
		}
	}
	if ((flags & VARF_Deprecated) && function->Version <= version && !nodeprecated)
	{
		sc.Message(SevWarning, "Call to deprecated function %s", symbol->Name.GetChars());
	}
	return function;
}

bool CheckCallCompatibility(PFunction* caller, PFunction* callee, FScriptPosition& sc)
{
	const PFunction::Variant& called = callee->Variants[0];
	if (!(called.Flags & VARF_Method))
	{
		return true;
	}
	const PFunction::Variant& calling = caller->Variants[0];
	if (calling.UseFlags & ~called.UseFlags)
	{
		sc.Message(SevError, "Function %s incompatible with current context\n", callee->Name.GetChars());
		return false;
	}
	if (calling.Flags & VARF_Method)
	{
		if (calling.SelfClass == called.SelfClass || DerivesFrom(calling.SelfClass, called.SelfClass))
		{
			return true;
		}
		sc.Message(SevError, "Call to member function %s with incompatible self pointer.", callee->Name.GetChars());
		return false;
	}
	sc.Message(SevError, "Call to non-static function %s from a static context", callee->Name.GetChars());
	return false;
}

//==========================================================================
// Named arguments
//==========================================================================

FxNamedNode::FxNamedNode(FName n, FxExpression* v, const FScriptPosition& pos)
	: FxExpression(EFX_NamedNode, pos), name(n), value(v)
{
}

FxNamedNode::~FxNamedNode()
{
	delete value;
}

FxExpression* FxNamedNode::Resolve(FCompileContext&)
{
	ScriptPosition.Message(SevError, "Named arguments not supported here");
	delete this;
	return nullptr;
}

//==========================================================================
// name(args)
//==========================================================================

FxFunctionCall::FxFunctionCall(FName methodname, FName rngname, TDeletingArray<FxExpression*>&& args,
	const FScriptPosition& pos)
	: FxExpression(EFX_FunctionCall, pos), MethodName(methodname), RNG(&ExRandom), ArgList(std::move(args))
{
	bool client = false;
	const bool random = IsRandomName(MethodName, client);
	if (random && client)
	{
		RNG = &ClientRandom;
	}
	if (rngname != NAME_None)
	{
		if (random)
		{
			RNG = FRandom::StaticFindRNG(rngname.GetChars(), client);
		}
		else
		{
			pos.Message(SevError, "Cannot use named RNGs with %s", MethodName.GetChars());
		}
	}
}

FxExpression* FxFunctionCall::Resolve(FCompileContext& ctx)
{
	for (FxExpression* argument : ArgList)
	{
		if (argument == nullptr)
		{
			ScriptPosition.Message(SevError, "Empty function argument.");
			return Fail();
		}
	}

	if (ctx.Class != nullptr)
	{
		bool error = false;
		PFunction* function = FindClassMemberFunction(ctx.Class, ctx.Class, MethodName, ScriptPosition, &error,
			ctx.Version, !ctx.FromDecorate);
		if (function != nullptr)
		{
			if (ctx.Function == nullptr)
			{
				ScriptPosition.Message(SevError, "Unable to call function %s from constant declaration",
					MethodName.GetChars());
				return Fail();
			}
			if (!CheckCallScope(ctx, function, ctx.Class, MethodName, ScriptPosition) ||
				!CheckCallCompatibility(ctx.Function, function, ScriptPosition))
			{
				return Fail();
			}
			FxExpression* self =
				(function->Variants[0].Flags & VARF_Method) ? new FxSelf(ScriptPosition) : nullptr;
			return ReplaceWith(new FxVMFunctionCall(self, function, ArgList, ScriptPosition, false), ctx);
		}
	}

	const int flop = FxFlopFunctionCall::FindFunction(MethodName);
	if (flop >= 0)
	{
		return ReplaceWith(new FxFlopFunctionCall(size_t(flop), ArgList, ScriptPosition), ctx);
	}

	if (GameHooks.FunctionCallHook != nullptr)
	{
		FxExpression* hooked = GameHooks.FunctionCallHook(this, ctx);
		if (hooked != this)
		{
			return hooked;
		}
	}

	if (PClass* cls = LookupClassType(MethodName, ctx))
	{
		if (!CheckArgSize(MethodName, ArgList, 1, 1, ScriptPosition))
		{
			return Fail();
		}
		return ReplaceWith(new FxDynamicCast(cls, TakeArgument(ArgList, 0)), ctx);
	}
	return ResolveBuiltin(ctx);
}

FxExpression* FxFunctionCall::ResolveBuiltin(FCompileContext& ctx)
{
	const bool nowarn = ctx.FromDecorate;
	FxExpression* replacement = nullptr;
	PType* castType = nullptr;
	switch (MethodName.GetIndex())
	{
	case NAME_Clamp:
	{
		if (!CheckArgSize(MethodName, ArgList, 3, 3, ScriptPosition))
		{
			return Fail();
		}
		TDeletingArray<FxExpression*> lower;
		lower.Push(TakeArgument(ArgList, 0));
		lower.Push(TakeArgument(ArgList, 1));
		TDeletingArray<FxExpression*> upper;
		upper.Push(new FxMinMax(lower, NAME_Max, ScriptPosition));
		upper.Push(TakeArgument(ArgList, 2));
		replacement = new FxMinMax(upper, NAME_Min, ScriptPosition);
		break;
	}
	case NAME_Abs:
		if (!CheckArgSize(MethodName, ArgList, 1, 1, ScriptPosition))
		{
			return Fail();
		}
		replacement = new FxAbs(TakeArgument(ArgList, 0));
		break;
	case NAME_Random:
	case NAME_CRandom:
		if (ArgList.Size() == 0)
		{
			replacement = new FxRandom(RNG, new FxConstant(0, ScriptPosition), new FxConstant(255, ScriptPosition),
				ScriptPosition, nowarn);
			break;
		}
		if (!CheckArgSize(MethodName, ArgList, 2, 2, ScriptPosition))
		{
			return Fail();
		}
		replacement =
			new FxRandom(RNG, TakeArgument(ArgList, 0), TakeArgument(ArgList, 1), ScriptPosition, nowarn);
		break;
	case NAME_FRandom:
	case NAME_CFRandom:
		if (!CheckArgSize(MethodName, ArgList, 2, 2, ScriptPosition))
		{
			return Fail();
		}
		replacement = new FxFRandom(RNG, TakeArgument(ArgList, 0), TakeArgument(ArgList, 1), ScriptPosition);
		break;
	case NAME_Random2:
	case NAME_CRandom2:
		if (!CheckArgSize(MethodName, ArgList, 0, 1, ScriptPosition))
		{
			return Fail();
		}
		replacement =
			new FxRandom2(RNG, ArgList.Size() > 0 ? TakeArgument(ArgList, 0) : nullptr, ScriptPosition, nowarn);
		break;
	case NAME_RandomPick:
	case NAME_CRandomPick:
	case NAME_FRandomPick:
	case NAME_CFRandomPick:
	{
		if (!CheckArgSize(MethodName, ArgList, 1, -1, ScriptPosition))
		{
			return Fail();
		}
		const bool floaty = MethodName == NAME_FRandomPick || MethodName == NAME_CFRandomPick;
		replacement = new FxRandomPick(RNG, ArgList, floaty, ScriptPosition, nowarn);
		break;
	}
	case NAME_SetRandomSeed:
	case NAME_CSetRandomSeed:
		if (!CheckArgSize(MethodName == NAME_SetRandomSeed ? NAME_Random : NAME_CRandom, ArgList, 1, 1, ScriptPosition))
		{
			return Fail();
		}
		replacement = new FxRandomSeed(RNG, TakeArgument(ArgList, 0), ScriptPosition, nowarn);
		break;
	case NAME_GetClass:
	case NAME_GetParentClass:
	case NAME_GetClassName:
		if (!CheckArgSize(MethodName, ArgList, 0, 0, ScriptPosition))
		{
			return Fail();
		}
		if (MethodName == NAME_GetClass)
		{
			replacement = new FxGetClass(new FxSelf(ScriptPosition));
		}
		else if (MethodName == NAME_GetParentClass)
		{
			replacement = new FxGetParentClass(new FxSelf(ScriptPosition));
		}
		else
		{
			replacement = new FxGetClassName(new FxSelf(ScriptPosition));
		}
		break;
	case NAME_ATan2:
	case NAME_VectorAngle:
		if (!CheckArgSize(MethodName, ArgList, 1, 2, ScriptPosition))
		{
			return Fail();
		}
		if (ArgList.Size() == 1)
		{
			replacement = new FxATan2Vec(TakeArgument(ArgList, 0), ScriptPosition);
		}
		else if (MethodName == NAME_ATan2)
		{
			FxExpression* y = TakeArgument(ArgList, 0);
			replacement = new FxATan2(y, TakeArgument(ArgList, 1), ScriptPosition);
		}
		else
		{
			FxExpression* x = TakeArgument(ArgList, 0);
			replacement = new FxATan2(TakeArgument(ArgList, 1), x, ScriptPosition);
		}
		break;
	case NAME_New:
		if (!CheckArgSize(MethodName, ArgList, 0, 1, ScriptPosition))
		{
			return Fail();
		}
		if (ArgList.Size() == 1)
		{
			replacement = new FxNew(TakeArgument(ArgList, 0));
			break;
		}
		if (!IsClassType(ctx.Class))
		{
			ScriptPosition.Message(SevError, "Cannot use implicit new() in a struct");
			return Fail();
		}
		replacement = new FxNew(new FxConstant(NewClassPointer(ClassOf(ctx.Class)), ClassOf(ctx.Class), ScriptPosition));
		break;
	case NAME_Quat:
	case NAME_FQuat:
	{
		if (!CheckArgSize(MethodName, ArgList, 1, 4, ScriptPosition))
		{
			return Fail();
		}
		FxExpression* components[4] = {};
		for (unsigned i = 0; i < ArgList.Size(); i++)
		{
			components[i] = TakeArgument(ArgList, i);
		}
		replacement =
			new FxQuaternionValue(components[0], components[1], components[2], components[3], ScriptPosition);
		break;
	}
	case NAME_Min:
	case NAME_Max:
		if (!CheckArgSize(MethodName, ArgList, 2, -1, ScriptPosition))
		{
			return Fail();
		}
		replacement = new FxMinMax(ArgList, MethodName, ScriptPosition);
		break;
	case NAME_Color:
		if (ArgList.Size() == 3 || ArgList.Size() == 4)
		{
			replacement = new FxColorLiteral(ArgList, ScriptPosition);
			break;
		}
		castType = BuiltinColor;
		break;
	case NAME_Name:
		castType = BuiltinName;
		break;
	case NAME_Int:
		castType = BuiltinInt32;
		break;
	case NAME_uInt:
		castType = BuiltinUInt32;
		break;
	case NAME_Bool:
		castType = BuiltinBool;
		break;
	case NAME_Float:
	case NAME_Double:
		castType = BuiltinFloat64;
		break;
	case NAME_Sound:
		castType = BuiltinSound;
		break;
	case NAME_State:
		castType = BuiltinStatePointer;
		break;
	case NAME_SpriteID:
		castType = BuiltinSpriteID;
		break;
	case NAME_TextureID:
		castType = BuiltinTextureID;
		break;
	case NAME_TranslationID:
		castType = BuiltinTranslationID;
		break;
	default:
		ScriptPosition.Message(SevError, "Call to unknown function '%s'", MethodName.GetChars());
		return Fail();
	}
	if (castType != nullptr)
	{
		if (!CheckArgSize(MethodName, ArgList, 1, 1, ScriptPosition))
		{
			return Fail();
		}
		replacement = new FxTypeCast(TakeArgument(ArgList, 0), castType, true, true);
	}
	return ReplaceWith(replacement, ctx);
}

//==========================================================================
// object.name(args)
//==========================================================================

FxMemberFunctionCall::FxMemberFunctionCall(FxExpression* self, FName methodname, TDeletingArray<FxExpression*>&& args,
	const FScriptPosition& pos)
	: FxExpression(EFX_MemberFunctionCall, pos), Self(self), MethodName(methodname), ArgList(std::move(args))
{
}

FxMemberFunctionCall::~FxMemberFunctionCall()
{
	delete Self;
}

namespace
{

// The methods of the id types: each compares the number with a constant or,
// for IdAssign, sets the number to the constant.
constexpr int IdAssign = 0;

struct IdValueMethod
{
	ENamedName name;
	int op;
	int value;
};

constexpr IdValueMethod SoundIdMethods[] = {
	{NAME_IsValid, '>', 0},
};

// Texture and translation ids: negative is invalid, 0 the null one.
constexpr IdValueMethod TextureIdMethods[] = {
	{NAME_IsValid, '>', 0},
	{NAME_IsNull, TK_Eq, 0},
	{NAME_Exists, TK_Geq, 0},
	{NAME_SetInvalid, IdAssign, -1},
	{NAME_SetNull, IdAssign, 0},
};

// Sprite ids: 0 to 2 are the empty, fixed and keep sprites, 3 on real ones.
constexpr IdValueMethod SpriteIdMethods[] = {
	{NAME_IsValid, TK_Geq, 0},
	{NAME_IsEmpty, TK_Eq, 0},
	{NAME_IsFixed, TK_Eq, 1},
	{NAME_IsKeep, TK_Eq, 2},
	{NAME_Exists, TK_Geq, 3},
	{NAME_SetInvalid, IdAssign, -1},
	{NAME_SetEmpty, IdAssign, 0},
	{NAME_SetFixed, IdAssign, 1},
	{NAME_SetKeep, IdAssign, 2},
};

const IdValueMethod* FindIdValueMethod(std::span<const IdValueMethod> methods, FName name)
{
	for (const IdValueMethod& method : methods)
	{
		if (method.name == name.GetIndex())
		{
			return &method;
		}
	}
	return nullptr;
}

}

FxExpression* FxMemberFunctionCall::ResolveValueMethod(FCompileContext& ctx)
{
	PType* type = Self->ValueType;
	auto detachSelf = [this]() {
		FxExpression* self = Self;
		Self = nullptr;
		return self;
	};
	auto noArguments = [this]() {
		if (ArgList.Size() > 0)
		{
			ScriptPosition.Message(SevError, "Too many parameters in call to %s", MethodName.GetChars());
			return false;
		}
		return true;
	};
	auto compare = [&](int op, int value) -> FxExpression* {
		FxExpression* self = detachSelf();
		if (op == TK_Eq)
		{
			return ReplaceWith(new FxCompareEq(op, self, new FxConstant(value, ScriptPosition)), ctx);
		}
		return ReplaceWith(new FxCompareRel(op, self, new FxConstant(value, ScriptPosition)), ctx);
	};
	auto assign = [&](int value) -> FxExpression* {
		auto* assignment = new FxAssign(detachSelf(), new FxConstant(value, ScriptPosition));
		FxExpression* resolved = ReplaceWith(assignment, ctx);
		if (resolved != nullptr)
		{
			resolved->ValueType = BuiltinVoid;
		}
		return resolved;
	};

	const bool idMethodsOfAllTypes = ctx.Version >= MakeVersion(4, 14, 1);
	std::span<const IdValueMethod> idMethods;
	if (type == BuiltinSound && idMethodsOfAllTypes)
	{
		idMethods = SoundIdMethods;
	}
	else if (type == BuiltinTextureID || (type == BuiltinTranslationID && idMethodsOfAllTypes))
	{
		idMethods = TextureIdMethods;
	}
	else if (type == BuiltinSpriteID && idMethodsOfAllTypes)
	{
		idMethods = SpriteIdMethods;
	}
	if (!idMethods.empty())
	{
		const IdValueMethod* method = FindIdValueMethod(idMethods, MethodName);
		if (method != nullptr)
		{
			if (!noArguments())
			{
				return Fail();
			}
			Self->ValueType = BuiltinInt32;
			return method->op == IdAssign ? assign(method->value) : compare(method->op, method->value);
		}
		// A sound's other methods are looked up below; the other id types
		// have none.
		if (type != BuiltinSound)
		{
			return this;
		}
	}
	if (IsAnyVectorType(type))
	{
		switch (MethodName.GetIndex())
		{
		case NAME_Length:
		case NAME_LengthSquared:
		case NAME_Sum:
		case NAME_Unit:
		case NAME_Angle:
			if (!noArguments())
			{
				return Fail();
			}
			return ReplaceWith(new FxVectorBuiltin(detachSelf(), MethodName), ctx);
		case NAME_PlusZ:
			if (type != BuiltinVector3 && type != BuiltinFVector3)
			{
				return this;
			}
			if (ArgList.Size() != 1)
			{
				ScriptPosition.Message(SevError, "Incorrect number of parameters in call to %s", MethodName.GetChars());
				return Fail();
			}
			return ReplaceWith(new FxVectorPlusZ(detachSelf(), MethodName, TakeArgument(ArgList, 0)), ctx);
		default:
			return this;
		}
	}
	if (IsQuaternionType(type))
	{
		if (MethodName == NAME_Length || MethodName == NAME_LengthSquared || MethodName == NAME_Unit)
		{
			if (!noArguments())
			{
				return Fail();
			}
			return ReplaceWith(new FxVectorBuiltin(detachSelf(), MethodName), ctx);
		}
		Self->ValueType = BuiltinQuatStruct;
		return this;
	}
	if (type == BuiltinString)
	{
		if (MethodName == NAME_Length)
		{
			return ReplaceWith(new FxStrLen(detachSelf()), ctx);
		}
		Self->ValueType = BuiltinStringStruct;
		return this;
	}
	if (type->TypeTableKind == NAME_DynArray || type->TypeTableKind == NAME_Map ||
		type->TypeTableKind == NAME_MapIterator)
	{
		return ResolveContainerMethod(ctx);
	}
	if (type->isArray() || (type->isPointer() && static_cast<PPointer*>(type)->PointeeType != nullptr &&
								static_cast<PPointer*>(type)->PointeeType->isArray()))
	{
		if (MethodName != NAME_Size)
		{
			return this;
		}
		if (!noArguments())
		{
			return Fail();
		}
		PType* arrayType = type->isPointer() ? static_cast<PPointer*>(type)->PointeeType : type;
		if (arrayType->TypeTableKind == NAME_Array)
		{
			return ReplaceWith(new FxConstant(static_cast<PArray*>(arrayType)->Count, ScriptPosition), ctx);
		}
		// A native array keeps its 32-bit count 8 bytes after its data pointer.
		if (Self->ExprType == EFX_ClassMember || Self->ExprType == EFX_StructMember || Self->ExprType == EFX_GlobalVariable)
		{
			auto* member = static_cast<FxMemberBase*>(Self);
			member->membervar = new PField(NAME_None, BuiltinUInt32, VARF_ReadOnly | (member->membervar->Flags & VARF_Meta),
				member->membervar->Offset + 8);
			member->ValueType = BuiltinUInt32;
			FxExpression* size = detachSelf();
			delete this;
			size->ValueType = BuiltinInt32;
			return size;
		}
		ScriptPosition.Message(SevError, "Cannot retrieve size of array");
		return Fail();
	}
	if (Self->IsNumeric() && MethodName == NAME_ToVector)
	{
		return ReplaceWith(new FxToVector(detachSelf()), ctx);
	}
	return this;
}

namespace
{

// Whether value may go where an object of cls is expected: constants other
// than a non-null pointer pass, as any pointer constant converts later.
bool FitsObjectElement(FxExpression* value, PType* elementType)
{
	if (value->isConstant() && !(value->ValueType->isObjectPointer() &&
									 static_cast<FxConstant*>(value)->GetValue().GetPointer() != nullptr))
	{
		return true;
	}
	if (!value->ValueType->isObjectPointer())
	{
		return false;
	}
	PClass* wanted = static_cast<PObjectPointer*>(elementType)->PointedClass();
	PClass* given = static_cast<PObjectPointer*>(value->ValueType)->PointedClass();
	return wanted == nullptr || (given != nullptr && given->IsDescendantOf(wanted));
}

}

FxExpression* FxMemberFunctionCall::ResolveContainerMethod(FCompileContext& ctx)
{
	PType* type = Self->ValueType;
	const bool isArray = type->TypeTableKind == NAME_DynArray;
	PStruct* backing;
	TMap<FName, PFunction*>* overrides;
	PType* elementType;
	if (isArray)
	{
		auto* arrayType = static_cast<PDynArray*>(type);
		backing = arrayType->BackingStruct;
		overrides = &arrayType->MethodOverrides;
		elementType = arrayType->Element;
		if (MethodName == NAME_Size)
		{
			if (ArgList.Size() > 0)
			{
				ScriptPosition.Message(SevError, "Too many parameters in call to %s", MethodName.GetChars());
				return Fail();
			}
			Self->ValueType = backing;
			FxExpression* self = Self;
			Self = nullptr;
			return ReplaceWith(new FxMemberIdentifier(self, NAME_Size, ScriptPosition), ctx);
		}
	}
	else
	{
		auto* mapType = static_cast<PMapContainerType*>(type);
		backing = mapType->BackingStruct;
		overrides = &mapType->MethodOverrides;
		elementType = mapType->MapValueType;
	}
	if (PFunction** found = overrides->CheckKey(MethodName))
	{
		ContainerMethod = *found;
	}

	// The argument that receives an element: Push's first and Insert's
	// second for arrays, Insert's second for maps, SetValue's first for
	// iterators.
	int elementArgument = -1;
	if (isArray)
	{
		elementArgument = MethodName == NAME_Push ? 0 : MethodName == NAME_Insert ? 1 : -1;
	}
	else if (type->TypeTableKind == NAME_Map)
	{
		elementArgument = MethodName == NAME_Insert ? 1 : -1;
	}
	else
	{
		elementArgument = MethodName == FName("SetValue") ? 0 : -1;
	}

	for (unsigned i = 0; i < ArgList.Size(); i++)
	{
		FxExpression*& argument = ArgList[i];
		if (!ResolveOperand(argument, ctx))
		{
			return Fail();
		}
		if (IsContainerPointer(argument->ValueType))
		{
			argument = new FxOutVarDereference(argument, argument->ScriptPosition);
			if (!ResolveOperand(argument, ctx))
			{
				return Fail();
			}
		}
		if (int(i) == elementArgument && elementType->isObjectPointer() && !FitsObjectElement(argument, elementType))
		{
			ScriptPosition.Message(SevError, "Type mismatch in function argument");
			return Fail();
		}
		if (argument->ValueType->TypeTableKind == type->TypeTableKind &&
			type->TypeTableKind != NAME_MapIterator)
		{
			// Another container of the same kind goes by the address of its
			// backing struct.
			if (argument->ValueType != type)
			{
				ScriptPosition.Message(SevError, "Type mismatch in function argument");
				return Fail();
			}
			bool writable = false;
			if (!argument->RequestAddress(ctx, &writable))
			{
				ScriptPosition.Message(SevError, isArray ? "Unable to dereference array variable"
														: "Unable to dereference map variable");
				return Fail();
			}
			argument->ValueType = NewPointer(backing);
		}
	}

	if (Self->ExprType == EFX_ClassMember || Self->ExprType == EFX_StructMember || Self->ExprType == EFX_StackVariable)
	{
		// The call sees the container as its backing struct.
		auto* member = static_cast<FxMemberBase*>(Self);
		auto* field = new PField(NAME_None, backing, 0, member->membervar->Offset);
		if (Self->ExprType == EFX_StackVariable)
		{
			static_cast<FxStackVariable*>(member)->ReplaceField(field);
		}
		else
		{
			member->membervar = field;
		}
	}
	Self->ValueType = backing;
	return this;
}

FxExpression* FxMemberFunctionCall::Resolve(FCompileContext& ctx)
{
	if (ctx.Class == nullptr)
	{
		ScriptPosition.Message(SevError, "Expression is not constant");
		return Fail();
	}
	for (FxExpression* argument : ArgList)
	{
		if (argument == nullptr)
		{
			ScriptPosition.Message(SevError, "Empty function argument");
			return Fail();
		}
	}
	PContainerType* typePrefix = TypePrefix(ctx);
	if (!ResolveOperand(Self, ctx))
	{
		return Fail();
	}
	MemberCallee callee;
	if (typePrefix != nullptr && Self->ValueType == BuiltinError && !ResolveQualifiedCall(ctx, typePrefix, callee))
	{
		return Fail();
	}
	if (callee.cls == nullptr)
	{
		FxExpression* replacement = ResolveReceiver(ctx, callee);
		if (replacement != this)
		{
			return replacement;
		}
	}
	if (!FindMemberFunction(ctx, callee))
	{
		return Fail();
	}

	const bool method = (callee.afd->Variants[0].Flags & VARF_Method) != 0;
	FxExpression* self = nullptr;
	if (callee.fnptr || method)
	{
		self = Self;
		Self = nullptr;
	}
	auto* call = new FxVMFunctionCall(self, callee.afd, ArgList, ScriptPosition,
		!callee.fnptr && (callee.novirtual || callee.staticonly));
	return ReplaceWith(call, ctx);
}

PContainerType* FxMemberFunctionCall::TypePrefix(FCompileContext& ctx)
{
	if (Self->ExprType != EFX_Identifier)
	{
		return nullptr;
	}
	PContainerType* typePrefix = nullptr;
	const FName id = static_cast<FxIdentifier*>(Self)->Identifier;
	if (id == NAME_String)
	{
		typePrefix = BuiltinStringStruct;
	}
	else if (id == NAME_Quat || id == NAME_FQuat)
	{
		typePrefix = BuiltinQuatStruct;
	}
	else
	{
		PSymbol* symbol = ctx.Class->MemberSymbols.FindSymbol(id, true);
		if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PSymbolType)))
		{
			symbol = ctx.FindGlobal(id);
		}
		if (symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PSymbolType)))
		{
			PType* type = static_cast<PSymbolType*>(symbol)->Type;
			if (IsStructType(type) || IsClassType(type))
			{
				typePrefix = static_cast<PContainerType*>(type);
			}
		}
	}
	if (typePrefix != nullptr)
	{
		static_cast<FxIdentifier*>(Self)->noglobal = true;
	}
	return typePrefix;
}

bool FxMemberFunctionCall::ResolveQualifiedCall(FCompileContext& ctx, PContainerType* typePrefix, MemberCallee& callee)
{
	callee.staticonly = true;
	if (IsClassType(typePrefix))
	{
		if (ctx.Function == nullptr)
		{
			ScriptPosition.Message(SevError, "Unable to call %s from constant declaration", MethodName.GetChars());
			return false;
		}
		PContainerType* selfClass = ctx.Function->Variants[0].SelfClass;
		if (selfClass != nullptr && DerivesFrom(selfClass, typePrefix))
		{
			// A parent's virtual method called on self, without the virtual
			// dispatch.
			bool error = false;
			PFunction* parentFunction = FindClassMemberFunction(typePrefix, ctx.Class, MethodName, ScriptPosition,
				&error, ctx.Version, !ctx.FromDecorate);
			if (parentFunction != nullptr && (parentFunction->Variants[0].Flags & VARF_Method) &&
				(parentFunction->Variants[0].Flags & VARF_Virtual))
			{
				delete Self;
				Self = new FxSelf(ScriptPosition);
				if (!ResolveOperand(Self, ctx))
				{
					return false;
				}
				Self->ValueType = NewPointer(ClassOf(typePrefix));
				callee.novirtual = true;
				callee.staticonly = false;
			}
		}
	}
	if (callee.staticonly)
	{
		callee.cls = typePrefix;
	}
	return true;
}

FxExpression* FxMemberFunctionCall::ResolveReceiver(FCompileContext& ctx, MemberCallee& callee)
{
	PType* type = Self->ValueType;
	if (type->isPointer() && !type->isClassPointer() && !type->isFunctionPointer())
	{
		PType* pointee = static_cast<PPointer*>(type)->PointeeType;
		if (IsStructType(pointee) && static_cast<PPointer*>(type)->ReadOnly && ctx.Version >= MakeVersion(4, 12, 0))
		{
			callee.isreadonly = true;
		}
		if (IsContainerPointer(type))
		{
			Self = new FxOutVarDereference(Self, Self->ScriptPosition);
			if (!ResolveOperand(Self, ctx))
			{
				return Fail();
			}
		}
	}
	if (Self->ExprType == EFX_Self && Self->ValueType == BuiltinError && !ResolveSuper(ctx, callee))
	{
		return Fail();
	}

	FxExpression* valueMethod = ResolveValueMethod(ctx);
	if (valueMethod != this)
	{
		return valueMethod;
	}
	FxExpression* classQuery = ResolveClassQuery(ctx);
	if (classQuery != this)
	{
		return classQuery;
	}

	type = Self->ValueType;
	if (type->isFunctionPointer())
	{
		auto* pointerType = static_cast<PFunctionPointer*>(type);
		if (MethodName != NAME_Call || pointerType->PointeeType == BuiltinVoid || pointerType->SignatureFunction == nullptr)
		{
			ScriptPosition.Message(SevError, "Unknown function %s", MethodName.GetChars());
			return Fail();
		}
		callee.afd = pointerType->SignatureFunction;
		callee.fnptr = true;
	}
	else if (type->isPointer() && !type->isClassPointer())
	{
		PType* pointee = static_cast<PPointer*>(type)->PointeeType;
		if (!IsClassType(pointee) && !IsStructType(pointee))
		{
			ScriptPosition.Message(SevError, "Left hand side of %s must point to a class object", MethodName.GetChars());
			return Fail();
		}
		if (MethodName == NAME_GetClass && type->isObjectPointer())
		{
			if (ArgList.Size() > 0)
			{
				ScriptPosition.Message(SevError, "Too many parameters in call to %s", MethodName.GetChars());
				return Fail();
			}
			FxExpression* self = Self;
			Self = nullptr;
			return ReplaceWith(new FxGetClass(self), ctx);
		}
		callee.cls = static_cast<PContainerType*>(pointee);
	}
	else if (IsStructType(type))
	{
		bool writable = false;
		if (!Self->RequestAddress(ctx, &writable) || !writable)
		{
			callee.isreadonly = true;
		}
		Self->ValueType = NewPointer(type);
		callee.cls = static_cast<PContainerType*>(type);
	}
	else
	{
		ScriptPosition.Message(SevError, "Invalid expression on left hand side of %s", MethodName.GetChars());
		return Fail();
	}
	return this;
}

bool FxMemberFunctionCall::ResolveSuper(FCompileContext& ctx, MemberCallee& callee)
{
	// super: the parent's version of the method, on self.
	PContainerType* selfClass = ctx.Function != nullptr ? ctx.Function->Variants[0].SelfClass : nullptr;
	if (ctx.Function == nullptr)
	{
		ScriptPosition.Message(SevError, "Unable to call %s from constant declaration", MethodName.GetChars());
		return false;
	}
	if (!IsClassType(selfClass) || ClassOf(selfClass)->ParentClass == nullptr)
	{
		ScriptPosition.Message(SevError, "Super requires a class type");
		return false;
	}
	delete Self;
	Self = new FxSelf(ScriptPosition);
	if (!ResolveOperand(Self, ctx))
	{
		return false;
	}
	Self->ValueType = NewPointer(ClassOf(selfClass)->ParentClass);
	callee.novirtual = true;
	return true;
}

FxExpression* FxMemberFunctionCall::ResolveClassQuery(FCompileContext& ctx)
{
	PType* type = Self->ValueType;
	if (ArgList.Size() > 0 || (!type->isObjectPointer() && !type->isClassPointer()))
	{
		return this;
	}
	FxExpression* query = nullptr;
	if (MethodName == NAME_GetParentClass)
	{
		query = new FxGetParentClass(Self);
	}
	else if (MethodName == NAME_GetClassName)
	{
		query = new FxGetClassName(Self);
	}
	else if (MethodName == NAME_IsAbstract && type->isClassPointer())
	{
		query = new FxIsAbstract(Self);
	}
	else
	{
		return this;
	}
	Self = nullptr;
	return ReplaceWith(query, ctx);
}

bool FxMemberFunctionCall::FindMemberFunction(FCompileContext& ctx, MemberCallee& callee)
{
	PContainerType* cls = callee.cls;
	if (ContainerMethod != nullptr)
	{
		callee.afd = ContainerMethod;
	}
	else if (!callee.fnptr)
	{
		bool error = false;
		callee.afd = FindClassMemberFunction(cls, ctx.Class, MethodName, ScriptPosition, &error, ctx.Version,
			!ctx.FromDecorate);
		if (callee.afd == nullptr)
		{
			ScriptPosition.Message(SevError, "Unknown function %s", MethodName.GetChars());
			return false;
		}
	}
	PFunction* afd = callee.afd;
	const uint32_t flags = afd->Variants[0].Flags;
	const bool method = (flags & VARF_Method) != 0;
	if (callee.isreadonly && !(flags & VARF_ReadOnly))
	{
		ScriptPosition.Message(SevError, "Readonly struct on left hand side of %s not allowed", MethodName.GetChars());
		return false;
	}
	if (!callee.fnptr)
	{
		int memberSide = -1;
		if (Self != nullptr && (Self->ExprType == EFX_StructMember || Self->ExprType == EFX_ClassMember))
		{
			memberSide = static_cast<FxMemberBase*>(Self)->BarrierSide;
		}
		if (!CheckCallScope(ctx, afd, cls, MethodName, ScriptPosition, memberSide))
		{
			return false;
		}
	}
	if (callee.staticonly && method)
	{
		if (IsClassType(ctx.Class) && IsClassType(cls) && DerivesFrom(ctx.Class, cls))
		{
			ScriptPosition.Message(SevError, "Qualified member call to parent class %s::%s is not yet implemented",
				cls->DescriptiveName(), MethodName.GetChars());
		}
		else
		{
			ScriptPosition.Message(SevError, "Cannot call non-static function %s::%s from here", cls->DescriptiveName(),
				MethodName.GetChars());
		}
		return false;
	}
	if (!method)
	{
		return true;
	}
	if (ctx.Function == nullptr)
	{
		ScriptPosition.Message(SevError, "Unable to call %s from constant declaration", MethodName.GetChars());
		return false;
	}
	if (Self->ExprType != EFX_Self)
	{
		// Without the actor use, the function would lose the context it
		// relies on when called for another object.
		if (!(afd->Variants[0].UseFlags & UseActor))
		{
			ScriptPosition.Message(SevError, "Function %s cannot be used with a non-self object", MethodName.GetChars());
			return false;
		}
		return true;
	}
	return CheckCallCompatibility(ctx.Function, afd, ScriptPosition);
}

//==========================================================================
// Calls of script and native functions
//==========================================================================

FxVMFunctionCall::FxVMFunctionCall(FxExpression* self, PFunction* func, TDeletingArray<FxExpression*>& args,
	const FScriptPosition& pos, bool novirtual)
	: FxExpression(EFX_VMFunctionCall, pos), Self(self), Function(func), ArgList(std::move(args)), NoVirtual(novirtual)
{
	args.Clear();
	FnPtrCall = self != nullptr && self->ValueType != nullptr && self->ValueType->isFunctionPointer();
}

FxVMFunctionCall::~FxVMFunctionCall()
{
	delete Self;
}

PPrototype* FxVMFunctionCall::ReturnProto()
{
	if (hasStringArgs)
	{
		return FxExpression::ReturnProto();
	}
	return Function->Variants[0].Prototype;
}

bool FxVMFunctionCall::CheckAccessibility(const VersionInfo& ver)
{
	const uint32_t flags = Function->Variants[0].Flags;
	if (ver < Function->Version && !(flags & VARF_Deprecated))
	{
		FString versionText;
		if (Function->Version > MakeVersion(2, 2))
		{
			versionText.Format("Fennic version %d.%d.%d", int(Function->Version.major), int(Function->Version.minor),
				int(Function->Version.revision));
		}
		else
		{
			versionText = "ZOVAVIVO";
		}
		ScriptPosition.Message(SevError, "%s not accessible to %s", Function->Name.GetChars(), versionText.GetChars());
		return false;
	}
	if ((flags & VARF_Deprecated) && ver >= Function->Version)
	{
		PContainerType* owner = Function->OwningClass;
		const bool engineArchive = owner != nullptr && fileSystem.GetFileContainer(owner->DefFileNo) == 0;
		const FString& reason = Function->Variants[0].DeprecationMessage;
		ScriptPosition.Message(engineArchive ? SevDebugMessage : SevWarning,
			"Accessing deprecated function %s - deprecated since %d.%d.%d%s%s", Function->Name.GetChars(),
			int(Function->Version.major), int(Function->Version.minor), int(Function->Version.revision),
			reason.IsNotEmpty() ? ", " : "", reason.GetChars());
	}
	return true;
}

PType* FxVMFunctionCall::ParameterType(unsigned index) const
{
	const TArray<PType*>& argtypes = Function->Variants[0].Prototype->ArgTypes;
	const unsigned implicit = unsigned(Function->GetImplicitArgs());
	return implicit + index < argtypes.Size() ? argtypes[implicit + index] : nullptr;
}

bool FxVMFunctionCall::MatchArguments(FCompileContext& ctx)
{
	const PFunction::Variant& variant = Function->Variants[0];
	const TArray<PType*>& argtypes = variant.Prototype->ArgTypes;
	const unsigned implicit = unsigned(Function->GetImplicitArgs());
	const bool vararg = argtypes.Size() > 0 && argtypes.Last() == nullptr;
	const unsigned declared = argtypes.Size() > implicit ? argtypes.Size() - implicit - (vararg ? 1 : 0) : 0;
	const char* name = Function->Name.GetChars();

	if (ArgList.Size() == 0)
	{
		if (declared > 0 && !(variant.ArgumentFlags[implicit] & VARF_Optional))
		{
			ScriptPosition.Message(SevError, "Insufficient arguments in call to %s", name);
			return false;
		}
		return true;
	}
	if (argtypes.Size() == 0 || (!vararg && ArgList.Size() > declared))
	{
		ScriptPosition.Message(SevError, "Too many arguments in call to %s", name);
		return false;
	}
	if (!PlaceArguments(ctx, declared, vararg))
	{
		return false;
	}

	unsigned defaultIndex = 0;
	for (unsigned i = 0; i < implicit && i < argtypes.Size(); i++)
	{
		defaultIndex += argtypes[i] != nullptr ? argtypes[i]->RegCount : 1;
	}
	for (unsigned i = 0; i < ArgList.Size(); i++)
	{
		const bool varpart = i >= declared;
		PType* type = varpart ? nullptr : argtypes[implicit + i];
		const uint32_t argflags = varpart ? 0 : variant.ArgumentFlags[implicit + i];
		const bool byReference = (argflags & (VARF_Out | VARF_Ref)) != 0;
		const unsigned registers = varpart ? 0 : (byReference ? 1 : type->RegCount);
		if (ArgList[i] == nullptr && !DefaultArgument(i, type, argflags, registers, defaultIndex))
		{
			return false;
		}
		defaultIndex += registers;

		FxExpression*& argument = ArgList[i];
		bool resolved = false;
		if (varpart)
		{
			resolved = ResolveVarArgument(ctx, argument);
		}
		else if (byReference)
		{
			resolved = ResolveReferenceArgument(ctx, argument, type, argflags);
		}
		else
		{
			argument = new FxTypeCast(argument, type, false);
			resolved = ResolveOperand(argument, ctx);
		}
		if (!resolved)
		{
			return false;
		}
		if (argument->ValueType == BuiltinString)
		{
			hasStringArgs = true;
		}
	}
	return true;
}

bool FxVMFunctionCall::PlaceArguments(FCompileContext& ctx, unsigned declared, bool vararg)
{
	const PFunction::Variant& variant = Function->Variants[0];
	const unsigned implicit = unsigned(Function->GetImplicitArgs());
	TDeletingArray<FxExpression*> slots;
	slots.Resize(declared);
	for (unsigned i = 0; i < declared; i++)
	{
		slots[i] = nullptr;
	}
	unsigned position = 0;
	for (unsigned a = 0; a < ArgList.Size(); a++)
	{
		FxExpression* argument = TakeArgument(ArgList, a);
		if (argument->ExprType == EFX_NamedNode)
		{
			auto* named = static_cast<FxNamedNode*>(argument);
			if (FnPtrCall)
			{
				ScriptPosition.Message(SevError, "Named arguments not supported in function pointer calls");
				delete argument;
				return false;
			}
			if (position >= declared)
			{
				ScriptPosition.Message(SevError, "Cannot use a named argument in the varargs part of the parameter list.");
				delete argument;
				return false;
			}
			unsigned target = declared;
			if (variant.ArgumentNames.Size() > implicit + position &&
				variant.ArgumentNames[implicit + position] == named->name)
			{
				target = position;
			}
			for (unsigned p = 0; p < declared && target == declared; p++)
			{
				if (variant.ArgumentNames.Size() > implicit + p && variant.ArgumentNames[implicit + p] == named->name)
				{
					target = p;
				}
			}
			if (target == declared)
			{
				ScriptPosition.Message(SevError, "Named argument %s not found.", named->name.GetChars());
				delete argument;
				return false;
			}
			if (ctx.Version < MakeVersion(4, 13, 0))
			{
				if (!(variant.ArgumentFlags[implicit + target] & VARF_Optional))
				{
					ScriptPosition.Message(SevError,
						"Cannot use a named argument here - not all required arguments have been passed.");
				}
				else if (target < position)
				{
					ScriptPosition.Message(SevError, "Named argument %s comes before current position in argument list.",
						named->name.GetChars());
				}
			}
			position = target;
			argument = named->value;
			named->value = nullptr;
			delete named;
		}
		if (position < declared)
		{
			delete slots[position];
			slots[position] = argument;
		}
		else if (vararg)
		{
			slots.Push(argument);
		}
		else
		{
			ScriptPosition.Message(SevError, "Too many arguments in call to %s", Function->Name.GetChars());
			delete argument;
			return false;
		}
		position++;
	}
	ArgList = std::move(slots);
	return true;
}

bool FxVMFunctionCall::DefaultArgument(unsigned index, PType* type, uint32_t argflags, unsigned registers,
	unsigned defaultIndex)
{
	const PFunction::Variant& variant = Function->Variants[0];
	const unsigned implicit = unsigned(Function->GetImplicitArgs());
	const char* name = Function->Name.GetChars();
	if (!(argflags & VARF_Optional))
	{
		const FName paramName =
			variant.ArgumentNames.Size() > implicit + index ? variant.ArgumentNames[implicit + index] : FName(NAME_None);
		ScriptPosition.Message(SevError, "Required argument %s has not been passed in call to %s", paramName.GetChars(),
			name);
		return false;
	}
	VMFunction* implementation = variant.Implementation;
	if (implementation == nullptr || defaultIndex + registers > implementation->DefaultValues.Size())
	{
		ScriptPosition.Message(SevError, "Internal error: no default value for argument %u of %s", index + 1, name);
		return false;
	}
	if (registers == 1)
	{
		ArgList[index] = DefaultConstant(type, (argflags & VARF_Ref) != 0, implementation->DefaultValues[defaultIndex].Value,
			ScriptPosition);
		return true;
	}
	FxExpression* components[4] = {};
	for (unsigned c = 0; c < registers && c < 4; c++)
	{
		components[c] = new FxConstant(implementation->DefaultValues[defaultIndex + c].Value.f, ScriptPosition);
	}
	ArgList[index] = new FxVectorValue(components[0], components[1], components[2], components[3], ScriptPosition);
	return true;
}

bool FxVMFunctionCall::ResolveVarArgument(FCompileContext& ctx, FxExpression*& argument)
{
	if (!ResolveOperand(argument, ctx))
	{
		return false;
	}
	if (argument->ValueType == BuiltinName || argument->ValueType == BuiltinSound)
	{
		argument = new FxStringCast(argument);
		return ResolveOperand(argument, ctx);
	}
	return true;
}

bool FxVMFunctionCall::ResolveReferenceArgument(FCompileContext& ctx, FxExpression*& argument, PType* type,
	uint32_t argflags)
{
	if (!ResolveOperand(argument, ctx))
	{
		return false;
	}
	if (IsContainerPointer(argument->ValueType))
	{
		argument = new FxOutVarDereference(argument, argument->ScriptPosition);
		if (!ResolveOperand(argument, ctx))
		{
			return false;
		}
	}
	// An out scalar has the declared type itself, so equal types do not mean
	// that a reference is passed on: its address is what goes out, or the
	// callee writes through the value.
	const bool outScalar = (argflags & VARF_Out) && !type->isContainer();
	if (argument->ValueType == BuiltinNullPointer || (argument->ValueType == type && !outScalar))
	{
		return true;
	}
	bool writable = false;
	if (!argument->RequestAddress(ctx, &writable) || ((argflags & VARF_Out) && !writable))
	{
		ScriptPosition.Message(SevError, "Argument must be a modifiable value");
		return false;
	}
	if (argflags & VARF_Ref)
	{
		argument->ValueType = NewPointer(argument->ValueType);
	}
	if (argument->ValueType != type)
	{
		ScriptPosition.Message(SevError, "Type mismatch in reference argument %s", Function->Name.GetChars());
		return false;
	}
	return true;
}

FxExpression* FxVMFunctionCall::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (Self != nullptr && !ResolveOperand(Self, ctx))
	{
		return Fail();
	}
	if (!CheckAccessibility(ctx.Version))
	{
		return Fail();
	}
	const uint32_t flags = Function->Variants[0].Flags;
	if ((flags & VARF_Method) && Self == nullptr)
	{
		ScriptPosition.Message(SevError, "Call to non-static function without a self pointer");
		return Fail();
	}
	if (GameHooks.CallArgumentHook != nullptr && !GameHooks.CallArgumentHook(this, ctx))
	{
		return Fail();
	}
	if (NoVirtual && (flags & VARF_Abstract))
	{
		ScriptPosition.Message(SevError, "Cannot call abstract function %s", PrintableName(Function));
		return Fail();
	}
	CallingFunction = ctx.Function;
	if (Function->Variants[0].Prototype == nullptr)
	{
		ScriptPosition.Message(SevError, "Call to %s before its signature is known", Function->Name.GetChars());
		return Fail();
	}
	if (!MatchArguments(ctx))
	{
		return Fail();
	}
	const TArray<PType*>& results = Function->Variants[0].Prototype->ResultTypes;
	ValueType = results.Size() > 0 ? results[0] : BuiltinVoid;
	return this;
}

VMFunction* FxVMFunctionCall::GetDirectFunction(PFunction* callingfunc, const VersionInfo& ver)
{
	const PFunction::Variant& variant = Function->Variants[0];
	if (ArgList.Size() > 0 || (variant.Flags & VARF_Virtual) || FnPtrCall || variant.Prototype == nullptr)
	{
		return nullptr;
	}
	if (!CheckAccessibility(ver) || !CheckCallCompatibility(callingfunc, Function, ScriptPosition))
	{
		return nullptr;
	}
	const unsigned implicit = unsigned(Function->GetImplicitArgs());
	const TArray<PType*>& argtypes = variant.Prototype->ArgTypes;
	if (argtypes.Size() > implicit && argtypes[implicit] != nullptr &&
		!(variant.ArgumentFlags[implicit] & VARF_Optional))
	{
		return nullptr;
	}
	return variant.Implementation;
}

bool FxVMFunctionCall::CheckEmitCast(VMFunctionBuilder* build, bool returnit, ExpEmit& reg)
{
	const FName name = Function->Name;
	const bool intcast = name == FName("__zovavivo_internal_int__");
	const bool boolcast = name == FName("__zovavivo_internal_bool__");
	if (!intcast && !boolcast && name != FName("__zovavivo_internal_float__"))
	{
		return false;
	}
	if (ArgList.Size() == 0)
	{
		return false;
	}
	FxExpression* argument = ArgList[0];
	if (!returnit)
	{
		reg = argument->Emit(build);
		return true;
	}
	if ((intcast || boolcast) && argument->isConstant())
	{
		build->EmitRetInt(0, true, static_cast<FxConstant*>(argument)->GetValue().GetInt());
	}
	else
	{
		ExpEmit where = argument->Emit(build);
		build->Emit(OP_RET, RET_FINAL, EncodeRegType(where), where.RegNum);
		where.Free(build);
	}
	reg = ExpEmit();
	reg.Final = true;
	return true;
}

ExpEmit FxVMFunctionCall::Emit(VMFunctionBuilder* build)
{
	const PFunction::Variant& variant = Function->Variants[0];
	VMFunction* vmfunc = variant.Implementation;
	if (!FnPtrCall && vmfunc == nullptr)
	{
		ScriptPosition.Message(SevError, "Internal error: %s has no implementation", Function->Name.GetChars());
		return ExpEmit();
	}
	const bool staticcall = FnPtrCall || NoVirtual || (vmfunc->VarFlags & VARF_Final) || vmfunc->VirtualSlot == 0xFFFFFFFFu;
	FunctionCallEmitter emitters = FnPtrCall ? FunctionCallEmitter(static_cast<PFunctionPointer*>(Self->ValueType))
											 : FunctionCallEmitter(vmfunc);
	ExpEmit selfemit;
	ExpEmit pointer;
	if (FnPtrCall)
	{
		pointer = Self->Emit(build);
		LoadIfConstant(build, pointer);
		build->Emit(OP_NULLCHECK, pointer.RegNum, 0, 0);
		emitters.SetVirtualReg(pointer.RegNum);
	}
	else if (variant.Flags & VARF_Method)
	{
		selfemit = Self->Emit(build);
		LoadIfConstant(build, selfemit);
		if ((variant.Flags & VARF_VirtualScope) && Self->ValueType->isObjectPointer())
		{
			PClass* selfClass = static_cast<PObjectPointer*>(Self->ValueType)->PointedClass();
			const EScopeFlags scope = selfClass != nullptr && selfClass->ScriptType != nullptr
				? selfClass->ScriptType->ObjectScope
				: Scope_All;
			if (FScopeBarrier::SideFromObjectFlags(scope) == FScopeBarrier::Side_Data)
			{
				// The object's side is only known when the call runs.
				build->Emit(OP_SCOPE, selfemit.RegNum, FunctionSide(CallingFunction) + 1,
					int(build->GetConstantAddress(vmfunc)));
			}
		}
		ExpEmit passed = selfemit;
		const bool reference = (selfemit.Fixed && selfemit.Target) || selfemit.RegType == REGT_STRING;
		if (!staticcall)
		{
			// The register stays readable for the table lookup after the
			// parameters went out.
			passed.Fixed = true;
		}
		emitters.AddParameter(passed, reference);
		if (variant.Flags & VARF_Action)
		{
			if (build->NumImplicits == 3 && selfemit.RegNum == 0 && selfemit.Fixed)
			{
				emitters.AddParameterPointer(1, false);
				emitters.AddParameterPointer(2, false);
			}
			else
			{
				ExpEmit again = selfemit;
				again.Fixed = true;
				emitters.AddParameter(again, false);
				emitters.AddParameterPointerConst(nullptr);
			}
		}
	}

	for (FxExpression* argument : ArgList)
	{
		emitters.AddParameter(build, argument);
	}
	if (!FnPtrCall)
	{
		const unsigned implicit = unsigned(Function->GetImplicitArgs());
		const TArray<PType*>& argtypes = variant.Prototype->ArgTypes;
		unsigned defaultIndex = 0;
		unsigned parameter = 0;
		for (unsigned i = 0; i < argtypes.Size() && argtypes[i] != nullptr; i++)
		{
			const bool byReference = (variant.ArgumentFlags[i] & (VARF_Out | VARF_Ref)) != 0;
			const unsigned registers = byReference ? 1 : argtypes[i]->RegCount;
			if (i >= implicit)
			{
				if (parameter >= ArgList.Size())
				{
					const int kind = byReference ? int(REGT_POINTER) : int(argtypes[i]->RegType);
					for (unsigned c = 0; c < registers; c++)
					{
						const unsigned index = defaultIndex + c;
						const VMValue value = index < vmfunc->DefaultValues.Size() ? vmfunc->DefaultValues[index].Value : VMValue();
						switch (kind)
						{
						case REGT_FLOAT:
							emitters.AddParameterFloatConst(value.f);
							break;
						case REGT_STRING:
							emitters.AddParameterStringConst(value.a != nullptr ? *static_cast<const FString*>(value.a) : FString());
							break;
						case REGT_POINTER:
							emitters.AddParameterPointerConst(value.a);
							break;
						default:
							emitters.AddParameterIntConst(value.i);
							break;
						}
					}
				}
				parameter++;
			}
			defaultIndex += registers;
		}
	}
	ArgList.DeleteAndClear();

	if (!staticcall)
	{
		emitters.SetVirtualReg(selfemit.RegNum);
	}

	ExpEmit result;
	const TArray<PType*>& results = variant.Prototype->ResultTypes;
	if (results.Size() > 0)
	{
		const int wanted = AssignCount > 1 ? AssignCount : 1;
		for (int i = 0; i < wanted && i < int(results.Size()); i++)
		{
			emitters.AddReturn(results[i]->RegType, results[i]->RegCount);
		}
		if (wanted > 1)
		{
			emitters.EmitCall(build, &ReturnRegs);
			result = ReturnRegs.Size() > 0 ? ReturnRegs[0] : ExpEmit();
		}
		else
		{
			result = emitters.EmitCall(build);
		}
	}
	else
	{
		emitters.EmitCall(build);
	}
	if (!staticcall)
	{
		selfemit.Free(build);
	}
	if (FnPtrCall)
	{
		pointer.Free(build);
	}
	return result;
}
