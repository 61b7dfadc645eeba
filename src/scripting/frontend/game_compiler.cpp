#include "scripting/frontend/game_compiler.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/colors.h"
#include "objects/class_registry.h"
#include "world/state_lights.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/variables.h"
#include "scripting/frontend/actor_flags.h"
#include "simulation/actors/actor_flag_changes.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/game_nodes.h"
#include "world/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "simulation/actors/states/state_definitions.h"
#include "level/line_specials.h"
#include "utility/engine_errors.h"

namespace
{
// A script class outside the actor tree gets a defaults block as actors do:
// every new object is built from it, and without one its string, array and
// map fields would be left as zero bytes. A native class needs one only for
// script fields of its own. Parents come first, so that a class copies
// their fields already built.
bool HasScriptFields(const PClass* cls)
{
	for (const PField* field : cls->FieldList)
	{
		if (!(field->Flags & (VARF_Native | VARF_Meta)))
		{
			return true;
		}
	}
	return false;
}

void MakeScriptClassDefaults(PClass* cls)
{
	if (cls == nullptr || cls->DefaultsBlock != nullptr || cls->ParentClass == nullptr)
	{
		return;
	}
	PClass* parent = cls->ParentClass;
	MakeScriptClassDefaults(parent);
	if (!cls->RuntimeDefined && parent->DefaultsBlock == nullptr && !HasScriptFields(cls))
	{
		return;
	}
	cls->DefaultsBlock = static_cast<uint8_t*>(M_Malloc(cls->InstanceSize));
	memset(cls->DefaultsBlock, 0, cls->InstanceSize);
	if (parent->DefaultsBlock != nullptr)
	{
		memcpy(cls->DefaultsBlock, parent->DefaultsBlock, std::min(parent->InstanceSize, cls->InstanceSize));
	}
	cls->InitializeDefaults();
}
} // namespace

namespace
{
// A function-pointer default waits until every class of the unit has its
// functions, since it may name one declared further down.
struct FunctionPointerProperty
{
	FNX_PropertyStmt* Node;
	PClass* Class;
	FName FunctionName;
	const PFunctionPointer* Type;
	PFunction** Destination;
};

TArray<FunctionPointerProperty> PendingFunctionPointers;

// The handler keeps pointers to these texts, so they live until the next
// property starts.
TArray<FPropParam> PropertyParams;
TArray<FString> PropertyTexts;

const char* KeepPropertyText(const FString& text)
{
	PropertyTexts.Push(text);
	return PropertyTexts.Last().GetChars();
}

PField* FindFieldSymbol(PClass* cls, FName name)
{
	return dynamic_cast<PField*>(cls->FindSymbol(name, true));
}

bool IsActorClass(PClass* cls)
{
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor));
}

int CountNodes(FNX_TreeNode* head)
{
	if (head == nullptr)
	{
		return 0;
	}
	int count = 0;
	FNX_TreeNode* node = head;
	do
	{
		count++;
		node = node->SiblingNext;
	} while (node != head);
	return count;
}

// "Name" or "Class.Name", with a leading `self` meaning the class itself.
bool JoinedName(FNX_Identifier* id, PClass* cls, FString& part1, FString& part2)
{
	const int parts = CountNodes(id);
	if (parts > 2)
	{
		return false;
	}
	part1 = id->Id.GetChars();
	part2 = "";
	if (parts == 2)
	{
		part2 = static_cast<FNX_Identifier*>(id->SiblingNext)->Id.GetChars();
		if (part1.CompareNoCase("self") == 0)
		{
			part1 = cls->TypeName();
		}
	}
	return true;
}

const char* VectorTypeName(PType* type)
{
	if (type == BuiltinVector2)
	{
		return "Vector2";
	}
	if (type == BuiltinFVector2)
	{
		return "FVector2";
	}
	if (type == BuiltinVector3)
	{
		return "Vector3";
	}
	if (type == BuiltinFVector3)
	{
		return "FVector3";
	}
	if (type == BuiltinVector4)
	{
		return "Vector4";
	}
	if (type == BuiltinFVector4)
	{
		return "FVector4";
	}
	return nullptr;
}

int VectorSize(PType* type)
{
	if (type == BuiltinVector2 || type == BuiltinFVector2)
	{
		return 2;
	}
	if (type == BuiltinVector3 || type == BuiltinFVector3)
	{
		return 3;
	}
	return 4;
}
}

// ---------------------------------------------------------------------------
// The phases.

int FNXDoomCompiler::Compile()
{
	// Entries left by a unit whose compile was ended by an error point into
	// its freed tree.
	PendingFunctionPointers.Clear();
	CreateClassTypes();
	CreateStructTypes();
	CompileAllConstants();
	CompileAllFields();
	CompileAllProperties();
	InitDefaults();
	InitFunctions();
	CompileStates();
	InitDefaultFunctionPointers();
	return FScriptPosition::ErrorCount;
}

