#include "scripting/compiler/identifiers.h"

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/variables.h"

namespace
{

// Names of methods became values of their own in this version; before it a
// method name without parentheses falls through to the global lookups.
constexpr VersionInfo FunctionPointerVersion = MakeVersion(4, 11, 100);

bool HasSelfClass(FCompileContext& ctx)
{
	return ctx.Function != nullptr && ctx.Function->Variants.Size() > 0 && ctx.Function->Variants[0].SelfClass != nullptr;
}

FxExpression* FunctionPointerConstant(PFunction* function, FCompileContext& ctx, const FScriptPosition& pos)
{
	auto* constant = new FxConstant(BuiltinRawFunction, function, pos);
	constant->isresolved = true;
	return constant->Resolve(ctx);
}

// Warns about a deprecated field once the script's version has reached the
// deprecation; for the engine's own archive it is only a developer note.
void CheckDeprecation(PField* field, FCompileContext& ctx, const FScriptPosition& pos, bool global)
{
	if (!(field->Flags & VARF_Deprecated) || ctx.Version < field->Version)
	{
		return;
	}
	const bool ownArchive = fileSystem.GetFileContainer(ctx.Lump) == 0;
	const bool hasReason = field->DeprecationMessage.IsNotEmpty();
	const char* prefix = global ? (ownArchive ? "\x1cH" : "") : "";
	const char* text = global ? "%sAccessing deprecated global variable %s - deprecated since %d.%d.%d%s%s"
							  : "%sAccessing deprecated member variable %s - deprecated since %d.%d.%d%s%s";
	pos.Message(ownArchive ? SevDebugMessage : SevWarning, text, prefix, field->Name.GetChars(),
		int(field->Version.major), int(field->Version.minor), int(field->Version.revision), hasReason ? ", " : "",
		hasReason ? field->DeprecationMessage.GetChars() : "");
}

}

FxIdentifier::FxIdentifier(FName name, const FScriptPosition& pos) : FxIdentifier(EFX_Identifier, name, pos) {}

FxIdentifier::FxIdentifier(EFxType type, FName name, const FScriptPosition& pos)
	: FxExpression(type, pos), Identifier(name)
{
}

