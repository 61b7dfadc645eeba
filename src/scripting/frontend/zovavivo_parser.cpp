#include "scripting/frontend/zovavivo.h"

#include "scripting/frontend/zovavivo_parsing.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "console/cvars.h"
#include "console/colors.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/variables.h"
#include "scripting/frontend/actor_flags.h"
#include "simulation/actors/actor_flag_changes.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/actor_properties.h"
#include "world/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/scope_barrier.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "level/line_specials.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"

namespace zovavivo_parse
{
// Lumps being parsed, innermost last: an include of one of them would never
// end, and a chain this deep is a runaway include rather than a real mod.
TArray<int> ZovavivoLumpStack;
constexpr unsigned MaxIncludeDepth = 64;

const char* const StateLabelProperties[] = {"Spawn", "See", "Melee", "Missile", "Pain", "Death", "XDeath", "Burn",
	"Ice", "Raise", "Crash", "Crush", "Wound", "Disintegrate", "Heal"};

PSymbolTable* TargetTable(PClass* cls, PNamespace* ns)
{
	return cls != nullptr ? static_cast<PSymbolTable*>(&cls->ScriptType->MemberSymbols) : ns;
}

void AddConstant(FScanner& sc, PClass* cls, PNamespace* ns, PSymbolConstNumeric* symbol)
{
	PSymbolTable* table = TargetTable(cls, ns);
	if (table->FindSymbol(symbol->Name, false) != nullptr || table->AddSymbol(symbol) == nullptr)
	{
		FScriptPosition(sc).Message(SevError, "'%s' is already defined in '%s'.", symbol->Name.GetChars(),
			cls != nullptr ? cls->TypeName() : "Global");
		delete symbol;
	}
}

void ParseConstant(FScanner& sc, PClass* cls, PNamespace* ns)
{
	sc.MustGetAnyToken();
	const int type = sc.TokenKind;
	if (type != TK_Int && type != TK_Float)
	{
		sc.ScriptError("Numeric type required for constant");
	}
	sc.MustGetToken(TK_Identifier);
	const FName name(sc.TokenText);
	sc.MustGetToken('=');
	const ZConst value = ParseConstantExpression(sc, cls, ns);
	sc.MustGetToken(';');
	if (type == TK_Int)
	{
		const int v = value.isFloat ? int(value.d) : int(value.i);
		AddConstant(sc, cls, ns, new PSymbolConstNumeric(name, BuiltinInt32, v));
	}
	else
	{
		AddConstant(sc, cls, ns, new PSymbolConstNumeric(name, BuiltinFloat64, value.AsFloat()));
	}
}

void ParseEnum(FScanner& sc, PClass* cls, PNamespace* ns)
{
	int next = 0;
	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		sc.MustGetToken(TK_Identifier);
		const FName name(sc.TokenText);
		if (sc.CheckToken('='))
		{
			const ZConst value = ParseConstantExpression(sc, cls, ns);
			next = value.isFloat ? int(value.d) : int(value.i);
		}
		AddConstant(sc, cls, ns, new PSymbolConstNumeric(name, BuiltinInt32, next));
		next++;
		if (!sc.CheckToken(','))
		{
			sc.MustGetToken('}');
			break;
		}
	}
	sc.MustGetToken(';');
}

void ParseDamageType(FScanner& sc)
{
	sc.MustGetString();
	const FName type(sc.TokenText);
	DamageTypeDefinition definition;
	sc.MustGetToken('{');
	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		if (sc.Compare("FACTOR"))
		{
			sc.MustGetFloat();
			definition.DefaultFactor = sc.Float;
			if (sc.Float == 0)
			{
				definition.ReplaceFactor = true;
			}
		}
		else if (sc.Compare("REPLACEFACTOR"))
		{
			definition.ReplaceFactor = true;
		}
		else if (sc.Compare("NOARMOR"))
		{
			definition.NoArmor = true;
		}
		else
		{
			sc.ScriptError("Unexpected data (%s) in damagetype definition.", sc.TokenText);
		}
	}
	definition.Apply(type);
}

