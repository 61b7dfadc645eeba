#include "console/cvars.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/dispatch.h"
#include "console/tab_completion.h"
#include "utility/cmdlib.h"
#include "console/cvar_callbacks.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "utility/system_hooks.h"

// Built before, and torn down after, every ordinary static object, so a
// variable made or destroyed by any static initialiser finds the map alive.
__attribute__((init_priority(101))) TMap<FName, FBaseCVar*> cvarMap;

bool FBaseCVar::m_UseCallback;
bool FBaseCVar::m_DoNoSet;

namespace
{

ConsoleCallbacks* installedCallbacks;
void (*addCollectorMarker)(void (*marker)()) = nullptr;

// A change queued by latching. The text of a string value is a private copy.
struct FLatchedValue
{
	FBaseCVar* variable;
	UCVarValue value;
	ECVarType type;
	bool unsafe;
};

TArray<FLatchedValue> PendingCVarChanges;

// The variables changed while callbacks were off since
// RememberChangesForCallbacks, by name: a variable made at run time may be
// replaced before EnableCallbacks.
bool rememberingChanges = false;
TArray<FName> changedWhileCallbacksOff;

void FreeLatchedText(FLatchedValue& change)
{
	if (change.type == ECVarType::String)
	{
		delete[] const_cast<char*>(change.value.String);
		change.value.String = nullptr;
	}
}

// Frees the queued texts at program exit.
struct PendingChangesOwner
{
	~PendingChangesOwner()
	{
		for (unsigned i = 0; i < PendingCVarChanges.Size(); i++)
		{
			FreeLatchedText(PendingCVarChanges[i]);
		}
		PendingCVarChanges.Clear();
	}
} pendingChangesOwner;

CVarRegistration* registryHead;
CVarRegistration* registryTail;

// The variables a variable is replaced by, or the declared slots that hold a
// variable being destroyed, must not keep a pointer to it.
void ForgetVariable(FBaseCVar* variable)
{
	for (CVarRegistration* entry = registryHead; entry != nullptr; entry = entry->next)
	{
		if (*entry->record->slot == variable)
		{
			*entry->record->slot = nullptr;
		}
	}
	for (unsigned i = 0; i < PendingCVarChanges.Size();)
	{
		if (PendingCVarChanges[i].variable == variable)
		{
			FreeLatchedText(PendingCVarChanges[i]);
			PendingCVarChanges.Delete(i);
		}
		else
		{
			i++;
		}
	}
}

// A variable made at run time is reachable only through cvarMap, which goes
// at exit; a declared one keeps its slot. They are freed by an exit hook that
// is installed when the first one is made: installed after every static
// object a variable's destructor touches (cvarMap, the name table, the pending
// changes), it runs before those are torn down.
void FreeRunTimeVariables()
{
	DestroyCVarsFlagged(CVarFlags::CreatedAtRunTime);
}

void FreeRunTimeVariablesAtExit()
{
	static bool installed = false;
	if (!installed)
	{
		installed = true;
		std::atexit(FreeRunTimeVariables);
	}
}

// Snapshot of the registered names, so callbacks may create and destroy
// variables while every variable is visited.
TArray<FName> RegisteredNames()
{
	TArray<FName> names;
	for (auto& pair : cvarMap)
	{
		if (pair.Value != nullptr)
		{
			names.Push(pair.Key);
		}
	}
	return names;
}

FBaseCVar* RegisteredVariable(FName name)
{
	FBaseCVar** entry = cvarMap.CheckKey(name);
	return entry != nullptr ? *entry : nullptr;
}

}

CVarRegistration::CVarRegistration(const CVarRegistryEntry* entry) : record(entry)
{
	if (registryTail == nullptr)
	{
		registryHead = this;
	}
	else
	{
		registryTail->next = this;
	}
	registryTail = this;
}

// ---------------------------------------------------------------------------
// Construction and destruction.