int FNXDoomCompiler::CheckActionKeyword(FNX_FuncDeclarator* func, uint32_t& varflags, int useflags, FNX_StructWork* work)
{
	if (varflags & VARF_ReadOnly)
	{
		Error(func, "Action functions cannot be declared const");
		varflags &= ~VARF_ReadOnly;
	}
	if (varflags & VARF_UI)
	{
		Error(func, "Action functions cannot be declared UI");
	}
	auto* type = work->Type();
	auto* classType = dynamic_cast<PClassType*>(type);
	if (classType == nullptr || !IsActorClass(classType->ClassDescriptor))
	{
		Error(func, "'Action' can only be used in child classes of Actor");
	}
	varflags |= VARF_Final;
	if (useflags & (SUF_OVERLAY | SUF_WEAPON | SUF_ITEM))
	{
		varflags |= VARF_Action;
		return 3;
	}
	return 1;
}

bool FNXDoomCompiler::PrepareMetaData(PClass* type)
{
	if (type->ClassName != NAME_Actor)
	{
		return false;
	}
	AddActorInfo(type);
	return true;
}

void FNXDoomCompiler::SetImplicitArgs(TArray<PType*>* args, TArray<uint32_t>* argflags, TArray<FName>* argnames,
	PContainerType* cls, uint32_t funcflags, int useflags)
{
	::SetImplicitArgs(args, argflags, argnames, cls, funcflags, useflags);
}

// ---------------------------------------------------------------------------
// Properties and flags.

void FNXDoomCompiler::CompileAllProperties()
{
	for (FNX_ClassWorkItem* c : Classes)
	{
		PClass* descriptor = c->ClassType()->ClassDescriptor;
		if (c->Properties.Size() > 0)
		{
			CompileProperties(descriptor, c->Properties, descriptor->ClassName);
		}
		if (c->ClassFlagDefs.Size() > 0)
		{
			CompileFlagDefs(descriptor, c->ClassFlagDefs, descriptor->ClassName);
		}
	}
}

bool FNXDoomCompiler::CompileProperties(PClass* type, TArray<FNX_Property*>& properties, FName prefix)
{
	if (!IsActorClass(type))
	{
		Error(properties[0], "Properties can only be defined for actors");
		return false;
	}
	for (FNX_Property* p : properties)
	{
		FNX_Identifier* id = p->Body;
		if (FName(p->NodeName) == FName("prefix") && FileInRootArchive())
		{
			prefix = id != nullptr ? id->Id : NAME_None;
			continue;
		}
		TArray<PField*> fields;
		if (id != nullptr)
		{
			FNX_Identifier* name = id;
			do
			{
				PField* field = FindFieldSymbol(type, name->Id);
				if (field == nullptr)
				{
					Error(name, "Variable %s not found in %s", name->Id.GetChars(), type->TypeName());
				}
				fields.Push(field);
				name = static_cast<FNX_Identifier*>(name->SiblingNext);
			} while (name != id);
		}
		const FString symbolName = prefix == NAME_None || prefix == FName("none")
			? FStringf("@property@%s", p->NodeName.GetChars())
			: FStringf("@property@%s.%s", prefix.GetChars(), p->NodeName.GetChars());
		auto* property = new PProperty(FName(symbolName.GetChars()), fields);
		if (type->ScriptType->MemberSymbols.AddSymbol(property) == nullptr)
		{
			delete property;
			Error(p, "Unable to add property %s to class %s", p->NodeName.GetChars(), type->TypeName());
		}
	}
	return true;
}