// The state of one actor definition while its body is read.
struct ActorDefinition
{
	PClassActor* cls = nullptr;
	Baggage bag;
	FStateDefinitions statedef;
};

void HandleActorFlag(FScanner& sc, Baggage& bag, const char* part1, const char* part2, int mod)
{
	const auto flag = FindFlag(bag.Info, part1, part2);
	if (!flag)
	{
		if (part2 == nullptr)
		{
			FScriptPosition(sc).Message(SevError, "\"%s\" is an unknown flag\n", part1);
		}
		else
		{
			FScriptPosition(sc).Message(SevError, "\"%s.%s\" is an unknown flag\n", part1, part2);
		}
		return;
	}
	AActor* defaults = GetDefaultByType(bag.Info);
	if (flag->structoffset == -1)
	{
		HandleDeprecatedFlags(defaults, mod == '+', int(flag->flagbit));
	}
	else
	{
		ModActorFlag(defaults, *flag, mod == '+');
	}
}

void ParseUserVariable(FScanner& sc, ActorDefinition& def, PNamespace* ns)
{
	// A compiled class's size is fixed; a field added to it would lie
	// outside the objects the engine allocates.
	if (!def.cls->RuntimeDefined)
	{
		sc.ScriptError("Native classes may not have user variables");
	}
	sc.MustGetAnyToken();
	PType* type = nullptr;
	if (sc.TokenKind == TK_Int)
	{
		type = BuiltinInt32;
	}
	else if (sc.TokenKind == TK_Float)
	{
		type = BuiltinFloat64;
	}
	else
	{
		sc.ScriptError("User variables must be of type 'int' or 'float'");
	}
	sc.MustGetToken(TK_Identifier);
	const FString name = sc.TokenText;
	if (name.Len() < 6 || strncasecmp(name.GetChars(), "user_", 5) != 0)
	{
		sc.ScriptError("User variable names must begin with \"user_\"");
	}
	const FName symbolName(name.GetChars());
	if (def.cls->FindSymbol(symbolName, true) != nullptr)
	{
		sc.ScriptError("'%s' is already defined in '%s' or one of its ancestors.", name.GetChars(),
			def.cls->TypeName());
	}
	if (sc.CheckToken('['))
	{
		const ZConst size = ParseConstantExpression(sc, def.cls, ns);
		int64_t count = size.isFloat ? int64_t(size.d) : size.i;
		sc.MustGetToken(']');
		if (size.isFloat || count < 1)
		{
			FScriptPosition(sc).Message(SevError, "Array size must be positive");
			count = 1;
		}
		// The class size is a 32-bit count of bytes.
		else if (uint64_t(count) * type->Size >= (uint64_t(1) << 31))
		{
			FScriptPosition(sc).Message(SevError, "Array size overflow. Total size must be less than 2GB");
			count = 1;
		}
		type = NewArray(type, unsigned(count));
	}
	sc.MustGetToken(';');
	if (def.cls->ScriptType->AddField(symbolName, type, VARF_Play) == nullptr)
	{
		FScriptPosition(sc).Message(SevError, "'%s' is already defined in '%s'.", name.GetChars(), def.cls->TypeName());
	}
}

bool IsStateLabelProperty(const FString& name)
{
	for (const char* label : StateLabelProperties)
	{
		if (name.CompareNoCase(label) == 0)
		{
			return true;
		}
	}
	return false;
}