FBaseCVar::FBaseCVar(const char* varName, uint32_t varFlags, Callback function, const char* help)
{
	const bool named = varName != nullptr && varName[0] != '\0';
	if (named && (varFlags & CVarFlags::ServerInfo) && strlen(varName) > MAX_SERVERINFO_NAME_LENGTH)
	{
		I_FatalError("Name of the server console variable \"%s\" is too long.\n"
					 "Its length should not exceed %zu characters.\n",
			varName, MAX_SERVERINFO_NAME_LENGTH);
	}
	if (varFlags & CVarFlags::CreatedAtRunTime)
	{
		FreeRunTimeVariablesAtExit();
	}
	callback = function;
	description = help;

	if (named)
	{
		FName key(varName);
		FBaseCVar** existing = cvarMap.CheckKey(key);
		predecessor = existing != nullptr ? *existing : nullptr;
		C_AddTabCommand(varName);
		registeredTabName = true;
		name = varName;
		cvarMap.Insert(key, this);
	}
	flags = predecessor != nullptr ? varFlags & ~CVarFlags::AtDefault : varFlags | CVarFlags::AtDefault;
}

void FBaseCVar::TakeOverPredecessor()
{
	FBaseCVar* old = predecessor;
	if (old == nullptr)
	{
		return;
	}
	predecessor = nullptr;
	ECVarType type;
	UCVarValue value = old->GetFavoriteRep(&type);
	// The old text may live in the conversion buffer, which the assignment's
	// own conversions reuse.
	FString text;
	if (type == ECVarType::String)
	{
		text = value.String;
		value.String = text.GetChars();
	}
	ForceSet(value, type);
	delete old;
}

FBaseCVar::~FBaseCVar()
{
	if (name.IsNotEmpty())
	{
		FName key(name.GetChars(), true);
		FBaseCVar** entry = cvarMap.CheckKey(key);
		if (entry != nullptr && *entry == this)
		{
			cvarMap.Remove(key);
		}
	}
	// Each variable holds one use of its name in the completion list, also one
	// that a newer variable of the same name replaced, so the count stays true.
	if (registeredTabName)
	{
		C_RemoveTabCommand(name.GetChars());
	}
	ForgetVariable(this);
}

void FBaseCVar::SetToggleMessages(const char* whenFalse, const char* whenTrue)
{
	toggleTexts[0] = whenFalse;
	toggleTexts[1] = whenTrue;
}

FString FBaseCVar::GetHumanString(int) const
{
	return GetGenericRep(ECVarType::String).String;
}

FString FBaseCVar::GetHumanStringDefault(int) const
{
	return GetGenericRepDefault(ECVarType::String).String;
}

UCVarValue FBaseCVar::GenericFNCVarCallback(UCVarValue, ECVarType)
{
	UCVarValue zero;
	zero.String = nullptr;
	return zero;
}

// ---------------------------------------------------------------------------
// Assignment.

void FBaseCVar::MarkUnsafe()
{
	if (!(flags & CVarFlags::ModDefined) && UnsafeContext)
	{
		flags |= CVarFlags::UnsafeValue;
	}
}

void FBaseCVar::SetGenericRep(UCVarValue value, ECVarType type)
{
	// Every assignment made while untrusted text runs carries the mark, not
	// only "set": eval, toggle and info strings reach here too.
	MarkUnsafe();
	if ((flags & CVarFlags::NoSetInGame) && m_DoNoSet)
	{
		return;
	}
	if ((flags & CVarFlags::Latched) && installedCallbacks != nullptr && installedCallbacks->latchTest != nullptr &&
		installedCallbacks->latchTest())
	{
		FLatchedValue change;
		change.variable = this;
		change.type = type;
		change.value = value;
		if (type == ECVarType::String)
		{
			change.value.String = copystring(value.String);
		}
		change.unsafe = (flags & CVarFlags::UnsafeValue) != 0;
		PendingCVarChanges.Push(change);
		flags &= ~CVarFlags::UnsafeValue;
		return;
	}
	if ((flags & CVarFlags::ServerInfo) && installedCallbacks != nullptr &&
		installedCallbacks->serverInfoHook != nullptr && installedCallbacks->serverInfoHook(this, value, type))
	{
		return;
	}
	ForceSet(value, type, false);
}

