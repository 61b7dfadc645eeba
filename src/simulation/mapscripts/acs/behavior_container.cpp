// A level's module container: script and string lookups across its modules,
// typed script starts, the level's share of the string pool's marking and
// locking, and the saved map variables and arrays.

#include "level/behavior_container.h"

#include "level/level_locals.h"
#include "objects/serializer.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace
{

const char* const ScriptTypeNames[] = { "Closed", "Open", "Respawn", "Death", "Enter", "Pickup", "BlueReturn",
	"RedReturn", "WhiteReturn", "Unknown", "Unknown", "Unknown", "Lightning", "Unloading", "Disconnect", "Return",
	"Event", "Kill", "Reopen" };

const char* ScriptTypeName(unsigned type)
{
	return type < std::size(ScriptTypeNames) ? ScriptTypeNames[type] : "Unknown";
}

} // namespace

const ScriptPtr* FBehaviorContainer::FindScript(int script, FBehavior*& module) const
{
	for (FBehavior* candidate : StaticModules)
	{
		const ScriptPtr* found = candidate->FindScript(script);
		if (found != nullptr)
		{
			module = candidate;
			return found;
		}
	}
	return nullptr;
}

const char* FBehaviorContainer::LookupString(uint32_t index, bool forprint) const
{
	if (int32_t(index) < STRPOOL_LIBRARYID)
	{
		const unsigned lib = index >> 20;
		if (lib >= StaticModules.Size()) return nullptr;
		return StaticModules[lib]->LookupString(index & 0xFFFF, forprint);
	}
	return GlobalStringPool.GetString(int(index));
}

void FBehaviorContainer::StartTypedScripts(uint16_t type, AActor* activator, bool always, int arg, bool runNow)
{
	DPrintf(3, "Starting all scripts of type %d (%s)\n", type, ScriptTypeName(type));
	for (FBehavior* module : StaticModules) module->StartTypedScripts(type, activator, always, arg, runNow);
}

void FBehavior::StartTypedScripts(uint16_t type, AActor* activator, bool always, int arg, bool runNow)
{
	for (int i = 0; i < NumScripts; i++)
	{
		const ScriptPtr* ptr = &Scripts[unsigned(i)];
		if (ptr->Type != type) continue;
		// A start may load nothing new, but a run may end the level's scripts;
		// the record is read again by index each time.
		DLevelScript* runningScript =
			LaunchACSScript(Level, activator, nullptr, ptr->Number, ptr, this, &arg, 1, always ? ACS_ALWAYS : 0);
		if (runNow && runningScript != nullptr) runningScript->RunScript();
	}
}

void FBehaviorContainer::StopMyScripts(AActor* actor)
{
	DACSThinker* controller = ACSThinkerOf(Level);
	if (controller != nullptr) controller->StopScriptsFor(actor);
}

void FBehavior::MarkMapVarStrings() const
{
	GlobalStringPool.MarkStringArray(MapVarStore, NUM_MAPVARS);
	for (const ACSArrayRecord& array : OwnArrays) GlobalStringPool.MarkStringArray(array.Elements.Data(), array.ArraySize);
}

void FBehavior::LockMapVarStrings(int levelnum) const
{
	GlobalStringPool.LockStringArray(levelnum, MapVarStore, NUM_MAPVARS);
	for (const ACSArrayRecord& array : OwnArrays)
	{
		GlobalStringPool.LockStringArray(levelnum, array.Elements.Data(), array.ArraySize);
	}
}

void FBehaviorContainer::MarkLevelVarStrings()
{
	for (FBehavior* module : StaticModules) module->MarkMapVarStrings();
	DACSThinker* controller = ACSThinkerOf(Level);
	if (controller == nullptr) return;
	for (DLevelScript* script = controller->Scripts; script != nullptr; script = script->next)
	{
		GlobalStringPool.MarkStringArray(script->GetLocals().Data(), script->GetLocals().Size());
	}
}