void ParseStateAssignment(FScanner& sc, ActorDefinition& def, const FString& label)
{
	if (!sc.GetToken() || sc.Crossed)
	{
		sc.UnGet();
		def.statedef.SetStateLabel(label.GetChars(), nullptr);
		return;
	}
	if (sc.TokenKind == TK_IntConst && sc.Number == 0)
	{
		def.statedef.SetStateLabel(label.GetChars(), nullptr);
		return;
	}
	if (sc.TokenKind == TK_Identifier && sc.Compare("PARENT"))
	{
		sc.MustGetString();
		FString target = sc.TokenText;
		while (sc.CheckToken('.'))
		{
			sc.MustGetString();
			target += "."; target += sc.TokenText;
		}
		int offset = 0;
		if (sc.CheckToken('+'))
		{
			sc.MustGetNumber();
			offset = sc.Number;
		}
		auto* parent = static_cast<PClassActor*>(def.cls->ParentClass);
		FState* state = FindStateByString(parent, target.GetChars(), true);
		if (state == nullptr && offset > 0)
		{
			FScriptPosition(sc).Message(SevError, "Attempt to get invalid state from actor %s\n", parent->TypeName());
		}
		else if (state != nullptr)
		{
			state += offset;
		}
		def.statedef.SetStateLabel(label.GetChars(), state);
		return;
	}
	sc.ScriptError("Invalid state assignment");
}

// A property declared by a script class: its variables in order, each read
// as its type wants.
void ParseDeclaredProperty(FScanner& sc, ActorDefinition& def, PProperty* prop)
{
	AActor* defaults = GetDefaultByType(def.cls);
	for (unsigned i = 0; i < prop->Variables.Size(); i++)
	{
		if (i > 0)
		{
			sc.MustGetToken(',');
		}
		PField* field = prop->Variables[i];
		if (field == nullptr)
		{
			continue;
		}
		uint8_t* base = (field->Flags & VARF_Meta) ? def.cls->MetaBlock : reinterpret_cast<uint8_t*>(defaults);
		void* addr = base + field->Offset;
		PType* type = field->Type;
		if (type == BuiltinBool)
		{
			*static_cast<bool*>(addr) = sc.CheckNumber() ? sc.Number != 0 : true;
		}
		else if (type == BuiltinName)
		{
			sc.MustGetString();
			*static_cast<FName*>(addr) = FName(sc.TokenText);
		}
		else if (type == BuiltinSound)
		{
			sc.MustGetString();
			*static_cast<int*>(addr) = ScriptFindSound(sc.TokenText);
		}
		else if (type == BuiltinColor)
		{
			if (sc.CheckNumber())
			{
				*static_cast<int*>(addr) = sc.Number;
			}
			else
			{
				sc.MustGetString();
				FScriptPosition position(sc);
				*static_cast<int*>(addr) = V_GetColor(sc.TokenText, &position);
			}
		}
		// A number is the whole value: the flag that so often follows on the
		// next line ("Mass 100" then "+SHOOTABLE") must not continue it as a
		// sum. Named constants and bracketed sums are constant expressions.
		else if (type->isIntCompatible())
		{
			if (sc.CheckNumber())
			{
				type->SetValue(addr, sc.Number);
				continue;
			}
			const ZConst value = ParseConstantExpression(sc, def.cls, def.bag.Namespace);
			type->SetValue(addr, value.isFloat ? int(value.d) : int(value.i));
		}
		else if (type->isFloat())
		{
			if (sc.CheckFloat())
			{
				type->SetValue(addr, sc.Float);
				continue;
			}
			type->SetValue(addr, ParseConstantExpression(sc, def.cls, def.bag.Namespace).AsFloat());
		}
		else if (type == BuiltinString)
		{
			sc.MustGetToken(TK_StringConst);
			*static_cast<FString*>(addr) = sc.TokenText;
		}
		else if (type->isClassPointer())
		{
			sc.MustGetString();
			const FString text = sc.TokenText;
			PClass* restriction = static_cast<PClassPointer*>(type)->RestrictedTo;
			PClass* cls = nullptr;
			if (text.Len() > 0 && text.CompareNoCase("none") != 0)
			{
				cls = PClass::FindClass(text.GetChars());
				if (cls == nullptr)
				{
					cls = restriction->FindClassTentative(FName(text.GetChars()));
				}
				else if (!cls->IsDescendantOf(restriction))
				{
					sc.ScriptError("class %s is not compatible with property type %s", text.GetChars(),
						restriction->TypeName());
				}
			}
			*static_cast<PClass**>(addr) = cls;
		}
		else
		{
			sc.ScriptError("unhandled property type %s", type->DescriptiveName());
		}
	}
}

