#include "simulation/mapscripts/acs/level_script.h"

#include "draw2d/font.h"
#include "level/behavior_container.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/profiling.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "world/actor.h"

IMPLEMENT_CLASS(DACSThinker, false, false)
IMPLEMENT_CLASS(DLevelScript, false, false)

namespace
{

template<class T>
void MarkObject(T*& object)
{
	DObject* held = object;
	GC::Mark(&held);
	object = static_cast<T*>(held);
}

} // namespace

DACSThinker* ACSThinkerOf(FLevelLocals* level)
{
	if (level == nullptr || level->acsthinker == nullptr) return nullptr;
	if (level->acsthinker->Flags & FlagDestroyed) return nullptr;
	return static_cast<DACSThinker*>(level->acsthinker);
}

AActor* DLevelScript::GetActivator() const
{
	return activator.Get();
}

const char* DLevelScript::StateName(int state)
{
	static const char* const names[] = { "Running", "Suspended", "Delayed", "TagWait", "PolyWait", "ScriptWaitPre",
		"ScriptWait", "PleaseRemove" };
	return state >= 0 && state < int(std::size(names)) ? names[state] : "Unknown";
}

void DACSThinker::Tick()
{
	ACSTime.Reset();
	ACSTime.Clock();
	for (DLevelScript* script = Scripts; script != nullptr;)
	{
		// A pass may unlink the script or link others at the head; the
		// successor is read first.
		DLevelScript* following = script->next;
		script->RunScript();
		script = following;
	}
	ACSTime.Unclock();
}

int DACSThinker::ScriptCount()
{
	if (!LinkedScriptsKnown)
	{
		LinkedScripts = 0;
		for (DLevelScript* script = Scripts; script != nullptr; script = script->next) LinkedScripts++;
		LinkedScriptsKnown = true;
	}
	return LinkedScripts;
}

void DACSThinker::StopScriptsFor(AActor* actor)
{
	for (DLevelScript* script = Scripts; script != nullptr; script = script->next)
	{
		if (script->activator.Get() == actor) script->SetState(DLevelScript::SCRIPT_PleaseRemove);
	}
}

void DACSThinker::DumpScriptStatus()
{
	for (DLevelScript* script = Scripts; script != nullptr; script = script->next)
	{
		Printf("%s: %s\n", DescribeACSScript(script->script).GetChars(), DLevelScript::StateName(script->state));
	}
}

size_t DACSThinker::PropagateMark()
{
	MarkObject(Scripts);
	MarkObject(LastScript);
	for (auto& pair : RunningScripts) MarkObject(pair.Value);
	return Super::PropagateMark();
}

size_t DACSThinker::PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail)
{
	// Scripts are never replaced; only their activators are.
	return Super::PointerSubstitution(old, replacement, nullOnFail);
}

void DACSThinker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("scripts", Scripts);
	arc("lastscript", LastScript);
	// The scripts the list links are read after this thinker.
	if (arc.isReading()) LinkedScriptsKnown = false;
	if (arc.isWriting())
	{
		if (RunningScripts.CountUsed() != 0 && arc.BeginArray("runningscripts"))
		{
			for (auto& pair : RunningScripts)
			{
				if (!arc.BeginObject(nullptr)) continue;
				int number = pair.Key;
				arc.ScriptNum("num", number);
				arc("script", pair.Value);
				arc.EndObject();
			}
			arc.EndArray();
		}
	}
	else
	{
		RunningScripts.Clear();
		if (arc.BeginArray("runningscripts"))
		{
			const unsigned count = arc.ArraySize();
			for (unsigned i = 0; i < count; i++)
			{
				if (!arc.BeginObject(nullptr)) continue;
				int number = 0;
				DLevelScript* script = nullptr;
				arc.ScriptNum("num", number);
				arc("script", script);
				RunningScripts.Insert(number, script);
				arc.EndObject();
			}
			arc.EndArray();
		}
	}
}

size_t DLevelScript::PropagateMark()
{
	MarkObject(next);
	MarkObject(prev);
	GC::Mark(activator.pp);
	return Super::PropagateMark();
}

size_t DLevelScript::PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail)
{
	size_t changed = Super::PointerSubstitution(old, replacement, nullOnFail);
	if (activator.pp == old)
	{
		activator.pp = static_cast<AActor*>(replacement);
		changed++;
	}
	return changed;
}

