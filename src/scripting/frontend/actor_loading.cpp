#include "scripting/frontend/actor_loading.h"

#include <memory>

#include "console/cvars.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "level/events.h"
#include "world/world_state.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/game_compiler.h"
#include "scripting/frontend/parser.h"
#include "world/sprites.h"
#include "scripting/frontend/zovavivo.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "world/state_labels.h"
#include "simulation/movement/bots/bot_weapons.h"
#include "utility/cycle_timer.h"
#include "utility/engine_errors.h"

CVAR(Bool, warningstoerrors, false, Archived | GlobalSection)

namespace
{
const char* const ActorLabels[] = {"Spawn", "See", "Melee", "Missile", "Pain", "Death", "Wound", "Raise", "Yes", "No",
	"Greetings"};
const char* const WeaponLabels[] = {"Ready", "Deselect", "Select", "Fire", "AltFire", "Hold", "AltHold", "Flash",
	"AltFlash"};
const char* const ItemLabels[] = {"Pickup", "Drop", "Use"};

// Unresolved labels are stored as small numbers in the state slot until the
// class is finished; a real state never lives that low.
constexpr intptr_t UnresolvedLabelLimit = 65536;

void CheckStateLabel(PClassActor* cls, const FStateLabel& label, int useflag, const char* text)
{
	const FState* state = label.State;
	if (state != nullptr)
	{
		if (reinterpret_cast<intptr_t>(state) < UnresolvedLabelLimit)
		{
			I_Error("Bad state label %s in actor %s", label.Name.GetChars(), cls->TypeName());
		}
		if ((state->UseFlags & useflag) == 0)
		{
			GetStateSource(state).Message(SevError,
				"%s references state %s as %s state, but this state is not flagged for use as %s.\n",
				cls->TypeName(), FState::StaticGetStateName(state).GetChars(), label.Name.GetChars(), text);
		}
	}
	if (label.Children != nullptr)
	{
		for (int i = 0; i < label.Children->Count; i++)
		{
			CheckStateLabel(cls, label.Children->Entries()[i], useflag, text);
		}
	}
}

template<size_t N>
void CheckLabels(PClassActor* cls, const char* const (&labels)[N], int useflag, const char* text)
{
	FStateLabels* list = GetStateLabelList(cls);
	if (list == nullptr)
	{
		return;
	}
	for (const char* name : labels)
	{
		const FStateLabel* label = list->FindLabel(FName(name));
		if (label != nullptr)
		{
			CheckStateLabel(cls, *label, useflag, text);
		}
	}
}

// Old-style definitions may not reach state code that reads user variables
// through an item or weapon chain: those run with the owner as self, which
// has no such variables.
template<size_t N>
void CheckUnsafeChains(PClassActor* cls, const char* const (&labels)[N])
{
	TArray<const FState*> seen;
	for (const char* label : labels)
	{
		const FState* state = FindStateByString(cls, label, true);
		while (state != nullptr && seen.Find(state) == seen.Size())
		{
			seen.Push(state);
			if (state->ActionFunc != nullptr && state->ActionFunc->Unsafe)
			{
				GetStateSource(state).Message(SevError,
					"Unsafe state call in state %s which accesses user variables, reached by %s.%s.\n",
					FState::StaticGetStateName(state).GetChars(), cls->TypeName(), label);
			}
			state = state->NextState;
		}
	}
}

void CheckStates(PClassActor* cls)
{
	PClass* weapon = PClass::FindClass("Weapon");
	PClass* customInventory = PClass::FindClass("CustomInventory");
	PClass* stateProvider = PClass::FindClass("StateProvider");
	const bool isWeapon = weapon != nullptr && cls->IsDescendantOf(weapon);
	const bool isItem = !isWeapon && customInventory != nullptr && cls->IsDescendantOf(customInventory);

	CheckLabels(cls, ActorLabels, SUF_ACTOR, "actor sprites");
	if (isWeapon)
	{
		CheckLabels(cls, WeaponLabels, SUF_WEAPON, "weapon sprites");
	}
	else if (isItem)
	{
		CheckLabels(cls, ItemLabels, SUF_ITEM, "CustomInventory state chain");
	}

	const FStateBlock block = GetOwnedStates(cls);
	for (int i = 0; i < block.NumOwnedStates; i++)
	{
		const FState* state = &block.States[i];
		if (state->NextState != nullptr && (state->UseFlags & ~state->NextState->UseFlags) != 0)
		{
			GetStateSource(state).Message(SevError, "State %s links to a state with incompatible restrictions.\n",
				FState::StaticGetStateName(state).GetChars());
		}
	}

	if (cls->FromActorDefinitions && stateProvider != nullptr && cls->IsDescendantOf(stateProvider))
	{
		if (isWeapon && cls->InstanceSize != weapon->InstanceSize)
		{
			CheckUnsafeChains(cls, WeaponLabels);
		}
		else if (isItem && cls->InstanceSize != customInventory->InstanceSize)
		{
			CheckUnsafeChains(cls, ItemLabels);
		}
	}
}

void CheckDefaults(PClassActor* cls)
{
	AActor* defaults = GetDefaultByType(cls);
	if ((defaults->bounceflags & (BOUNCE_ALLOWBOUNCEONACTORS | BOUNCE_BOUNCEONACTORS)) != 0)
	{
		defaults->flags2 |= MF2_CANPASS;
	}
	const FActorInfo* info = ActorInfo(cls);
	for (const FDropItem* item = info != nullptr ? info->DropItems : nullptr; item != nullptr; item = item->Next)
	{
		if (item->Name != NAME_None && item->Name.GetChars()[0] != 0 && PClass::FindClass(item->Name) == nullptr)
		{
			Printf("\034IUndefined drop item class %s referenced from actor %s\n", item->Name.GetChars(),
				cls->TypeName());
			FScriptPosition::WarningCount++;
		}
	}
}

// Every actor class, last defined first, so that a placeholder made into a
// plain actor is settled before anything derived from it is looked at.
void PostprocessActorClasses()
{
	PClass* actor = RUNTIME_CLASS(AActor);
	for (int i = int(PClass::AllClasses.Size()) - 1; i >= 0; i--)
	{
		PClass* cls = PClass::AllClasses[unsigned(i)];
		if (!cls->IsDescendantOf(actor))
		{
			continue;
		}
		if (cls->IsPlaceholder())
		{
			if (cls->IsOptional)
			{
				Printf("\034IClass %s referenced but not defined\n", cls->TypeName());
				FScriptPosition::WarningCount++;
				cls->SetParentClass(actor);
				cls->InstanceSize = actor->InstanceSize;
			}
			else
			{
				Printf("\034GClass %s referenced but not defined\n", cls->TypeName());
				FScriptPosition::ErrorCount++;
			}
			continue;
		}
		if (cls->DefaultsBlock == nullptr)
		{
			Printf("\034GNo ActorInfo defined for class '%s'\n", cls->TypeName());
			FScriptPosition::ErrorCount++;
			continue;
		}
		CheckStates(cls);
		CheckDefaults(cls);
	}
}
}