void ParseProperty(FScanner& sc, ActorDefinition& def, const FString& name)
{
	FPropertyInfo* prop = FindProperty(name.GetChars());
	if (prop != nullptr)
	{
		PClass* owner = PClass::FindClass(prop->clsname);
		if (owner != nullptr && !def.cls->IsDescendantOf(owner))
		{
			sc.ScriptError("'%s' requires an actor of type '%s'\n", name.GetChars(), prop->clsname);
		}
		try
		{
			ParsePropertyParams(sc, prop, GetDefaultByType(def.cls), def.bag);
		}
		catch (const CRecoverableError& error)
		{
			sc.ScriptError("%s", error.GetMessage());
		}
		return;
	}
	if (IsStateLabelProperty(name))
	{
		ParseStateAssignment(sc, def, name);
		return;
	}
	FString symbolName = "@property@";
	symbolName += name;
	auto* declared = dynamic_cast<PProperty*>(def.cls->FindSymbol(FName(symbolName.GetChars()), true));
	if (declared == nullptr)
	{
		sc.ScriptError("'%s' is an unknown actor property\n", name.GetChars());
	}
	ParseDeclaredProperty(sc, def, declared);
}
}

PClassActor* DecoDerivedClass(const FScriptPosition& sc, PClassActor* parent, FName typeName)
{
	if (parent->ScriptType == nullptr)
	{
		I_Error("Tried to define class '%s' without definition of parent class '%s'.", typeName.GetChars(),
			parent->TypeName());
	}
	const VersionInfo& version = parent->ScriptType->Version;
	if (version.major > 2 || (version.major == 2 && (version.minor != 0 || version.revision != 0)))
	{
		sc.Message(SevError, "Parent class %s of %s not accessible to ZOVAVIVO", parent->TypeName(),
			typeName.GetChars());
	}
	for (VMFunction* function : parent->Virtuals)
	{
		if (function != nullptr && (function->VarFlags & VARF_Abstract) != 0)
		{
			sc.Message(SevError, "Parent class %s of %s cannot have abstract functions.", parent->TypeName(),
				typeName.GetChars());
			break;
		}
	}
	bool created = false;
	PClassActor* type = parent->CreateDerivedClass(typeName, parent->InstanceSize, &created);
	if (type == nullptr)
	{
		FString newName = typeName.GetChars();
		FString file = sc.SourceFile.GetChars();
		file.Substitute(":", "@");
		newName += "@"; newName += file;
		if (strictzovavivo)
		{
			sc.Message(SevError, "Tried to define class '%s' more than once.", typeName.GetChars());
		}
		else
		{
			sc.Message(SevWarning, "Tried to define class '%s' more than once. Renaming class to '%s'",
				typeName.GetChars(), newName.GetChars());
		}
		type = parent->CreateDerivedClass(FName(newName.GetChars()), parent->InstanceSize, &created);
		if (type == nullptr)
		{
			I_Error("Tried to define class '%s' more than twice in the same file.", typeName.GetChars());
		}
	}
	if (type->ScriptType == nullptr)
	{
		type->ScriptType = NewClassType(type);
	}
	if (created)
	{
		InitializeActorDefaults(type);
		type->ScriptType->ObjectScope =
			FScopeBarrier::ChangeSideInObjectFlags(type->ScriptType->ObjectScope, FScopeBarrier::Side_Play);
	}
	return type;
}