void DLevelScript::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc.ScriptNum("scriptnum", script);
	arc("next", next);
	arc("prev", prev);
	unsigned savedState = unsigned(state);
	arc("state", savedState);
	state = EScriptState(savedState);
	arc("statedata", statedata);
	AActor* who = activator.ForceGet();
	arc("activator", who);
	activator.pp = who;
	::Serialize(arc, "activationline", activationline, nullptr);
	arc("backside", backSide);
	arc("localvars", Localvars);

	uint16_t lib = 0;
	if (arc.isWriting() && activeBehavior != nullptr)
	{
		const unsigned index = Level->Behaviors.StaticModules.Find(activeBehavior);
		lib = uint16_t(index < Level->Behaviors.StaticModules.Size() ? index : 0);
	}
	arc("lib", lib);
	arc("pc", pc);

	FString fontName = activefont != nullptr ? activefont->GetName() : FString();
	arc("activefont", fontName);
	arc("hudwidth", hudwidth)("hudheight", hudheight);
	arc("cliprectleft", ClipRectLeft)("cliprectop", ClipRectTop);
	arc("cliprectwidth", ClipRectWidth)("cliprectheight", ClipRectHeight);
	arc("wrapwidth", WrapWidth);
	arc("inmodulescriptnum", InModuleScriptNumber);
	::Serialize(arc, "level", Level, nullptr);

	if (arc.isReading())
	{
		activeBehavior = Level != nullptr ? Level->Behaviors.GetModule(lib) : nullptr;
		if (activeBehavior == nullptr) I_Error("Could not find ACS module");
		// A code position the module does not hold would send the run
		// outside its bytes.
		if (pc >= uint32_t(activeBehavior->GetDataSize()))
		{
			I_Error("ACS script %s was saved at offset %u, past the %d bytes of module %s",
				DescribeACSScript(script).GetChars(), pc, activeBehavior->GetDataSize(), activeBehavior->GetModuleName());
		}
		// Locals follow the module's record: what it does not have is dropped,
		// what the save lacks starts at 0.
		const ScriptPtr* record = nullptr;
		if (InModuleScriptNumber >= 0 && InModuleScriptNumber < activeBehavior->GetScriptCount())
		{
			record = &activeBehavior->GetScripts()[InModuleScriptNumber];
		}
		else
		{
			record = activeBehavior->FindScript(script);
		}
		if (record != nullptr)
		{
			const unsigned saved = Localvars.Size();
			Localvars.Resize(record->VarCount);
			for (unsigned i = saved; i < Localvars.Size(); i++) Localvars[i] = 0;
		}
		activefont = fontName.IsNotEmpty() ? V_GetFont(fontName.GetChars()) : nullptr;
		ClipWrap = true;
		PrintBuffers.Clear();
	}
}

void DLevelScript::Link()
{
	DACSThinker* controller = ACSThinkerOf(Level);
	next = controller->Scripts;
	GC::WriteBarrier(this, next);
	if (controller->Scripts != nullptr)
	{
		controller->Scripts->prev = this;
		GC::WriteBarrier(controller->Scripts, this);
	}
	prev = nullptr;
	controller->Scripts = this;
	GC::WriteBarrier(controller, this);
	if (controller->LastScript == nullptr)
	{
		controller->LastScript = this;
	}
	controller->LinkedScripts++;
}

void DLevelScript::Unlink()
{
	DACSThinker* controller = ACSThinkerOf(Level);
	if (controller == nullptr) return;
	if (controller->Scripts == this || prev != nullptr || next != nullptr) controller->LinkedScripts--;
	if (controller->LastScript == this)
	{
		controller->LastScript = prev;
		GC::WriteBarrier(controller, prev);
	}
	if (controller->Scripts == this)
	{
		controller->Scripts = next;
		GC::WriteBarrier(controller, next);
	}
	if (prev != nullptr)
	{
		prev->next = next;
		GC::WriteBarrier(prev, next);
	}
	if (next != nullptr)
	{
		next->prev = prev;
		GC::WriteBarrier(next, prev);
	}
	next = prev = nullptr;
}

void DLevelScript::PutFirst()
{
	DACSThinker* controller = ACSThinkerOf(Level);
	if (controller->Scripts == this) return;
	Unlink();
	Link();
}

void DLevelScript::PutLast()
{
	DACSThinker* controller = ACSThinkerOf(Level);
	if (controller->LastScript == this) return;
	Unlink();
	if (controller->Scripts == nullptr)
	{
		Link();
		return;
	}
	prev = controller->LastScript;
	GC::WriteBarrier(this, prev);
	prev->next = this;
	GC::WriteBarrier(prev, this);
	controller->LastScript = this;
	GC::WriteBarrier(controller, this);
	controller->LinkedScripts++;
}

void DLevelScript::Construct(FLevelLocals* level, AActor* who, line_t* where, int num, const ScriptPtr* code,
	FBehavior* module, const int* args, int argcount, int flags)
{
	Level = level;
	activeBehavior = module;
	script = num;
	if (ACSThinkerOf(level) == nullptr)
	{
		DACSThinker* thinker = Create<DACSThinker>();
		thinker->Flags |= FlagJustSpawned;
		thinker->Level = level;
		level->Thinkers.Link(thinker, STAT_SCRIPTS);
		level->acsthinker = thinker;
		GC::WriteBarrier(thinker);
	}
	Localvars.Resize(code->VarCount);
	for (int32_t& local : Localvars) local = 0;
	const int copied = argcount < code->ArgCount ? argcount : code->ArgCount;
	for (int i = 0; i < copied && unsigned(i) < Localvars.Size(); i++) Localvars[unsigned(i)] = args[i];
	pc = code->Address;
	const ScriptPtr* records = module->GetScripts();
	InModuleScriptNumber = code >= records && code < records + module->GetScriptCount() ? int(code - records) : -1;
	activator = who;
	activationline = where;
	backSide = (flags & ACS_BACKSIDE) != 0;
	activefont = nullptr;
	hudwidth = hudheight = 0;
	ClipRectLeft = ClipRectTop = ClipRectWidth = ClipRectHeight = 0;
	WrapWidth = 0;
	ClipWrap = true;
	state = SCRIPT_Running;

	DACSThinker* controller = ACSThinkerOf(level);
	if (!(flags & ACS_ALWAYS))
	{
		controller->RunningScripts.Insert(num, this);
		GC::WriteBarrier(controller, this);
	}
	Link();
	if (level->flags2 & LEVEL2_HEXENHACK) PutLast();
	DPrintf(4, "%s started.\n", DescribeACSScript(num).GetChars());
}

void SetScriptState(DACSThinker* controller, int script, DLevelScript::EScriptState state)
{
	if (controller == nullptr) return;
	DLevelScript** running = controller->RunningScripts.CheckKey(script);
	if (running != nullptr && *running != nullptr) (*running)->SetState(state);
}