void FBehaviorContainer::LockLevelVarStrings(int levelnum)
{
	for (FBehavior* module : StaticModules) module->LockMapVarStrings(levelnum);
	DACSThinker* controller = ACSThinkerOf(Level);
	if (controller == nullptr) return;
	for (DLevelScript* script = controller->Scripts; script != nullptr; script = script->next)
	{
		GlobalStringPool.LockStringArray(levelnum, script->GetLocals().Data(), script->GetLocals().Size());
	}
}

void FBehaviorContainer::UnlockLevelVarStrings(int levelnum)
{
	GlobalStringPool.UnlockForLevel(levelnum);
}

void P_CollectACSGlobalStrings()
{
	for (FACSStack* stack = FACSStack::head; stack != nullptr; stack = stack->next)
	{
		GlobalStringPool.MarkStringArray(stack->buffer, unsigned(stack->sp));
	}
	if (Level != nullptr) Level->Behaviors.MarkLevelVarStrings();
	P_MarkWorldVarStrings();
	P_MarkGlobalVarStrings();
	GlobalStringPool.PurgeStrings();
}

void FBehavior::SerializeVarSet(FSerializer& arc, int32_t* vars, int count)
{
	if (!arc.BeginObject(nullptr)) return;
	if (arc.isWriting())
	{
		int first = 0, last = count - 1;
		while (first < count && vars[first] == 0) first++;
		while (last >= first && vars[last] == 0) last--;
		int saved = first < count ? last - first + 1 : 0;
		arc("count", saved);
		if (saved != 0)
		{
			arc("first", first);
			if (arc.BeginArray("values"))
			{
				for (int i = first; i <= last; i++)
				{
					int value = vars[i];
					arc(nullptr, value);
				}
				arc.EndArray();
			}
		}
	}
	else
	{
		for (int i = 0; i < count; i++) vars[i] = 0;
		int saved = 0;
		arc("count", saved);
		if (saved != 0)
		{
			int first = 0;
			arc("first", first);
			if (first >= 0 && first < count && saved > 0)
			{
				if (int64_t(first) + saved > count) saved = count - first;
				if (arc.BeginArray("values"))
				{
					const int stored = int(arc.ArraySize());
					for (int i = 0; i < saved && i < stored; i++)
					{
						int value = 0;
						arc(nullptr, value);
						vars[first + i] = value;
					}
					arc.EndArray();
				}
			}
		}
	}
	arc.EndObject();
}

void FBehavior::SerializeVars(FSerializer& arc)
{
	if (!arc.BeginArray("variables")) return;
	SerializeVarSet(arc, MapVarStore, NUM_MAPVARS);
	for (ACSArrayRecord& array : OwnArrays) SerializeVarSet(arc, array.Elements.Data(), int(array.ArraySize));
	arc.EndArray();
}

void FBehaviorContainer::SerializeModuleStates(FSerializer& arc)
{
	if (!arc.BeginArray("acsmodules")) return;
	const unsigned count = StaticModules.Size();
	if (arc.isReading() && arc.ArraySize() != count)
	{
		const unsigned saved = arc.ArraySize();
		arc.EndArray();
		I_Error("Level was saved with a different number of ACS modules. (Have %u, save has %u)", count, saved);
	}
	for (FBehavior* module : StaticModules)
	{
		if (!arc.BeginObject(nullptr)) continue;
		FString modname = module->GetModuleName();
		int modsize = module->GetDataSize();
		arc("modname", modname);
		arc("modsize", modsize);
		if (arc.isReading())
		{
			if (modname.CompareNoCase(module->GetModuleName()) != 0)
			{
				I_Error("Level was saved with a different set or order of ACS modules. (Have %s, save has %s)",
					module->GetModuleName(), modname.GetChars());
			}
			if (modsize != module->GetDataSize())
			{
				I_Error("ACS module %s has changed from what was saved. (Have %d bytes, save has %d bytes)",
					module->GetModuleName(), module->GetDataSize(), modsize);
			}
		}
		module->SerializeVars(arc);
		arc.EndObject();
	}
	arc.EndArray();
}