PClassActor* CreateNewActor(const FScriptPosition& sc, FName typeName, FName parentName)
{
	PClassActor* actor = RUNTIME_CLASS(AActor);
	PClassActor* parent = actor;
	if (parentName != NAME_None)
	{
		parent = PClass::FindClass(parentName);
		if (parent != nullptr && parent->FindParentClass(typeName) != nullptr)
		{
			sc.Message(SevError, "'%s' inherits from a class with the same name", typeName.GetChars());
		}
		if (parent == nullptr || !parent->IsDescendantOf(actor) || parent->IsPlaceholder())
		{
			sc.Message(SevError, "Parent type '%s' not found in %s", parentName.GetChars(), typeName.GetChars());
			parent = actor;
		}
	}
	PClassActor* type = DecoDerivedClass(sc, parent, typeName);
	type->FromActorDefinitions = true;
	ActorInfo(type)->DoomEdNum = -1;
	return type;
}

namespace zovavivo_parse
{
void ParseActor(FScanner& sc, PNamespace* ns)
{
	sc.MustGetToken(TK_Identifier);
	FString typeName = sc.TokenText;
	FString parentName;
	FString replaceName;
	if (sc.CheckToken(':'))
	{
		sc.MustGetToken(TK_Identifier);
		parentName = sc.TokenText;
	}
	if (sc.CheckString("replaces"))
	{
		sc.MustGetToken(TK_Identifier);
		replaceName = sc.TokenText;
		if (replaceName.CompareNoCase(typeName) == 0)
		{
			sc.ScriptError("Cannot replace class %s with itself", typeName.GetChars());
		}
	}
	int doomEdNum = -1;
	if (sc.CheckNumber())
	{
		doomEdNum = sc.Number;
		if (doomEdNum < -1 || doomEdNum > 32767)
		{
			FScriptPosition(sc).Message(SevError, "DoomEdNum must be in the range [-1,32767]");
			doomEdNum = -1;
		}
	}
	if (sc.CheckString("native"))
	{
		sc.ScriptError("Cannot define native classes in ZOVAVIVO");
	}

	ActorDefinition def;
	try
	{
		const FScriptPosition position(sc);
		def.cls = CreateNewActor(position, FName(typeName.GetChars()),
			parentName.IsEmpty() ? NAME_None : FName(parentName.GetChars()));
		ActorInfo(def.cls)->DoomEdNum = int16_t(doomEdNum > 0 ? doomEdNum : -1);
		def.cls->SourceName = FName(fileSystem.GetFileFullPath(sc.ScriptLump).c_str());
		if (!SetReplacement(def.cls, replaceName.IsEmpty() ? NAME_None : FName(replaceName.GetChars())))
		{
			position.Message(SevError, "Replaced type '%s' not found for %s", replaceName.GetChars(),
				def.cls->TypeName());
		}
		ResetBaggage(&def.bag, def.cls);
		def.bag.fromZovavivo = true;
		def.bag.Version = {2, 0, 0};
		def.bag.Namespace = ns;
		def.bag.Info = def.cls;
		def.bag.Lumpnum = sc.ScriptLump;
		def.statedef.MakeStateDefines(static_cast<PClassActor*>(def.cls->ParentClass));
	}
	catch (const CRecoverableError& error)
	{
		sc.ScriptError("%s", error.GetMessage());
	}
	sc.MustGetToken('{');

	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		if (sc.TokenKind == '+' || sc.TokenKind == '-')
		{
			const int mod = sc.TokenKind;
			sc.MustGetString();
			FString part1 = sc.TokenText;
			FString part2;
			if (sc.CheckToken('.'))
			{
				sc.MustGetString();
				part2 = sc.TokenText;
			}
			HandleActorFlag(sc, def.bag, part1.GetChars(), part2.IsEmpty() ? nullptr : part2.GetChars(), mod);
		}
		else if (sc.TokenKind == TK_Const)
		{
			ParseConstant(sc, def.cls, ns);
		}
		else if (sc.TokenKind == TK_Enum)
		{
			ParseEnum(sc, def.cls, ns);
		}
		else if (sc.TokenKind == TK_Var)
		{
			ParseUserVariable(sc, def, ns);
		}
		else if (sc.TokenKind == TK_States)
		{
			ParseZovavivoStates(sc, def.cls, def.statedef, def.bag);
			def.bag.StateSet = true;
		}
		else if (sc.TokenKind == TK_Identifier)
		{
			FString name = sc.TokenText;
			if (sc.CheckToken('.'))
			{
				sc.MustGetToken(TK_Identifier);
				name += "."; name += sc.TokenText;
			}
			ParseProperty(sc, def, name);
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in definition of '%s'", sc.TokenText, def.cls->TypeName());
		}
	}
	if (def.bag.DropItemSet)
	{
		ActorInfo(def.cls)->DropItems = def.bag.DropItemList;
	}
	try
	{
		FinalizeClass(def.cls, def.statedef);
	}
	catch (const CRecoverableError& error)
	{
		sc.ScriptError("%s", error.GetMessage());
	}
}