bool FNXDoomCompiler::CompileFlagDefs(PClass* type, TArray<FNX_FlagDef*>& flagdefs, FName prefix)
{
	const bool actor = IsActorClass(type);
	for (FNX_FlagDef* p : flagdefs)
	{
		if (actor && FName(p->NodeName) == FName("prefix") && FileInRootArchive())
		{
			prefix = p->RefName;
			continue;
		}
		PField* field = nullptr;
		if (p->RefName != NAME_None)
		{
			field = FindFieldSymbol(type, p->RefName);
			if (field == nullptr)
			{
				Error(p, "Variable %s not found in %s", p->RefName.GetChars(), type->TypeName());
			}
			else if (dynamic_cast<PInt*>(field->Type) == nullptr || field->Type->Size != 4 ||
				dynamic_cast<PBool*>(field->Type) != nullptr || dynamic_cast<PName*>(field->Type) != nullptr ||
				dynamic_cast<PSound*>(field->Type) != nullptr || dynamic_cast<PColor*>(field->Type) != nullptr ||
				dynamic_cast<PStateLabel*>(field->Type) != nullptr || dynamic_cast<PEnum*>(field->Type) != nullptr)
			{
				Error(p, "Variable %s in %s must have a size of 4 bytes for use as flag storage", p->RefName.GetChars(),
					type->TypeName());
				field = nullptr;
			}
		}
		if (actor)
		{
			const bool prefixed = prefix != NAME_None && prefix != FName("none");
			auto* plain = new PPropFlag(FName(FStringf("@flagdef@%s", p->NodeName.GetChars()).GetChars()), field,
				p->BitValue, prefixed);
			if (type->ScriptType->MemberSymbols.AddSymbol(plain) == nullptr)
			{
				delete plain;
				Error(p, "Unable to add flag definition %s to class %s", p->NodeName.GetChars(), type->TypeName());
			}
			if (prefixed)
			{
				auto* full = new PPropFlag(
					FName(FStringf("@flagdef@%s.%s", prefix.GetChars(), p->NodeName.GetChars()).GetChars()), field,
					p->BitValue, false);
				if (type->ScriptType->MemberSymbols.AddSymbol(full) == nullptr)
				{
					delete full;
					Error(p, "Unable to add flag definition %s to class %s", p->NodeName.GetChars(), type->TypeName());
				}
			}
		}
		if (field != nullptr)
		{
			type->ScriptType->AddNativeField(FName(FStringf("b%s", p->NodeName.GetChars()).GetChars()), BuiltinInt32,
				field->Offset, 0, 1 << (p->BitValue & 31));
		}
	}
	return true;
}

// ---------------------------------------------------------------------------
// Default blocks.

void FNXDoomCompiler::InitDefaults()
{
	for (FNX_ClassWorkItem* c : Classes)
	{
		PClass* ti = c->ClassType()->ClassDescriptor;
		if (!IsActorClass(ti))
		{
			if (c->Defaults.Size() > 0)
			{
				Error(c->cls, "%s: Non-actor classes may not have defaults", ti->TypeName());
			}
			if (ti->ParentClass != nullptr)
			{
				MakeScriptClassDefaults(ti);
			}
			continue;
		}
		if (ti->DefaultsBlock != nullptr)
		{
			Error(c->cls, "%s already has defaults", ti->TypeName());
			continue;
		}
		if (ti != RUNTIME_CLASS(AActor) && (ti->ParentClass == nullptr || ti->ParentClass->DefaultsBlock == nullptr))
		{
			Error(c->cls, "Parent class %s of %s is not initialized",
				ti->ParentClass != nullptr ? ti->ParentClass->TypeName() : "(none)", ti->TypeName());
			continue;
		}
		InitializeActorDefaults(ti);
		if (c->cls->Replaces != nullptr && !SetReplacement(ti, c->cls->Replaces->Id))
		{
			Warn(c->cls, "Replaced type '%s' not found for %s", c->cls->Replaces->Id.GetChars(), ti->TypeName());
		}
		AActor* defaults = GetDefaultByType(ti);
		if (ti == RUNTIME_CLASS(AActor))
		{
			defaults->ConversationRoot = 1;
		}

		Baggage bag;
		bag.Namespace = OutNamespace;
		bag.Info = ti;
		bag.DropItemSet = false;
		bag.StateSet = false;
		bag.fromZovavivo = false;
		bag.CurrentState = 0;
		bag.Lumpnum = c->cls->SourceLump;
		bag.Version = mVersion;
		bag.DropItemList = nullptr;

		for (FNX_Default* block : c->Defaults)
		{
			FNX_TreeNode* content = block->Content;
			if (content == nullptr)
			{
				continue;
			}
			FNX_TreeNode* node = content;
			do
			{
				switch (node->NodeType)
				{
				case NT_FlagStmt:
					ProcessDefaultFlag(ti, static_cast<FNX_FlagStmt*>(node));
					break;
				case NT_PropertyStmt:
					bag.ScriptPosition = FScriptPosition(*node->SourceName, node->SourceLoc);
					ProcessDefaultProperty(ti, static_cast<FNX_PropertyStmt*>(node), bag);
					break;
				default:
					break;
				}
				node = node->SiblingNext;
			} while (node != content);
		}
		if (bag.DropItemSet)
		{
			ActorInfo(ti)->DropItems = bag.DropItemList;
		}
	}
}