FxExpression* FxIdentifier::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;

	if (ctx.Block != nullptr)
	{
		if (FxLocalVariableDeclaration* local = ctx.FindLocalVariable(Identifier))
		{
			FxExpression* variable;
			if (local->ExprType == EFX_StaticArray)
			{
				variable = new FxStaticArrayVariable(local, ScriptPosition);
			}
			else if (local->ValueType->RegType == REGT_NIL)
			{
				variable = new FxStackVariable(local->ValueType, local->StackOffset, ScriptPosition);
			}
			else
			{
				variable = new FxLocalVariable(local, ScriptPosition);
			}
			delete this;
			return variable->Resolve(ctx);
		}
	}

	if (GameHooks.IdentifierHook != nullptr)
	{
		FxExpression* hooked = GameHooks.IdentifierHook(this, ctx);
		if (hooked != this)
		{
			return hooked;
		}
	}

	PSymbolTable* table = nullptr;
	if (PSymbol* symbol = ctx.FindInSelfClass(Identifier, table))
	{
		if (symbol->IsKindOf(RUNTIME_CLASS(PField)))
		{
			PContainerType* selfClass = ctx.Function->Variants[0].SelfClass;
			FxExpression* self = new FxSelf(ScriptPosition);
			self->ValueType = NewPointer(selfClass);
			self->isresolved = true;
			FxExpression* result = ResolveMember(ctx, selfClass, self, selfClass);
			delete this;
			return result;
		}
		if (symbol->IsKindOf(RUNTIME_CLASS(PFunction)) && ctx.Version >= FunctionPointerVersion)
		{
			FxExpression* result = FunctionPointerConstant(static_cast<PFunction*>(symbol), ctx, ScriptPosition);
			delete this;
			return result;
		}
	}

	if (ctx.Class != nullptr)
	{
		if (PSymbol* symbol = ctx.FindInClass(Identifier, table))
		{
			if (symbol->IsKindOf(RUNTIME_CLASS(PSymbolConst)))
			{
				ScriptPosition.Message(SevDebugLog, "Resolving name '%s' as class constant\n", Identifier.GetChars());
				FxExpression* constant = FxConstant::MakeConstant(symbol, ScriptPosition);
				delete this;
				return constant != nullptr ? constant->Resolve(ctx) : nullptr;
			}
			const bool isFunction = symbol->IsKindOf(RUNTIME_CLASS(PFunction));
			if (isFunction && ctx.Version >= FunctionPointerVersion)
			{
				FxExpression* result = FunctionPointerConstant(static_cast<PFunction*>(symbol), ctx, ScriptPosition);
				delete this;
				return result;
			}
			if (!isFunction)
			{
				if (ctx.Function == nullptr)
				{
					ScriptPosition.Message(SevError, "Unable to access class member %s from constant declaration",
						Identifier.GetChars());
					return Fail();
				}
				if (HasSelfClass(ctx))
				{
					if (!symbol->IsKindOf(RUNTIME_CLASS(PField)) || ctx.Function->Variants[0].SelfClass == ctx.Class)
					{
						ScriptPosition.Message(SevError, "Invalid member identifier '%s'.\n", Identifier.GetChars());
						return Fail();
					}
					FxExpression* self = (new FxSelf(ScriptPosition, true))->Resolve(ctx);
					FxExpression* result =
						self != nullptr ? ResolveMember(ctx, ctx.Class, self, ctx.Class) : nullptr;
					if (result != nullptr)
					{
						ScriptPosition.Message(SevOptionalError,
							"Self pointer used in ambiguous context; VM execution may abort!");
						ctx.Unsafe = true;
					}
					delete this;
					return result;
				}
			}
		}
	}

	if (noglobal)
	{
		ValueType = BuiltinError;
		return this;
	}

	if (PSymbol* symbol = ctx.FindGlobal(Identifier))
	{
		if (symbol->IsKindOf(RUNTIME_CLASS(PSymbolConst)))
		{
			ScriptPosition.Message(SevDebugLog, "Resolving name '%s' as global constant\n", Identifier.GetChars());
			FxExpression* constant = FxConstant::MakeConstant(symbol, ScriptPosition);
			delete this;
			return constant != nullptr ? constant->Resolve(ctx) : nullptr;
		}
		if (!symbol->IsKindOf(RUNTIME_CLASS(PField)))
		{
			ScriptPosition.Message(SevError, "Invalid global identifier '%s'\n", Identifier.GetChars());
			return Fail();
		}
		auto* field = static_cast<PField*>(symbol);
		if (field->GetVersion() > ctx.Version)
		{
			ScriptPosition.Message(SevError, "%s not accessible to %s", field->Name.GetChars(),
				ctx.VersionString.GetChars());
			return Fail();
		}
		ScriptPosition.Message(SevDebugLog, "Resolving name '%s' as global variable\n", Identifier.GetChars());
		CheckDeprecation(field, ctx, ScriptPosition, true);
		FxExpression* global = new FxGlobalVariable(field, ScriptPosition);
		delete this;
		return global->Resolve(ctx);
	}

	if (GameHooks.GlobalIdentifierHook != nullptr)
	{
		FxExpression* hooked = GameHooks.GlobalIdentifierHook(this, ctx);
		if (hooked != this)
		{
			return hooked;
		}
	}

	if (FBaseCVar* cvar = FindCVar(Identifier.GetChars(), nullptr))
	{
		if (cvar->GetFlags() & CVarFlags::UserInfo)
		{
			ScriptPosition.Message(SevError, "Cannot access userinfo CVARs directly. Use GetCVar() instead.");
			return Fail();
		}
		FxExpression* variable = new FxCVar(cvar, ScriptPosition);
		delete this;
		return variable->Resolve(ctx);
	}

	ScriptPosition.Message(SevError, "Unknown identifier '%s'", Identifier.GetChars());
	return Fail();
}