void ParseInclude(FScanner& sc, PNamespace* ns)
{
	sc.MustGetString();
	const FString name = sc.TokenText;
	const int includer = fileSystem.GetFileContainer(sc.ScriptLump);
	const int lump = fileSystem.CheckNumForFullName(name.GetChars(), true);
	if (lump < 0)
	{
		sc.ScriptError("Could not find script lump '%s'", name.GetChars());
	}
	// The engine's own definitions must not be replaced by a mod's file of
	// the same name.
	if (fileSystem.IsEngineArchive(includer) && (Args == nullptr || !Args->CheckParm("-allowzovavivocrossincludes")) &&
		fileSystem.GetFileContainer(lump) != includer)
	{
		I_Error("File %s is overriding core lump %s.",
			fileSystem.GetResourceFileFullName(fileSystem.GetFileContainer(lump)), name.GetChars());
	}
	if (ZovavivoLumpStack.Find(lump) < ZovavivoLumpStack.Size())
	{
		sc.ScriptError("Recursive #include of %s", name.GetChars());
	}
	if (ZovavivoLumpStack.Size() >= MaxIncludeDepth)
	{
		sc.ScriptError("#include nested too deeply (limit 64)");
	}
	FScanner included(lump);
	ParseZovavivo(included, ns);
}
}

void ParseZovavivo(FScanner& sc, PNamespace* ns)
{
	using namespace zovavivo_parse;
	struct StackEntry
	{
		explicit StackEntry(int lump) { ZovavivoLumpStack.Push(lump); }
		~StackEntry() { ZovavivoLumpStack.Pop(); }
	} entry(sc.ScriptLump);

	sc.SetCMode(true);
	while (sc.GetToken())
	{
		if (sc.TokenKind == ';')
		{
			sc.ScriptError("Unexpected ';'");
		}
		else if (sc.TokenKind == TK_Const)
		{
			ParseConstant(sc, nullptr, ns);
		}
		else if (sc.TokenKind == TK_Enum)
		{
			ParseEnum(sc, nullptr, ns);
		}
		else if (sc.Compare("#include"))
		{
			ParseInclude(sc, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("ACTOR"))
		{
			ParseActor(sc, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("DAMAGETYPE"))
		{
			ParseDamageType(sc);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("PICKUP"))
		{
			ParseOldDecoration(sc, DEF_Pickup, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("BREAKABLE"))
		{
			ParseOldDecoration(sc, DEF_BreakableDecoration, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("PROJECTILE"))
		{
			ParseOldDecoration(sc, DEF_Projectile, ns);
		}
		else if (sc.TokenKind == TK_Identifier)
		{
			// A plain decoration starts with its own name.
			sc.UnGet();
			ParseOldDecoration(sc, DEF_Decoration, ns);
		}
		else
		{
			sc.ScriptError("Unexpected '%s'", sc.TokenText);
		}
	}
}

void ParseAllZovavivo()
{
	using namespace zovavivo_parse;
	ZovavivoLumpStack.Clear();
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("ZOVAVIVO", &lastLump)) != -1)
	{
		FScanner sc(lump);
		const int file = fileSystem.GetFileContainer(lump);
		PNamespace* ns = fileSystem.IsEngineArchive(file) ? Namespaces.GlobalNamespace : Namespaces.NewNamespace(file);
		ParseZovavivo(sc, ns);
	}
}