void FNXDoomCompiler::ProcessDefaultFlag(PClassActor* cls, FNX_FlagStmt* flg)
{
	FString part1;
	FString part2;
	if (!JoinedName(flg->name, cls, part1, part2))
	{
		Error(flg, "Flag name may at most contain two parts");
		return;
	}
	const bool twoParts = part2.Len() > 0;
	const auto flag = FindFlag(cls, part1.GetChars(), twoParts ? part2.GetChars() : nullptr, true);
	if (!flag)
	{
		Error(flg, "Unknown flag '%s%s%s'", part1.GetChars(), twoParts ? "." : "", part2.GetChars());
		return;
	}
	if ((flag->varflags & VARF_Deprecated) && flag->deprecationVersion <= mVersion)
	{
		Warn(flg, "Deprecated flag '%s%s%s' used, deprecated since %d.%d.%d", part1.GetChars(), twoParts ? "." : "",
			part2.GetChars(), flag->deprecationVersion.major, flag->deprecationVersion.minor,
			int(flag->deprecationVersion.revision));
	}
	AActor* defaults = GetDefaultByType(cls);
	if (flag->structoffset == -1)
	{
		HandleDeprecatedFlags(defaults, flg->set, int(flag->flagbit));
	}
	else
	{
		ModActorFlag(defaults, *flag, flg->set);
	}
}

void FNXDoomCompiler::ProcessDefaultProperty(PClassActor* cls, FNX_PropertyStmt* prop, Baggage& bag)
{
	FString part1;
	FString part2;
	if (!JoinedName(prop->Prop, cls, part1, part2))
	{
		Error(prop, "Property name may at most contain two parts");
		return;
	}
	FString propname = part2.Len() > 0 ? part1 + "." + part2 : part1;
	AActor* defaults = GetDefaultByType(cls);

	if (part2.Len() == 0 && propname.CompareNoCase("DamageFunction") == 0)
	{
		FxExpression* expression = prop->Values != nullptr ? ConvertNode(prop->Values) : nullptr;
		CreateDamageFunction(OutNamespace, mVersion, cls, defaults, expression, false, Lump);
		defaults->Damage = -1;
		return;
	}

	FPropertyInfo* property = FindProperty(propname.GetChars());
	if (property != nullptr && property->category != CAT_INFO)
	{
		PClass* owner = PClass::FindClass(property->clsname);
		if (owner != nullptr && cls->IsDescendantOf(owner))
		{
			DispatchProperty(property, prop, defaults, bag);
		}
		else
		{
			Error(prop, "'%s' requires an actor of type '%s'\n", propname.GetChars(), property->clsname);
		}
		return;
	}
	propname.Insert(0, "@property@");
	auto* scriptProperty = dynamic_cast<PProperty*>(cls->FindSymbol(FName(propname.GetChars()), true));
	if (scriptProperty != nullptr)
	{
		DispatchScriptProperty(scriptProperty, prop, defaults, bag);
		return;
	}
	Error(prop, "'%s' is an unknown actor property\n", propname.GetChars());
}