void FBaseCVar::ForceSet(UCVarValue value, ECVarType type, bool noUserInfo)
{
	MarkUnsafe();
	DoSet(value, type);
	// A script-handled variable's callback decides the value itself, so it
	// runs before the user info is sent: peers must see the value kept.
	const bool filterFirst = (flags & CVarFlags::ScriptHandled) != 0;
	if (filterFirst && m_UseCallback)
	{
		RunCallback();
	}
	if ((flags & CVarFlags::UserInfo) && !noUserInfo && !(flags & CVarFlags::Ignored) &&
		installedCallbacks != nullptr && installedCallbacks->userInfoChanged != nullptr)
	{
		installedCallbacks->userInfoChanged(this);
	}
	if (!filterFirst && m_UseCallback)
	{
		RunCallback();
	}
	if (!m_UseCallback && rememberingChanges && callback != nullptr)
	{
		const FName changedName(name.GetChars());
		if (changedWhileCallbacksOff.Find(changedName) == changedWhileCallbacksOff.Size())
		{
			changedWhileCallbacksOff.Push(changedName);
		}
	}
	if ((flags & CVarFlags::Archived) && !(flags & CVarFlags::UnsafeValue))
	{
		archivedText = GetGenericRep(ECVarType::String).String;
	}
	flags &= ~(CVarFlags::AtDefault | CVarFlags::UnsafeValue);
}

void FBaseCVar::RunCallback()
{
	if (callback == nullptr || callbackActive)
	{
		return;
	}
	callbackActive = (flags & CVarFlags::NoCallbackReentry) != 0;
	callback(*this);
	callbackActive = false;
}

void FBaseCVar::ResetToDefault()
{
	if (flags & CVarFlags::AtDefault)
	{
		return;
	}
	ECVarType type;
	UCVarValue value = GetFavoriteRepDefault(&type);
	SetGenericRep(value, type);
	flags |= CVarFlags::AtDefault;
}

void FBaseCVar::FollowNewDefault(UCVarValue value, ECVarType type)
{
	if (flags & CVarFlags::AtDefault)
	{
		SetGenericRep(value, type);
		flags |= CVarFlags::AtDefault;
	}
}

void FBaseCVar::CmdSet(const char* text)
{
	if ((flags & CVarFlags::Cheat) && SystemHooks.CheckCheatmode != nullptr && SystemHooks.CheckCheatmode(true, false))
	{
		return;
	}
	MarkUnsafe();
	UCVarValue value;
	value.String = text;
	SetGenericRep(value, ECVarType::String);
	if (flags & CVarFlags::NoSetInGame)
	{
		Printf("%s is write protected.\n", GetName());
	}
	else if (flags & CVarFlags::Latched)
	{
		Printf("%s will be changed for next game.\n", GetName());
	}
}

void UnlatchCVars()
{
	// Callbacks run here may queue new changes; those wait for the next game.
	TArray<FLatchedValue> changes(std::move(PendingCVarChanges));
	PendingCVarChanges.Clear();
	for (unsigned i = 0; i < changes.Size(); i++)
	{
		FLatchedValue& change = changes[i];
		FBaseCVar* variable = change.variable;
		const uint32_t kept = variable->flags & (CVarFlags::Latched | CVarFlags::ServerInfo);
		variable->flags &= ~(CVarFlags::Latched | CVarFlags::ServerInfo);
		if (change.unsafe)
		{
			variable->flags |= CVarFlags::UnsafeValue;
		}
		variable->SetGenericRep(change.value, change.type);
		// Only the two bits taken away come back: the assignment's effect on
		// AtDefault and UnsafeValue stands, so a reset after a latched change
		// still restores the default.
		variable->flags |= kept;
		FreeLatchedText(change);
	}
}

// ---------------------------------------------------------------------------
// Switches.

void FBaseCVar::EnableCallbacks()
{
	m_UseCallback = true;
	TArray<FName> names = RegisteredNames();
	for (unsigned i = 0; i < names.Size(); i++)
	{
		FBaseCVar* variable = RegisteredVariable(names[i]);
		if (variable != nullptr && !(variable->flags & CVarFlags::NoInitialCallback))
		{
			variable->RunCallback();
		}
	}
	rememberingChanges = false;
	TArray<FName> changed = std::move(changedWhileCallbacksOff);
	changedWhileCallbacksOff.Clear();
	for (unsigned i = 0; i < changed.Size(); i++)
	{
		FBaseCVar* variable = RegisteredVariable(changed[i]);
		if (variable != nullptr && (variable->flags & CVarFlags::NoInitialCallback))
		{
			variable->RunCallback();
		}
	}
}