FxExpression* FxIdentifier::ResolveMember(FCompileContext& ctx, PContainerType* classctx, FxExpression*& object,
	PContainerType* objtype)
{
	if (GameHooks.MemberIdentifierHook != nullptr && ExprType == EFX_MemberIdentifier)
	{
		FxExpression* hooked = GameHooks.MemberIdentifierHook(static_cast<FxMemberIdentifier*>(this), ctx);
		if (hooked != this)
		{
			return hooked;
		}
	}

	auto fail = [&object]() -> FxExpression* {
		delete object;
		object = nullptr;
		return nullptr;
	};

	PSymbolTable* table = nullptr;
	PSymbol* symbol = objtype != nullptr ? objtype->MemberSymbols.FindSymbolInTable(Identifier, table) : nullptr;
	if (symbol == nullptr)
	{
		ScriptPosition.Message(SevError, "Unknown identifier '%s'", Identifier.GetChars());
		return fail();
	}
	if (symbol->IsKindOf(RUNTIME_CLASS(PSymbolConst)))
	{
		ScriptPosition.Message(SevDebugLog, "Resolving name '%s' as %s constant\n", Identifier.GetChars(),
			IsClassType(objtype) ? "class" : "struct");
		fail();
		FxExpression* constant = FxConstant::MakeConstant(symbol, ScriptPosition);
		return constant != nullptr ? constant->Resolve(ctx) : nullptr;
	}
	if (!symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		if (symbol->IsKindOf(RUNTIME_CLASS(PFunction)))
		{
			ScriptPosition.Message(SevError, "Function '%s' used without ().\n", Identifier.GetChars());
		}
		else
		{
			ScriptPosition.Message(SevError, "Invalid member identifier '%s'.\n", Identifier.GetChars());
		}
		return fail();
	}
	auto* field = static_cast<PField*>(symbol);
	if (field->GetVersion() > ctx.Version)
	{
		ScriptPosition.Message(SevError, "%s not accessible to %s", field->Name.GetChars(), ctx.VersionString.GetChars());
		return fail();
	}
	CheckDeprecation(field, ctx, ScriptPosition, false);
	if ((field->Flags & VARF_Private) && (classctx == nullptr || table != &classctx->MemberSymbols))
	{
		ScriptPosition.Message(SevError, "Private member %s not accessible", field->Name.GetChars());
		return fail();
	}
	if (field->Flags & VARF_Protected)
	{
		bool allowed = false;
		if (IsClassType(classctx) && IsClassType(objtype))
		{
			// The declaring class is the one whose table holds the field; the
			// accessing class must descend from it, not merely the object.
			auto* declaring = static_cast<PClassType*>(objtype);
			for (auto* walk = declaring; walk != nullptr; walk = walk->ParentClassType)
			{
				if (&walk->MemberSymbols == table)
				{
					declaring = walk;
					break;
				}
			}
			for (auto* walk = static_cast<PClassType*>(classctx); walk != nullptr; walk = walk->ParentClassType)
			{
				if (walk == declaring)
				{
					allowed = true;
					break;
				}
			}
		}
		if (!allowed)
		{
			ScriptPosition.Message(SevError, "Protected member %s not accessible", field->Name.GetChars());
			return fail();
		}
	}

	FxExpression* member = IsClassType(objtype) ? new FxClassMember(object, field, ScriptPosition)
												: new FxStructMember(object, field, ScriptPosition);
	object = nullptr;
	return member->Resolve(ctx);
}

// ---------------------------------------------------------------------------

FxMemberIdentifier::FxMemberIdentifier(FxExpression* object, FName member, const FScriptPosition& pos)
	: FxIdentifier(EFX_MemberIdentifier, member, pos), Object(object)
{
}

FxMemberIdentifier::~FxMemberIdentifier()
{
	delete Object;
}

namespace
{

PType* BuiltinNumericType(FName name)
{
	static const struct
	{
		const char* name;
		PType* const* type;
	} names[] = {
		{"sByte", reinterpret_cast<PType* const*>(&BuiltinInt8)},
		{"int8", reinterpret_cast<PType* const*>(&BuiltinInt8)},
		{"Byte", reinterpret_cast<PType* const*>(&BuiltinUInt8)},
		{"uint8", reinterpret_cast<PType* const*>(&BuiltinUInt8)},
		{"Short", reinterpret_cast<PType* const*>(&BuiltinInt16)},
		{"int16", reinterpret_cast<PType* const*>(&BuiltinInt16)},
		{"uShort", reinterpret_cast<PType* const*>(&BuiltinUInt16)},
		{"uint16", reinterpret_cast<PType* const*>(&BuiltinUInt16)},
		{"Int", reinterpret_cast<PType* const*>(&BuiltinInt32)},
		{"uInt", reinterpret_cast<PType* const*>(&BuiltinUInt32)},
		{"Float", reinterpret_cast<PType* const*>(&BuiltinFloat32)},
		{"Double", reinterpret_cast<PType* const*>(&BuiltinFloat64)},
	};
	for (const auto& entry : names)
	{
		if (name == FName(entry.name))
		{
			return *entry.type;
		}
	}
	return nullptr;
}

}