void FNXDoomCompiler::DispatchProperty(FPropertyInfo* prop, FNX_PropertyStmt* property, AActor* defaults, Baggage& bag)
{
	PropertyParams.Clear();
	PropertyTexts.Clear();
	// Texts are handed out by pointer: the store must not move while cells
	// point into it.
	PropertyTexts.Grow(64);
	FPropParam count;
	count.i = 0;
	PropertyParams.Push(count);
	auto pushInt = [](int value, bool counted = true) {
		FPropParam cell;
		cell.i = value;
		PropertyParams.Push(cell);
		if (counted)
		{
			PropertyParams[0].i++;
		}
	};
	auto pushText = [](const char* text) {
		FPropParam cell;
		cell.s = text;
		PropertyParams.Push(cell);
		PropertyParams[0].i++;
	};
	auto keepText = [this](const char* text) -> const char* {
		if (PropertyTexts.Size() == PropertyTexts.Max())
		{
			return AST->Strings.Alloc(text)->GetChars();
		}
		return KeepPropertyText(text);
	};

	if (prop->params[0] != '0')
	{
		FNX_Expression* head = property->Values;
		if (head == nullptr)
		{
			Error(property, "%s: arguments missing", prop->name);
			return;
		}
		const char* p = prop->params;
		FNX_Expression* value = head;
		bool valuesLeft = true;
		FCompileContext ctx(OutNamespace, bag.Info->ScriptType, false, mVersion);
		while (*p != 0)
		{
			if (!valuesLeft)
			{
				if (*p >= 'A' && *p <= 'Z')
				{
					Error(property, "Insufficient parameters for %s", prop->name);
					return;
				}
				break;
			}
			FxExpression* ex = ConvertNode(value);
			ex = ex->Resolve(ctx);
			if (ex == nullptr)
			{
				return;
			}
			if (!ex->isConstant())
			{
				if (ex->ValueType != BuiltinError)
				{
					Error(property, "%s: non-constant parameter", prop->name);
				}
				delete ex;
				return;
			}
			const bool isString = ex->ValueType == BuiltinString || ex->ValueType == BuiltinName;
			bool reuseValue = false;
			bool restConsumed = false;
			switch (*p & 0xDF)
			{
			case 'I':
			case 'M':
			case 'N':
				pushInt(GetIntConst(ex, ctx));
				break;
			case 'F': {
				FPropParam cell;
				cell.d = GetFloatConst(ex, ctx);
				PropertyParams.Push(cell);
				PropertyParams[0].i++;
				break;
			}
			case 'S':
			case 'T':
				pushText(keepText(GetStringConst(ex, ctx)));
				break;
			case 'G': {
				FPropParam cell;
				cell.s = reinterpret_cast<const char*>(GetFuncConst(ex, ctx));
				PropertyParams.Push(cell);
				PropertyParams[0].i++;
				break;
			}
			case 'C':
				pushInt(1);
				pushText(keepText(GetStringConst(ex, ctx)));
				break;
			case 'X': {
				pushInt(GetIntConst(ex, ctx), false);
				FPropParam cell;
				cell.exp = nullptr;
				PropertyParams.Push(cell);
				PropertyParams[0].i++;
				break;
			}
			case 'L':
				if (!isString)
				{
					pushInt(0);
					pushInt(GetIntConst(ex, ctx));
					break;
				}
				pushInt(1);
				pushText(keepText(GetStringConst(ex, ctx)));
				for (value = static_cast<FNX_Expression*>(value->SiblingNext); value != head;
					value = static_cast<FNX_Expression*>(value->SiblingNext))
				{
					FxExpression* more = ConvertNode(value)->Resolve(ctx);
					if (more == nullptr)
					{
						return;
					}
					const char* text = GetStringConst(more, ctx);
					if (text != nullptr)
					{
						pushText(keepText(text));
					}
				}
				restConsumed = true;
				break;
			case 'Z':
				if (!isString)
				{
					pushText(nullptr);
					reuseValue = true;
					break;
				}
				pushText(keepText(GetStringConst(ex, ctx)));
				break;
			default:
				pushInt(0);
				delete ex;
				break;
			}
			if (restConsumed)
			{
				valuesLeft = false;
				p++;
				// A list takes every remaining value; no letter may follow.
				while (*p != 0 && !(*p >= 'A' && *p <= 'Z'))
				{
					p++;
				}
				break;
			}
			p++;
			if (*p == '_')
			{
				p++;
			}
			if (reuseValue)
			{
				// The value was not used up: converted afresh for the next letter.
				continue;
			}
			value = static_cast<FNX_Expression*>(value->SiblingNext);
			valuesLeft = value != head;
		}
		if (valuesLeft)
		{
			Error(property, "Too many values for '%s'", prop->name);
			return;
		}
	}
	try
	{
		prop->Handler(defaults, bag.Info, bag, &PropertyParams[0]);
	}
	catch (const CRecoverableError& error)
	{
		Error(property, "%s", error.GetMessage());
	}
}