void FBaseCVar::RememberChangesForCallbacks()
{
	rememberingChanges = true;
	changedWhileCallbacksOff.Clear();
}

void FBaseCVar::DisableCallbacks()
{
	m_UseCallback = false;
}

void FBaseCVar::EnableNoSet()
{
	m_DoNoSet = true;
}

void FBaseCVar::InitFNCallbacks()
{
	TArray<FName> names = RegisteredNames();
	for (unsigned i = 0; i < names.Size(); i++)
	{
		FBaseCVar* variable = RegisteredVariable(names[i]);
		if (variable != nullptr && (variable->flags & CVarFlags::ScriptHandled))
		{
			variable->InstantiateFNCVar();
		}
	}
	if (addCollectorMarker != nullptr)
	{
		addCollectorMarker(&FBaseCVar::MarkFNCallbacks);
	}
}

void FBaseCVar::SetCollectorMarkerHook(void (*addMarker)(void (*marker)()))
{
	addCollectorMarker = addMarker;
}

void FBaseCVar::MarkFNCallbacks()
{
	for (auto& pair : cvarMap)
	{
		if (pair.Value != nullptr && (pair.Value->flags & CVarFlags::ScriptHandled))
		{
			pair.Value->MarkFNCVar();
		}
	}
}

void FBaseCVar::ResetColors()
{
	for (auto& pair : cvarMap)
	{
		FBaseCVar* variable = pair.Value;
		if (variable != nullptr && variable->GetRealType() == ECVarType::Color)
		{
			variable->DoSet(variable->GetGenericRep(ECVarType::Int), ECVarType::Int);
		}
	}
}

// ---------------------------------------------------------------------------
// Installation.

void C_InitCVars(int)
{
	// Masters first: a flag or mask record may come before its master's.
	for (CVarRegistration* entry = registryHead; entry != nullptr; entry = entry->next)
	{
		const CVarRegistryEntry& record = *entry->record;
		if (*record.slot != nullptr)
		{
			continue;
		}
		FBaseCVar* variable = nullptr;
		switch (record.type)
		{
		case ECVarType::Bool:
			variable = new FBoolCVar(record.name, record.defaultValue.Bool, record.flags, record.callback,
				record.description);
			break;
		case ECVarType::Int:
			variable = new FIntCVar(record.name, record.defaultValue.Int, record.flags, record.callback,
				record.description);
			break;
		case ECVarType::Float:
			variable = new FFloatCVar(record.name, record.defaultValue.Float, record.flags, record.callback,
				record.description);
			break;
		case ECVarType::String:
			variable = new FStringCVar(record.name, record.defaultValue.String, record.flags, record.callback,
				record.description);
			break;
		case ECVarType::Color:
			variable = new FColorCVar(record.name, record.defaultValue.Int, record.flags, record.callback,
				record.description);
			break;
		default:
			continue;
		}
		*record.slot = variable;
	}
	for (CVarRegistration* entry = registryHead; entry != nullptr; entry = entry->next)
	{
		const CVarRegistryEntry& record = *entry->record;
		if (*record.slot != nullptr || (record.type != ECVarType::Flag && record.type != ECVarType::Mask))
		{
			continue;
		}
		FBaseCVar* masterVariable = record.defaultValue.Master != nullptr ? *record.defaultValue.Master : nullptr;
		FIntCVar* master = dynamic_cast<FIntCVar*>(masterVariable);
		if (master == nullptr)
		{
			I_FatalError("Console variable \"%s\" needs an integer master variable.\n", record.name);
		}
		if (record.type == ECVarType::Mask)
		{
			*record.slot = new FMaskCVar(record.name, *master, record.flags, record.description);
		}
		else
		{
			*record.slot = new FFlagCVar(record.name, *master, record.flags, record.description);
		}
	}
}

void C_InstallHandlers(ConsoleCallbacks* callbacks)
{
	installedCallbacks = callbacks;
}