// ---------------------------------------------------------------------------
// Loading.

void ParseScripts()
{
	FScriptPosition::WarningCount = 0;
	FScriptPosition::ErrorCount = 0;
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("FENNIC", &lastLump)) != -1)
	{
		auto state = std::make_unique<FNXParseState>();
		PNamespace* ns = ParseOneScript(lump, *state);
		auto symbols = std::make_unique<PSymbolTable>();
		{
			FNXDoomCompiler compiler(*state, nullptr, *symbols, ns, lump, state->ParseVersion);
			compiler.Compile();
		}
		if (FScriptPosition::ErrorCount > 0)
		{
			I_Error("%d errors, %d warnings while compiling %s", FScriptPosition::ErrorCount,
				FScriptPosition::WarningCount, fileSystem.GetFileFullPath(lump).c_str());
		}
		if (FScriptPosition::WarningCount > 0)
		{
			Printf("\034I%d warnings while compiling %s\n", FScriptPosition::WarningCount,
				fileSystem.GetFileFullPath(lump).c_str());
		}
	}
}

void LoadActors()
{
	cycle_t timer;
	timer.Reset();
	timer.Clock();
	FScriptPosition::ErrorCount = 0;
	FScriptPosition::WarningCount = 0;

	InitThingdef();

	FScriptPosition::OptionalErrorsAreErrors = true;
	ParseScripts();
	FScriptPosition::OptionalErrorsAreErrors = strictzovavivo;
	ParseAllZovavivo();

	SynthesizeFlagFields();
	FunctionBuildList.Build();

	const int errors = FScriptPosition::ErrorCount;
	const int warnings = FScriptPosition::WarningCount;
	if (errors > 0)
	{
		if (warnings == 0)
		{
			I_Error("%d errors while parsing scripts", errors);
		}
		I_Error("%d errors, %d warnings while parsing scripts", errors, warnings);
	}
	if (warnings > 0)
	{
		if (warningstoerrors)
		{
			I_Error("%d warnings while parsing scripts\n", warnings);
		}
		Printf("\034I%d warnings while parsing scripts\n", warnings);
	}

	FScriptPosition::ErrorCount = 0;
	FScriptPosition::WarningCount = 0;
	PostprocessActorClasses();
	if (FScriptPosition::ErrorCount > 0)
	{
		I_Error("%d errors during actor postprocessing", FScriptPosition::ErrorCount);
	}
	// The tree is final now; the scene's worker asks the descendant test
	// too, which must then only read.
	PClass::LinkAllClasses();

	timer.Unclock();
	if (!batchrun)
	{
		Printf("script parsing took %.2f ms\n", timer.TimeMS());
	}
	PClass::bVMOperational = true;
	ClearStateSourceLines();
}

void StaticInitActorClasses()
{
	ResetSpriteTable();
	if (!batchrun)
	{
		Printf("LoadActors: Load actor definitions.\n");
	}
	ClearStrifeTypes();
	LoadActors();
	InitBotStuff();
	CollectActorClasses();
	InitAltHudIcons();
	// Static handlers live as long as the program; map handlers come with
	// each level.
	staticEventManager.InitStaticHandlers(Level, false);
}