void FNXDoomCompiler::DispatchScriptProperty(PProperty* prop, FNX_PropertyStmt* property, AActor* defaults, Baggage& bag)
{
	const TArray<PField*>& fields = prop->Variables;
	FNX_Expression* values = property->Values;
	if (fields.Size() == 1 && fields[0] != nullptr && fields[0]->Type == BuiltinBool && values == nullptr)
	{
		auto* truth = static_cast<FNX_ExprConstant*>(AST->FNX_AST::InitNode(sizeof(FNX_ExprConstant), NT_ExprConstant, property));
		truth->Operation = PEX_ConstValue;
		truth->Type = BuiltinBool;
		truth->IntVal = 1;
		values = truth;
	}
	const unsigned count = unsigned(CountNodes(values));
	if (count != fields.Size())
	{
		Error(property, "Argument count mismatch: Got %u, expected %u", count, fields.Size());
		return;
	}
	const char* propName = prop->Name.GetChars();
	FNX_Expression* value = values;
	FCompileContext ctx(OutNamespace, bag.Info->ScriptType, false, mVersion);
	for (PField* field : fields)
	{
		FNX_Expression* current = value;
		value = static_cast<FNX_Expression*>(value->SiblingNext);
		if (field == nullptr)
		{
			continue;
		}
		uint8_t* base = (field->Flags & VARF_Meta) ? bag.Info->MetaBlock : reinterpret_cast<uint8_t*>(defaults);
		void* addr = base + field->Offset;
		FxExpression* ex = ConvertNode(current)->Resolve(ctx);
		if (ex == nullptr)
		{
			continue;
		}
		PType* type = field->Type;
		if (!ex->isConstant())
		{
			const char* vectorName = VectorTypeName(type);
			auto* vector = ex->ExprType == EFX_VectorValue ? static_cast<FxVectorValue*>(ex) : nullptr;
			if (vectorName != nullptr && vector != nullptr && vector->ValueType == type && vector->isConst)
			{
				const bool single = type == BuiltinFVector2 || type == BuiltinFVector3 || type == BuiltinFVector4;
				for (int i = 0; i < VectorSize(type); i++)
				{
					const double component = static_cast<FxConstant*>(vector->xyzw[i])->GetValue().GetFloat();
					if (single)
					{
						static_cast<float*>(addr)[i] = float(component);
					}
					else
					{
						static_cast<double*>(addr)[i] = component;
					}
				}
			}
			else if (vectorName != nullptr)
			{
				Error(property, "%s: non-constant %s parameter", propName, vectorName);
			}
			else if (vector != nullptr)
			{
				Error(property, "%s: invalid vector parameter", propName);
			}
			else if (ex->ValueType != BuiltinError)
			{
				Error(property, "%s: non-constant parameter", propName);
			}
			delete ex;
			continue;
		}

		if (type == BuiltinBool)
		{
			*static_cast<bool*>(addr) = GetIntConst(ex, ctx) != 0;
		}
		else if (type == BuiltinName)
		{
			*static_cast<FName*>(addr) = FName(GetStringConst(ex, ctx));
		}
		else if (type == BuiltinSound)
		{
			*static_cast<int*>(addr) = ScriptFindSound(GetStringConst(ex, ctx));
		}
		else if (type == BuiltinColor && (ex->ValueType == BuiltinString || ex->ValueType == BuiltinName))
		{
			*static_cast<int*>(addr) = V_GetColor(GetStringConst(ex, ctx), &ex->ScriptPosition);
		}
		else if (type->isIntCompatible())
		{
			type->SetValue(addr, GetIntConst(ex, ctx));
		}
		else if (type->isFloat())
		{
			type->SetValue(addr, GetFloatConst(ex, ctx));
		}
		else if (type == BuiltinString)
		{
			*static_cast<FString*>(addr) = GetStringConst(ex, ctx);
		}
		else if (type->isClassPointer())
		{
			const FString text = GetStringConst(ex, ctx);
			PClass* restriction = static_cast<PClassPointer*>(type)->RestrictedTo;
			PClass* cls = nullptr;
			if (text.Len() > 0 && text.CompareNoCase("none") != 0)
			{
				cls = PClass::FindClass(text.GetChars());
				if (cls == nullptr && restriction != nullptr)
				{
					cls = restriction->FindClassTentative(FName(text.GetChars()));
				}
				if (cls != nullptr && restriction != nullptr && !cls->IsDescendantOf(restriction))
				{
					Error(property, "class %s is not compatible with property type %s", text.GetChars(),
						restriction->TypeName());
				}
			}
			*static_cast<PClass**>(addr) = cls;
		}
		else if (type->isFunctionPointer())
		{
			const FString text = GetStringConst(ex, ctx);
			*static_cast<PFunction**>(addr) = nullptr;
			if (text.Len() > 0 && text.CompareNoCase("none") != 0)
			{
				const long split = text.IndexOf("::");
				if (split <= 0 || text.IndexOf("::", split + 2) >= 0)
				{
					Error(property, "Malformed function pointer property \"%s\", must be \"Class::Function\"",
						text.GetChars());
				}
				else
				{
					const FString className = text.Left(split);
					const FString functionName = text.Mid(split + 2);
					PClass* owner = PClass::FindClass(className.GetChars());
					if (owner == nullptr)
					{
						Error(property, "Could not find class '%s'", className.GetChars());
					}
					else if (FName(functionName.GetChars(), true) == NAME_None)
					{
						Error(property, "Could not find function '%s' in class '%s'", functionName.GetChars(),
							className.GetChars());
					}
					else
					{
						PendingFunctionPointers.Push({property, owner, FName(functionName.GetChars()),
							static_cast<PFunctionPointer*>(type), static_cast<PFunction**>(addr)});
					}
				}
			}
		}
		else
		{
			Error(property, "unhandled property type %s", type->DescriptiveName());
		}
		delete ex;
	}
}

void FNXDoomCompiler::InitDefaultFunctionPointers()
{
	for (FunctionPointerProperty& entry : PendingFunctionPointers)
	{
		auto* function = dynamic_cast<PFunction*>(entry.Class->FindSymbol(entry.FunctionName, true));
		if (function != nullptr && (function->Variants.Size() == 0 ||
			(function->Variants[0].Flags & (VARF_Action | VARF_Virtual)) != 0))
		{
			// A pointer can carry neither the hidden arguments of an action
			// nor the dispatch of a virtual function.
			function = nullptr;
		}
		if (function == nullptr)
		{
			Error(entry.Node, "Could not find function '%s' in class '%s'", entry.FunctionName.GetChars(),
				entry.Class->TypeName());
			continue;
		}
		PFunction* cast = NativeFunctionPointerCast(function, entry.Type);
		if (cast == nullptr)
		{
			Error(entry.Node, "Function has incompatible types, cannot convert from '%s' to '%s'",
				PFunctionPointer::GenerateNameForError(function).GetChars(), entry.Type->DescriptiveName());
			continue;
		}
		*entry.Destination = cast;
	}
	PendingFunctionPointers.Clear();
}