ConsoleCallbacks* C_GetInstalledHandlers()
{
	return installedCallbacks;
}

void C_UninitCVars()
{
	TArray<FBaseCVar*> variables;
	for (auto& pair : cvarMap)
	{
		if (pair.Value != nullptr)
		{
			variables.Push(pair.Value);
			pair.Value = nullptr;
		}
	}
	for (unsigned i = 0; i < variables.Size(); i++)
	{
		delete variables[i];
	}
	cvarMap.Clear();
}

// ---------------------------------------------------------------------------
// Lookup and creation.

FBaseCVar* FindCVar(const char* varName, FBaseCVar**)
{
	if (varName == nullptr || varName[0] == '\0')
	{
		return nullptr;
	}
	return RegisteredVariable(FName(varName, true));
}

FBaseCVar* FindCVarSub(const char* varName, int length)
{
	if (varName == nullptr || length <= 0)
	{
		return nullptr;
	}
	return RegisteredVariable(FName(varName, size_t(length), true));
}

FBaseCVar* GetCVar(int playerNumber, const char* varName)
{
	FBaseCVar* variable = FindCVar(varName, nullptr);
	if (variable == nullptr || (variable->GetFlags() & CVarFlags::Ignored))
	{
		return nullptr;
	}
	if (!(variable->GetFlags() & CVarFlags::UserInfo))
	{
		return variable;
	}
	if (installedCallbacks != nullptr && installedCallbacks->playerCVarLookup != nullptr)
	{
		return installedCallbacks->playerCVarLookup(playerNumber, varName);
	}
	return variable;
}

FBaseCVar* cvar_set(const char* varName, const char* text)
{
	FBaseCVar* variable = FindCVar(varName, nullptr);
	if (variable != nullptr)
	{
		UCVarValue value;
		value.String = text;
		variable->SetGenericRep(value, ECVarType::String);
	}
	return variable;
}

FBaseCVar* cvar_forceset(const char* varName, const char* text)
{
	FBaseCVar* variable = FindCVar(varName, nullptr);
	if (variable != nullptr)
	{
		UCVarValue value;
		value.String = text;
		variable->ForceSet(value, ECVarType::String);
	}
	return variable;
}

bool C_CVarNameFits(const char* varName, uint32_t varFlags)
{
	return !(varFlags & CVarFlags::ServerInfo) || varName == nullptr || strlen(varName) <= MAX_SERVERINFO_NAME_LENGTH;
}

FBaseCVar* C_CreateCVar(const char* varName, ECVarType type, uint32_t varFlags)
{
	varFlags |= CVarFlags::CreatedAtRunTime;
	if (!C_CVarNameFits(varName, varFlags))
	{
		return nullptr;
	}
	switch (type)
	{
	case ECVarType::Bool:
		return new FBoolCVar(varName, false, varFlags);
	case ECVarType::Int:
		return new FIntCVar(varName, 0, varFlags);
	case ECVarType::Float:
		return new FFloatCVar(varName, 0.f, varFlags);
	case ECVarType::String:
		return new FStringCVar(varName, nullptr, varFlags);
	case ECVarType::Color:
		return new FColorCVar(varName, 0, varFlags);
	default:
		return nullptr;
	}
}

void DestroyCVarsFlagged(uint32_t mask)
{
	TArray<FBaseCVar*> doomed;
	for (auto& pair : cvarMap)
	{
		if (pair.Value != nullptr && (pair.Value->GetFlags() & mask))
		{
			doomed.Push(pair.Value);
		}
	}
	for (unsigned i = 0; i < doomed.Size(); i++)
	{
		delete doomed[i];
	}
}

void C_SetCVarsToDefaults()
{
	TArray<FName> names = RegisteredNames();
	for (unsigned i = 0; i < names.Size(); i++)
	{
		FBaseCVar* variable = RegisteredVariable(names[i]);
		if (variable != nullptr && (variable->GetFlags() & CVarFlags::Archived))
		{
			ECVarType type;
			UCVarValue value = variable->GetFavoriteRepDefault(&type);
			variable->SetGenericRep(value, type);
		}
	}
}
