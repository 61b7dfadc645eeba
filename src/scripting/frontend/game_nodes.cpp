#include "scripting/frontend/game_nodes.h"

#include "objects/class_registry.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/random_builtins.h"
#include "utility/random.h"
#include "scripting/compiler/variables.h"
#include "level/line_specials.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/types.h"
#include "world/states.h"
#include "world/label_lists.h"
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
	if (operand->isConstant() && (operand->ValueType == BuiltinString || operand->ValueType == BuiltinName))
	{
		const FString text = static_cast<FxConstant*>(operand)->GetValue().GetString();
		if (text.IsEmpty() && !ctx.FromDecorate)
		{
			pos.Message(SevError, "State jump to empty label.");
			delete cast;
			return nullptr;
		}
		delete cast;
		return (new FxMultiNameState(text.GetChars(), operand->ScriptPosition))->Resolve(ctx);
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

bool isActor(PContainerType* type)
{
	if (type == nullptr || type->TypeTableKind != NAME_Object)
	{
		return false;
	}
	PClass* cls = static_cast<PClassType*>(type)->ClassDescriptor;
	return cls != nullptr && cls->IsDescendantOf(FName("Actor"));
}

namespace
{
FxExpression* DefaultIdentifier(FxIdentifier* identifier, FCompileContext& ctx)
{
	if (identifier->Identifier != FName("Default"))
	{
		return identifier;
	}
	const FScriptPosition pos = identifier->ScriptPosition;
	if (ctx.Function == nullptr)
	{
		pos.Message(SevError, "Unable to access class defaults from constant declaration");
		delete identifier;
		return nullptr;
	}
	if (ctx.Function->Variants.Size() == 0 || ctx.Function->Variants[0].SelfClass == nullptr)
	{
		pos.Message(SevError, "Unable to access class defaults from static function");
		delete identifier;
		return nullptr;
	}
	if (!isActor(ctx.Function->Variants[0].SelfClass))
	{
		pos.Message(SevError, "'Default' requires an actor type.");
		delete identifier;
		return nullptr;
	}
	delete identifier;
	return (new FxClassDefaults(new FxSelf(pos), pos))->Resolve(ctx);
}

FxExpression* CallActionSpecial(FxFunctionCall* call, FCompileContext& ctx)
{
	FName name = call->MethodName;
	if (name == FName("GetDefaultByType"))
	{
		if (!CheckArgSize(name, call->ArgList, 1, 1, call->ScriptPosition))
		{
			delete call;
			return nullptr;
		}
		FxExpression* argument = call->ArgList[0];
		call->ArgList[0] = nullptr;
		delete call;
		return (new FxGetDefaultByType(argument))->Resolve(ctx);
	}
	int special;
	int minArgs;
	int maxArgs;
	if (name == FName("ACS_NamedExecuteWithResult") || name == FName("CallACS"))
	{
		special = -84;
		minArgs = 1;
		maxArgs = 5;
	}
	else
	{
		if (name == FName("TeleportSpecial"))
		{
			name = FName("Teleport");
			call->MethodName = name;
		}
		special = P_FindLineSpecial(name.GetChars(), &minArgs, &maxArgs);
		if (special == 0 || minArgs < 0)
		{
			return call;
		}
	}
	const FScriptPosition pos = call->ScriptPosition;
	if (ctx.Function == nullptr || ctx.Class == nullptr)
	{
		pos.Message(SevError, "Unable to call action special %s from constant declaration", name.GetChars());
		delete call;
		return nullptr;
	}
	const int count = int(call->ArgList.Size());
	if (count < minArgs)
	{
		pos.Message(SevError, "Not enough parameters for '%s' (expected %d, got %d)", name.GetChars(), minArgs, count);
		delete call;
		return nullptr;
	}
	if (count > maxArgs)
	{
		pos.Message(SevError, "too many parameters for '%s' (expected %d, got %d)", name.GetChars(), maxArgs, count);
		delete call;
		return nullptr;
	}
	const bool method = ctx.Function->Variants.Size() > 0 && (ctx.Function->Variants[0].Flags & VARF_Method) != 0;
	FxExpression* self = method && isActor(ctx.Class) ? static_cast<FxExpression*>(new FxSelf(pos))
														   : new FxConstant(BuiltinNullPointer, nullptr, pos);
	FxExpression* result = new FxActionSpecialCall(self, special, call->ArgList, pos);
	delete call;
	return result->Resolve(ctx);
}
}

_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
constexpr int DefaultsOffset = int(offsetof(PClass, DefaultsBlock));
_Pragma("GCC diagnostic pop")

FxClassDefaults::FxClassDefaults(FxExpression* object, const FScriptPosition& pos)
	: FxExpression(EFX_ClassDefaults, pos), obj(object)
{
}

FxClassDefaults::~FxClassDefaults()
{
	delete obj;
}

FxExpression* FxClassDefaults::Resolve(FCompileContext& ctx)
{
	if (!ResolveOperand(obj, ctx))
	{
		return Fail();
	}
	ValueType = NewPointer(static_cast<PPointer*>(obj->ValueType)->PointeeType, true);
	return this;
}

ExpEmit FxClassDefaults::Emit(VMFunctionBuilder* build)
{
	ExpEmit object = obj->Emit(build);
	object.Free(build);
	ExpEmit meta(build, REGT_POINTER);
	build->Emit(OP_CLSS, meta.RegNum, object.RegNum);
	build->Emit(OP_LP, meta.RegNum, meta.RegNum, int(build->GetConstantInt(DefaultsOffset)));
	return meta;
}

FxActionSpecialCall::FxActionSpecialCall(FxExpression* self, int special, TDeletingArray<FxExpression*>& args,
	const FScriptPosition& pos)
	: FxExpression(EFX_ActionSpecialCall, pos), Special(special), Self(self), ArgList(std::move(args))
{
	while (ArgList.Size() < 5)
	{
		ArgList.Push(new FxConstant(0, ScriptPosition));
	}
}

FxActionSpecialCall::~FxActionSpecialCall()
{
	delete Self;
}

FxExpression* FxActionSpecialCall::Resolve(FCompileContext& ctx)
{
	bool failed = !ResolveOperand(Self, ctx);
	for (unsigned i = 0; i < ArgList.Size(); i++)
	{
		if (!ResolveOperand(ArgList[i], ctx))
		{
			failed = true;
			continue;
		}
		FxExpression*& arg = ArgList[i];
		if (Special < 0 && i == 0)
		{
			if (arg->ValueType == BuiltinString)
			{
				arg = new FxNameCast(arg);
				if (!ResolveOperand(arg, ctx))
				{
					failed = true;
					continue;
				}
			}
			// The emitted call passes the name's index as a constant, so a
			// name known only at run time (a string variable's, too) has no
			// form to take.
			if (arg->ValueType != BuiltinName || !arg->isConstant())
			{
				ScriptPosition.Message(SevError, "Name expected for parameter %d", 0);
				failed = true;
			}
			continue;
		}
		if (arg->IsNumeric() && arg->ValueType->RegType == REGT_FLOAT)
		{
			arg = new FxIntCast(arg, ctx.FromDecorate);
			failed |= !ResolveOperand(arg, ctx);
			continue;
		}
		if (!arg->IsNumeric() || !arg->ValueType->isIntCompatible())
		{
			ScriptPosition.Message(SevError, "Integer expected for parameter %d", int(i));
			failed = true;
		}
	}
	if (failed)
	{
		return Fail();
	}
	ValueType = BuiltinInt32;
	return this;
}

ExpEmit FxActionSpecialCall::Emit(VMFunctionBuilder* build)
{
	PFunction* function = FindBuiltinFunction(FName("BuiltinCallLineSpecial"));
	if (function == nullptr || function->Variants[0].Implementation == nullptr)
	{
		ScriptPosition.Message(SevError, "Internal error: BuiltinCallLineSpecial not found");
		return ExpEmit();
	}
	FunctionCallEmitter emitters(function->Variants[0].Implementation);
	emitters.AddParameterIntConst(abs(Special));
	emitters.AddParameter(build, Self);
	for (unsigned i = 0; i < ArgList.Size(); i++)
	{
		FxExpression* arg = ArgList[i];
		if (Special < 0 && i == 0)
		{
			emitters.AddParameterIntConst(-static_cast<FxConstant*>(arg)->GetValue().Int);
		}
		else if (arg->isConstant())
		{
			emitters.AddParameterIntConst(static_cast<FxConstant*>(arg)->GetValue().GetInt());
		}
		else
		{
			emitters.AddParameter(build, arg);
		}
	}
	emitters.AddReturn(REGT_INT);
	return emitters.EmitCall(build);
}

FxMultiNameState::FxMultiNameState(const char* text, const FScriptPosition& pos, PClassActor* scope)
	: FxExpression(EFX_MultiNameState, pos), scope(scope)
{
	FName scopeName = NAME_None;
	FString label = text;
	const long separator = label.IndexOf("::");
	if (separator >= 0)
	{
		scopeName = FName(FString(label.GetChars(), size_t(separator)).GetChars());
		label = FString(label.GetChars() + separator + 2);
	}
	names = MakeStateNameList(label.GetChars());
	names.Insert(0, scopeName);
}

FxExpression* FxMultiNameState::Resolve(FCompileContext& ctx)
{
	if (ctx.Class == nullptr)
	{
		delete this;
		return nullptr;
	}
	PClassActor* cls = CompiledActorClass(ctx);
	PClassActor* within = nullptr;
	const bool scoped = names[0] != NAME_None;
	if (scoped)
	{
		if (cls == nullptr)
		{
			ScriptPosition.Message(SevError, "'%s' is not an ancestor of '%s'", names[0].GetChars(),
				ctx.Class->DescriptiveName());
			delete this;
			return nullptr;
		}
		if (names[0] == FName("Super"))
		{
			PClass* parent = cls->ParentClass;
			within = parent != nullptr && parent->IsDescendantOf(FName("Actor")) ? static_cast<PClassActor*>(parent)
																				 : nullptr;
		}
		else
		{
			PClass* named = PClass::FindClass(names[0]);
			if (named == nullptr || !named->IsDescendantOf(FName("Actor")))
			{
				ScriptPosition.Message(SevError, "Unknown class '%s' in state label", names[0].GetChars());
				delete this;
				return nullptr;
			}
			within = static_cast<PClassActor*>(named);
			if (!cls->IsDescendantOf(within))
			{
				ScriptPosition.Message(SevError, "'%s' is not an ancestor of '%s'", names[0].GetChars(),
					cls->TypeName());
				delete this;
				return nullptr;
			}
		}
	}

	int value = 0;
	if (scoped)
	{
		if (within != nullptr && names.Size() > 1)
		{
			FState* destination = FindState(within, int(names.Size()) - 1, &names[1], false);
			if (destination == nullptr)
			{
				ScriptPosition.Message(SevOptionalError, "Unknown state jump destination");
				// Left in the tree, a node that never resolved has no type for
				// its user to check; as a warning the jump goes nowhere.
				if (FScriptPosition::OptionalErrorsAreErrors)
				{
					delete this;
					return nullptr;
				}
			}
			else
			{
				value = StateLabels.AddPointer(destination);
			}
		}
	}
	else
	{
		names.Delete(0);
		value = StateLabels.AddNames(names);
	}
	FxExpression* result = StateLabelConstant(value, ScriptPosition);
	delete this;
	return result;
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

FxGetDefaultByType::FxGetDefaultByType(FxExpression* self)
	: FxExpression(EFX_GetDefaultByType, self->ScriptPosition), Self(self)
{
}

FxGetDefaultByType::~FxGetDefaultByType()
{
	delete Self;
}

FxExpression* FxGetDefaultByType::Resolve(FCompileContext& ctx)
{
	if (!ResolveOperand(Self, ctx))
	{
		return Fail();
	}
	PType* type = Self->ValueType;
	if (type->isClassPointer())
	{
		PClass* restriction = static_cast<PClassPointer*>(type)->RestrictedTo;
		if (restriction == nullptr || !restriction->IsDescendantOf(FName("Actor")) || restriction->ScriptType == nullptr)
		{
			ScriptPosition.Message(SevError, "GetDefaultByType() requires an actor class type");
			return Fail();
		}
		ValueType = NewPointer(restriction->ScriptType, true);
		return this;
	}
	if (type != BuiltinString && type != BuiltinName)
	{
		ScriptPosition.Message(SevError, "GetDefaultByType() requires an actor class type");
		return Fail();
	}
	// A name known only at run time cannot be checked here; it is named by
	// its kind in the message.
	if (!Self->isConstant())
	{
		ScriptPosition.Message(SevError, "GetDefaultByType() requires an actor class type, but got %s",
			type == BuiltinString ? "a string expression" : "a name expression");
		return Fail();
	}
	const FString text = static_cast<FxConstant*>(Self)->GetValue().GetString();
	PClass* cls = PClass::FindClass(text.GetChars());
	if (cls == nullptr || !cls->IsDescendantOf(FName("Actor")) || cls->ScriptType == nullptr)
	{
		ScriptPosition.Message(SevError, "GetDefaultByType() requires an actor class type, but got %s", text.GetChars());
		return Fail();
	}
	delete Self;
	Self = new FxConstant(NewClassPointer(cls), cls, ScriptPosition);
	Self->isresolved = true;
	ValueType = NewPointer(cls->ScriptType, true);
	return this;
}

ExpEmit FxGetDefaultByType::Emit(VMFunctionBuilder* build)
{
	ExpEmit op = Self->Emit(build);
	op.Free(build);
	ExpEmit to(build, REGT_POINTER);
	if (op.Konst)
	{
		build->Emit(OP_LKP, to.RegNum, op.RegNum);
		op = to;
	}
	build->Emit(OP_LP, to.RegNum, op.RegNum, int(build->GetConstantInt(DefaultsOffset)));
	return to;
}

namespace
{
// Walking a state array: a state pointer plus an integer steps whole states.
bool AddToStatePointer(FxAddSub* node, FCompileContext& ctx)
{
	if (node->left->ValueType != BuiltinStatePointer || !node->right->IsNumeric() ||
		!node->right->ValueType->isIntCompatible() || node->Operator != '+' || node->left->isConstant())
	{
		return false;
	}
	node->ValueType = BuiltinStatePointer;
	node->right = (new FxMulDiv('*', node->right, new FxConstant(int(sizeof(FState)), node->ScriptPosition)))->Resolve(ctx);
	return true;
}

FxExpression* LineSpecialName(FxIdentifier* identifier, FCompileContext& ctx)
{
	const int special = P_FindLineSpecial(identifier->Identifier.GetChars());
	if (special == 0)
	{
		return identifier;
	}
	identifier->ScriptPosition.Message(SevDebugLog, "Resolving name '%s' as line special %d\n",
		identifier->Identifier.GetChars(), special);
	FxExpression* constant = new FxConstant(special, identifier->ScriptPosition);
	delete identifier;
	return constant->Resolve(ctx);
}

FxExpression* MemberDefault(FxMemberIdentifier* node, FCompileContext& ctx)
{
	if (node->Identifier != FName("Default"))
	{
		return node;
	}
	// The caller deletes the identifier node itself; the object is taken out
	// of it here.
	FxExpression* object = node->Object;
	node->Object = nullptr;
	PType* type = object->ValueType;
	if (type->isObjectPointer() && isActor(static_cast<PContainerType*>(static_cast<PPointer*>(type)->PointeeType)))
	{
		return (new FxClassDefaults(object, node->ScriptPosition))->Resolve(ctx);
	}
	node->ScriptPosition.Message(SevError, "'Default' requires an actor type.");
	delete object;
	return nullptr;
}

// A_Jump with several targets picks one of them itself, so the native sees
// a single target.
bool JumpArguments(FxVMFunctionCall* call, FCompileContext& ctx)
{
	if (call->FnPtrCall || call->ArgList.Size() < 3 || call->Function->OwningClass == nullptr)
	{
		return true;
	}
	const FString name = FStringf("%s.%s", call->Function->OwningClass->ContainerName.GetChars(),
		call->Function->Name.GetChars());
	if (name.CompareNoCase("Actor.A_Jump") != 0)
	{
		return true;
	}
	TDeletingArray<FxExpression*> choices;
	for (unsigned i = 1; i < call->ArgList.Size(); i++)
	{
		FxExpression* label = new FxTypeCast(call->ArgList[i], BuiltinStateLabel, true, true);
		call->ArgList[i] = nullptr;
		FxExpression* choice = (new FxIntCast(label, true, true))->Resolve(ctx);
		if (choice == nullptr)
		{
			return false;
		}
		choices.Push(choice);
	}
	FxExpression* pick = new FxRandomPick(FRandom::StaticFindRNG("CustomJump", false), choices, false,
		call->ScriptPosition, true);
	pick = pick->Resolve(ctx);
	if (pick == nullptr)
	{
		return false;
	}
	pick->ValueType = BuiltinStateLabel;
	while (call->ArgList.Size() > 1)
	{
		delete call->ArgList.Last();
		call->ArgList.Pop();
	}
	call->ArgList.Push(pick);
	return true;
}
}

FxExpression* CheckForMemberDefault(FxStructMember* node, FCompileContext& ctx)
{
	if (node->membervar->Name != FName("Default"))
	{
		return node;
	}
	FxExpression* object = node->classx;
	PType* type = object->ValueType;
	if (type->isObjectPointer() && isActor(static_cast<PContainerType*>(static_cast<PPointer*>(type)->PointeeType)))
	{
		node->classx = nullptr;
		const FScriptPosition pos = node->ScriptPosition;
		delete node;
		return (new FxClassDefaults(object, pos))->Resolve(ctx);
	}
	node->ScriptPosition.Message(SevError, "'Default' requires an actor type");
	delete node;
	return nullptr;
}

void SetDoomCompileEnvironment()
{
	GameHooks.TypeCastHook = &CastToStateLabel;
	GameHooks.AdditionHook = &AddToStatePointer;
	GameHooks.IdentifierHook = &DefaultIdentifier;
	GameHooks.GlobalIdentifierHook = &LineSpecialName;
	GameHooks.MemberIdentifierHook = &MemberDefault;
	GameHooks.MemberAccessHook = &CheckForMemberDefault;
	GameHooks.FunctionCallHook = &CallActionSpecial;
	GameHooks.CallArgumentHook = &JumpArguments;
	GameHooks.NewFunctionName = FName("BuiltinNewDoom");
}