// ---------------------------------------------------------------------------
// States.

FxExpression* FNXDoomCompiler::SetupActionFunction(PClass* cls, FNX_TreeNode* af, int statedefflags)
{
	if (af->NodeType == NT_ExprFuncCall)
	{
		auto* call = static_cast<FNX_ExprFuncCall*>(af);
		if (call->Function->NodeType == NT_ExprID)
		{
			const FName name = static_cast<FNX_ExprID*>(call->Function)->Identifier;
			if (name != NAME_ACS_NamedExecuteWithResult)
			{
				auto* function = dynamic_cast<PFunction*>(cls->FindSymbol(name, true));
				if (function == nullptr)
				{
					if (P_FindLineSpecial(name.GetChars()) == 0)
					{
						Error(af, "%s: action function not found in %s", name.GetChars(), cls->TypeName());
						return nullptr;
					}
				}
				else if ((function->Variants[0].Flags & VARF_Virtual) == 0 && call->Parameters == nullptr)
				{
					if ((function->Variants[0].UseFlags & statedefflags) != statedefflags)
					{
						Error(af, "Cannot use non-action function %s here.", name.GetChars());
					}
					else
					{
						if ((function->Variants[0].Flags & VARF_Private) && function->OwningClass != cls->ScriptType)
						{
							Error(af, "%s is declared private and not accessible", function->Name.GetChars());
						}
						TDeletingArray<FxExpression*> noArgs;
						return new FxVMFunctionCall(new FxSelf(af->Position()), function, noArgs, af->Position(),
							false);
					}
				}
			}
		}
	}
	return ConvertAST(cls->ScriptType, af);
}

void FNXDoomCompiler::CompileStates()
{
	static const char* const useFlagNames[] = {"Actor", "Overlay", "Weapon", "Item"};
	FStateDefinitions statedef;
	for (FNX_ClassWorkItem* c : Classes)
	{
		PClass* cls = c->ClassType()->ClassDescriptor;
		if (!IsActorClass(cls))
		{
			if (c->States.Size() > 0)
			{
				Error(c->cls, "%s: States can only be defined for actors.", cls->TypeName());
			}
			continue;
		}
		const FActorInfo* info = ActorInfo(cls);
		if (info != nullptr && info->SkipSuperSet)
		{
			statedef.MakeStateDefines(RUNTIME_CLASS(AActor));
		}
		else
		{
			statedef.MakeStateDefines(IsActorClass(cls->ParentClass) ? cls->ParentClass : nullptr);
		}

		for (FNX_States* block : c->States)
		{
			int flags = info != nullptr ? info->DefaultStateUsage : 0;
			if (block->Flags != nullptr)
			{
				flags = 0;
				FNX_Identifier* id = block->Flags;
				do
				{
					bool known = false;
					for (int i = 0; i < 4; i++)
					{
						if (id->Id == FName(useFlagNames[i]))
						{
							flags |= 1 << i;
							known = true;
						}
					}
					if (!known)
					{
						Error(id, "Unknown States qualifier %s", id->Id.GetChars());
					}
					id = static_cast<FNX_Identifier*>(id->SiblingNext);
				} while (id != block->Flags);
			}
			FNX_TreeNode* head = block->Body;
			if (head == nullptr)
			{
				continue;
			}
			FNX_TreeNode* st = head;
			do
			{
				switch (st->NodeType)
				{
				case NT_StateLabel:
					statedef.AddStateLabel(static_cast<FNX_StateLabel*>(st)->Label.GetChars());
					break;
				case NT_StateStop:
					if (!statedef.SetStop())
					{
						Error(st, "STOP before first state");
					}
					break;
				case NT_StateWait:
				case NT_StateFail:
					if (!statedef.SetWait())
					{
						Error(st, "%s before first state", st->NodeType == NT_StateWait ? "Wait" : "Fail");
					}
					break;
				case NT_StateLoop:
					if (!statedef.SetLoop())
					{
						Error(st, "LOOP before first state");
					}
					break;
				case NT_StateGoto: {
					auto* sg = static_cast<FNX_StateGoto*>(st);
					FString text;
					if (sg->Qualifier != nullptr)
					{
						text.AppendFormat("%s::", sg->Qualifier->Id.GetChars());
					}
					FNX_Identifier* part = sg->Label;
					do
					{
						if (part != sg->Label)
						{
							text += ".";
						}
						text += part->Id.GetChars();
						part = static_cast<FNX_Identifier*>(part->SiblingNext);
					} while (part != sg->Label);
					if (sg->Offset != nullptr)
					{
						const int offset = IntConstFromNode(sg->Offset, c->Type());
						if (offset < 0)
						{
							Error(sg, "GOTO offset must be positive");
						}
						else if (offset > 0)
						{
							text.AppendFormat("+%d", offset);
						}
					}
					// A missing target in the engine's own script language
					// only warns: script classes that load keep loading.
					const FScriptPosition where(sg->SourceName != nullptr ? *sg->SourceName : FString(), sg->SourceLoc);
					if (!statedef.SetGotoLabel(text.GetChars(), where, SevWarning))
					{
						Error(sg, "GOTO before first state");
					}
					break;
				}
				case NT_StateLine:
					CompileStateLine(c, cls, static_cast<FNX_StateLine*>(st), statedef, flags);
					break;
				default:
					break;
				}
				st = st->SiblingNext;
			} while (st != head);
		}
		try
		{
			FinalizeClass(cls, statedef);
		}
		catch (const CRecoverableError& error)
		{
			Error(c->cls, "%s", error.GetMessage());
		}
	}
}