// ---------------------------------------------------------------------------
// Shared with the compilers.

void FinalizeClass(PClass* cls, FStateDefinitions& statedef)
{
	if (!cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		return;
	}
	AActor* defaults = GetDefaultByType(cls);
	try
	{
		statedef.FinishStates(cls);
	}
	catch (const CRecoverableError&)
	{
		statedef.MakeStateDefines(nullptr);
		throw;
	}
	statedef.InstallStates(cls, defaults);
	statedef.MakeStateDefines(nullptr);

	PClass* inventory = PClass::FindClass("Inventory");
	if (inventory != nullptr && cls->IsDescendantOf(inventory))
	{
		defaults->flags |= MF_SPECIAL;
	}
	PClass* weapon = PClass::FindClass("Weapon");
	if (weapon == nullptr || !cls->IsDescendantOf(weapon) || cls->IsAbstract)
	{
		return;
	}
	static const char* const required[][2] = {
		{"Ready", "Weapon %s doesn't define a ready state."},
		{"Select", "Weapon %s doesn't define a select state."},
		{"Deselect", "Weapon %s doesn't define a deselect state."},
		{"Fire", "Weapon %s doesn't define a fire state."},
	};
	int defined = 0;
	for (const auto& entry : required)
	{
		defined += FindState(cls, FName(entry[0])) != nullptr;
	}
	if (defined == 0 || defined == 4)
	{
		return;
	}
	for (const auto& entry : required)
	{
		if (FindState(cls, FName(entry[0])) == nullptr)
		{
			I_Error(entry[1], cls->TypeName());
		}
	}
}

FScriptPosition GetStateSource(const FState* state)
{
	FScriptPosition position = GetStateSourceLine(state);
	if (position.SourceFile == NAME_None)
	{
		return FScriptPosition("unknown file", 0);
	}
	return position;
}

void SetImplicitArgs(TArray<PType*>* args, TArray<uint32_t>* argflags, TArray<FName>* argnames, PContainerType* cls,
	uint32_t funcflags, int useflags)
{
	if (funcflags & VARF_Method)
	{
		if (args != nullptr)
		{
			args->Push(NewPointer(cls, (funcflags & VARF_ReadOnly) != 0));
		}
		if (argflags != nullptr)
		{
			argflags->Push(VARF_Implicit | VARF_ReadOnly);
		}
		if (argnames != nullptr)
		{
			argnames->Push(NAME_self);
		}
	}
	if ((funcflags & VARF_Action) == 0)
	{
		return;
	}
	if (args != nullptr)
	{
		// A weapon's or item's action runs with the owning actor as self and
		// the weapon or item itself as invoker.
		if (useflags & (SUF_WEAPON | SUF_ITEM))
		{
			args->Insert(0, NewPointer(RUNTIME_CLASS(AActor)));
		}
		else
		{
			args->Push(NewPointer(cls));
		}
		args->Push(NewPointer(NewStruct(FName("FStateParamInfo"), nullptr, true)));
	}
	if (argflags != nullptr)
	{
		argflags->Push(VARF_Implicit | VARF_ReadOnly);
		argflags->Push(VARF_Implicit | VARF_ReadOnly);
	}
	if (argnames != nullptr)
	{
		argnames->Push(FName("invoker"));
		argnames->Push(FName("stateinfo"));
	}
}

PFunction* CreateAnonymousFunction(PContainerType* containingclass, PType* returntype, int useflags)
{
	TArray<PType*> rets;
	TArray<PType*> args;
	TArray<uint32_t> argflags;
	TArray<FName> argnames;
	if (returntype != nullptr)
	{
		rets.Push(returntype);
	}
	const bool action = (useflags & (SUF_OVERLAY | SUF_WEAPON | SUF_ITEM)) != 0;
	const uint32_t funcflags = action ? VARF_Method | VARF_Action : VARF_Method;
	SetImplicitArgs(&args, &argflags, &argnames, containingclass, funcflags, useflags);
	auto* sym = new PFunction(containingclass, NAME_None);
	sym->AddVariant(NewPrototype(rets, args), argflags, argnames, nullptr, int(funcflags | VARF_Play), useflags);
	return sym;
}

void CreateDamageFunction(PNamespace* ns, const VersionInfo& version, PClassActor* cls, AActor* defaults,
	FxExpression* expression, bool fromZovavivo, int lumpnum)
{
	if (expression == nullptr)
	{
		defaults->DamageFunc = nullptr;
		return;
	}
	const FScriptPosition position = expression->ScriptPosition;
	auto* value = new FxReturnStatement(new FxIntCast(expression, true), position);
	PFunction* function = CreateAnonymousFunction(cls->ScriptType, BuiltinInt32, 0);
	defaults->DamageFunc = FunctionBuildList.AddFunction(ns, version, function, value,
		FStringf("%s.DamageFunction", cls->TypeName()), fromZovavivo, -1, 0, lumpnum);
}