FxExpression* FxMemberIdentifier::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;

	PContainerType* typePrefix = nullptr;
	FName prefixName = NAME_None;
	if (Object->ExprType == EFX_Identifier)
	{
		const FName name = static_cast<FxIdentifier*>(Object)->Identifier;
		prefixName = name;
		PSymbol* symbol = nullptr;
		if (ctx.Class != nullptr)
		{
			PSymbolTable* table = nullptr;
			symbol = ctx.FindInClass(name, table);
		}
		if (symbol == nullptr)
		{
			symbol = ctx.FindGlobal(name);
		}
		if (symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PSymbolType)))
		{
			PType* type = static_cast<PSymbolType*>(symbol)->Type;
			if (type != nullptr && type->isContainer())
			{
				typePrefix = static_cast<PContainerType*>(type);
				static_cast<FxIdentifier*>(Object)->noglobal = true;
			}
		}
		PType* numeric = typePrefix == nullptr ? BuiltinNumericType(name) : nullptr;
		if (numeric != nullptr)
		{
			PSymbol* constant = numeric->MemberSymbols.FindSymbol(Identifier, false);
			if (constant != nullptr && constant->IsKindOf(RUNTIME_CLASS(PSymbolConstNumeric)))
			{
				auto* value = static_cast<PSymbolConstNumeric*>(constant);
				ExpVal val;
				val.Type = value->ValueType;
				if (val.Type->isIntCompatible())
				{
					val.Int = value->Value;
				}
				else
				{
					val.Float = value->Float;
				}
				FxExpression* result = new FxConstant(val, ScriptPosition);
				delete this;
				return result->Resolve(ctx);
			}
		}
	}

	if (!ResolveOperand(Object, ctx))
	{
		return Fail();
	}

	if (typePrefix != nullptr && Object->ValueType == BuiltinError)
	{
		PSymbolTable* table = nullptr;
		PSymbol* symbol = typePrefix->MemberSymbols.FindSymbolInTable(Identifier, table);
		const char* typeName = prefixName.GetChars();
		if (symbol == nullptr)
		{
			ScriptPosition.Message(SevError, "%s is not a member of %s", Identifier.GetChars(), typeName);
			return Fail();
		}
		if (symbol->IsKindOf(RUNTIME_CLASS(PSymbolConst)))
		{
			ScriptPosition.Message(SevDebugLog, "Resolving name '%s.%s' as constant\n", typeName, Identifier.GetChars());
			FxExpression* constant = FxConstant::MakeConstant(symbol, ScriptPosition);
			delete this;
			return constant != nullptr ? constant->Resolve(ctx) : nullptr;
		}
		if (symbol->IsKindOf(RUNTIME_CLASS(PFunction)) && ctx.Version >= FunctionPointerVersion)
		{
			FxExpression* result = FunctionPointerConstant(static_cast<PFunction*>(symbol), ctx, ScriptPosition);
			delete this;
			return result;
		}
		if (!symbol->IsKindOf(RUNTIME_CLASS(PFunction)))
		{
			auto* field = static_cast<PField*>(symbol);
			if (symbol->IsKindOf(RUNTIME_CLASS(PField)) &&
				(field->Flags & (VARF_Static | VARF_ReadOnly | VARF_Meta)) == (VARF_Static | VARF_ReadOnly))
			{
				FxExpression* global = new FxGlobalVariable(field, ScriptPosition);
				delete this;
				return global->Resolve(ctx);
			}
			ScriptPosition.Message(SevError, "Unable to access '%s.%s' in a static context\n", typeName,
				Identifier.GetChars());
			return Fail();
		}
	}

	if (Object->ValueType == BuiltinColor)
	{
		Object->ValueType = BuiltinColorStruct;
	}
	PType* type = Object->ValueType;
	PContainerType* objtype = nullptr;
	if (type->isPointer() && !type->isClassPointer() && !type->isFunctionPointer())
	{
		PType* pointed = static_cast<PPointer*>(type)->PointeeType;
		if (pointed != nullptr && pointed->isContainer())
		{
			objtype = static_cast<PContainerType*>(pointed);
		}
	}
	else if (type->TypeTableKind == NAME_Struct)
	{
		objtype = static_cast<PContainerType*>(type);
	}
	if (objtype == nullptr)
	{
		ScriptPosition.Message(SevError, "Left side of %s is not a struct or class", Identifier.GetChars());
		return Fail();
	}
	FxExpression* result = ResolveMember(ctx, ctx.Class, Object, objtype);
	delete this;
	return result;
}