void FNXDoomCompiler::CompileStateLine(FNX_ClassWorkItem* c, PClass* cls, FNX_StateLine* sl, FStateDefinitions& statedef,
	int useflags)
{
	FState state = {};
	state.UseFlags = uint8_t(useflags);
	if (sl->Sprite->Len() != 4)
	{
		Error(sl, "Sprite name must be exactly 4 characters. Found '%s'", sl->Sprite->GetChars());
	}
	else
	{
		state.sprite = GetSpriteIndex(sl->Sprite->GetChars());
	}

	FNX_Expression* duration = sl->Duration;
	if (duration->NodeType == NT_ExprFuncCall &&
		static_cast<FNX_ExprFuncCall*>(duration)->Function->NodeType == NT_ExprID &&
		static_cast<FNX_ExprID*>(static_cast<FNX_ExprFuncCall*>(duration)->Function)->Identifier == NAME_Random)
	{
		FNX_FuncParm* p = static_cast<FNX_ExprFuncCall*>(duration)->Parameters;
		if (CountNodes(p) != 2)
		{
			Error(sl, "Random duration requires exactly 2 parameters");
		}
		if (p != nullptr)
		{
			const int v1 = IntConstFromNode(p->Value, c->Type());
			const int v2 = IntConstFromNode(static_cast<FNX_FuncParm*>(p->SiblingNext)->Value, c->Type());
			state.Tics = int16_t(std::clamp(std::min(v1, v2), 0, 32767));
			state.TicRange = uint16_t(std::clamp(std::max(v1, v2) - std::min(v1, v2), 0, 65535));
		}
	}
	else
	{
		state.Tics = int16_t(IntConstFromNode(duration, c->Type()));
		state.TicRange = 0;
	}

	if (sl->StateFlags & 1)
	{
		state.StateFlags |= STF_FULLBRIGHT;
	}
	if (sl->StateFlags & 2)
	{
		state.StateFlags |= STF_FAST;
	}
	if (sl->StateFlags & 4)
	{
		state.StateFlags |= STF_SLOW;
	}
	if (sl->StateFlags & 0x10)
	{
		state.StateFlags |= STF_CANRAISE;
	}
	if (sl->StateFlags & 8)
	{
		state.StateFlags |= STF_NODELAY;
		// Only the first state after Spawn: delays its first tic; elsewhere
		// the flag is kept but does nothing.
		if (statedef.GetStateLabelIndex(NAME_Spawn) != int(statedef.PendingCount()))
		{
			Warn(sl, "NODELAY only has an effect on the first state after 'Spawn:'");
		}
	}
	if (sl->Offset != nullptr)
	{
		state.Misc1 = IntConstFromNode(sl->Offset, c->Type());
		state.Misc2 = IntConstFromNode(sl->Offset->SiblingNext, c->Type());
	}

	const FString frames = *sl->Frames;
	const int stateIndex = int(statedef.PendingCount());
	if (sl->Action != nullptr)
	{
		FxExpression* code = SetupActionFunction(cls, sl->Action, useflags);
		if (code != nullptr)
		{
			PFunction* function = CreateAnonymousFunction(cls->ScriptType, nullptr, useflags);
			state.ActionFunc = FunctionBuildList.AddFunction(OutNamespace, mVersion, function, code,
				FStringf("%s.StateFunction.%d", cls->TypeName(), stateIndex), false, stateIndex, int(frames.Len()),
				Lump);
		}
	}

	if (sl->Lights != nullptr)
	{
		FNX_ExprConstant* light = sl->Lights;
		do
		{
			AddStateLight(&state, StringConstFromNode(light, c->Type()).GetChars());
			light = static_cast<FNX_ExprConstant*>(light->SiblingNext);
		} while (light != sl->Lights);
	}
	if (statedef.AddStates(&state, frames.GetChars(), sl->Position()) < 0)
	{
		Error(sl, "Invalid frame character string '%s'", frames.GetChars());
	}
}
