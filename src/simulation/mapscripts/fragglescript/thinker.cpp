#include "simulation/mapscripts/fragglescript/thinker.h"

#include <climits>
#include <unordered_set>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "console/printf.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "level/tag_iterators.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/mapscripts/fragglescript/parser.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

IMPLEMENT_CLASS(DRunningScript, false, true)
IMPLEMENT_POINTERS_START(DRunningScript)
	IMPLEMENT_POINTER(script)
	IMPLEMENT_POINTER(prev)
	IMPLEMENT_POINTER(next)
	IMPLEMENT_POINTER(trigger)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DFraggleThinker, false, true)
IMPLEMENT_POINTERS_START(DFraggleThinker)
	IMPLEMENT_POINTER(currentTrigger)
	IMPLEMENT_POINTER(globalScope)
	IMPLEMENT_POINTER(levelscript)
	IMPLEMENT_POINTER(runningscripts)
IMPLEMENT_POINTERS_END

namespace
{

bool IsLive(const DObject* object)
{
	return object != nullptr && !(object->Flags & FlagDestroyed);
}

// The first variable of a chain that is a label.
DFsVariable* FirstLabel(DFsVariable* chain)
{
	while (chain != nullptr && chain->type != SvLabel) chain = chain->next.Get();
	return chain;
}

}

void DRunningScript::Construct(AActor* starter, DFsScript* owner, int32_t savePoint)
{
	script = owner;
	save_point = savePoint;
	wait_type = WaitNone;
	wait_data = 0;
	prev = next = nullptr;
	trigger = starter;
	for (int i = 0; i < VARIABLESLOTS; i++)
	{
		variables[i] = nullptr;
		if (owner == nullptr) continue;
		DFsVariable* chain = GC::ReadBarrier(owner->variables[i]);
		if (savePoint == 0)
		{
			variables[i] = FirstLabel(chain);
		}
		else
		{
			variables[i] = chain;
			owner->variables[i] = FirstLabel(chain);
			GC::WriteBarrier(owner, owner->variables[i]);
		}
		GC::WriteBarrier(this, variables[i]);
	}
	GC::WriteBarrier(this, owner);
}

void DRunningScript::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("script", script);
	arc("save_point", save_point)("wait_type", wait_type)("wait_data", wait_data);
	arc("prev", prev);
	arc("next", next);
	AActor* starter = trigger.ForceGet();
	arc("trigger", starter);
	if (arc.isReading()) trigger = starter;
	SerializeFixedArray(arc, "variables", variables, VARIABLESLOTS);
}

void DRunningScript::OnDestroy()
{
	for (DFsVariable*& chain : variables)
	{
		for (DFsVariable* current = GC::ReadBarrier(chain); current != nullptr;)
		{
			DFsVariable* following = current->next.Get();
			// Labels belong to the script, which keeps them.
			if (current->type != SvLabel) current->Destroy();
			current = following;
		}
		chain = nullptr;
	}
	Super::OnDestroy();
}

size_t DRunningScript::PropagateMark()
{
	for (DFsVariable*& variable : variables) GC::Mark(variable);
	return Super::PropagateMark();
}

DFraggleThinker::DFraggleThinker()
{
	globalScope = Create<DFsScript>();
	GC::WriteBarrier(this, globalScope);
	InitFunctions();
}

DFraggleThinker::~DFraggleThinker()
{
	spawnedthings.Reset();
}

void DFraggleThinker::Construct()
{
	runningscripts = Create<DRunningScript>();
	runningscripts->Construct(nullptr, nullptr, 0);
	GC::WriteBarrier(this, runningscripts);
	levelscript = Create<DFsScript>();
	GC::WriteBarrier(this, levelscript);
}

DFraggleThinker* FraggleThinkerOf(FLevelLocals* level)
{
	if (level == nullptr || !IsLive(level->fragglethinker)) return nullptr;
	return static_cast<DFraggleThinker*>(level->fragglethinker);
}

DFraggleThinker* CreateFraggleThinker(FLevelLocals* level)
{
	DFraggleThinker* thinker = Create<DFraggleThinker>();
	thinker->Flags |= FlagJustSpawned;
	thinker->Level = level;
	level->Thinkers.Link(thinker, STAT_FSSCRIPTS);
	thinker->Construct();
	level->fragglethinker = thinker;
	GC::WriteBarrier(thinker);
	return thinker;
}

void DFraggleThinker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("levelscript", levelscript);
	arc("runningscripts", runningscripts);
	if (arc.isWriting())
	{
		if (spawnedthings.Size() != 0 && arc.BeginArray("spawnedthings"))
		{
			for (TObjPtr<AActor>& entry : spawnedthings)
			{
				AActor* actor = entry.ForceGet();
				arc(nullptr, actor);
			}
			arc.EndArray();
		}
	}
	else
	{
		spawnedthings.Clear();
		if (arc.BeginArray("spawnedthings"))
		{
			const unsigned count = arc.ArraySize();
			spawnedthings.Resize(count);
			for (unsigned i = 0; i < count; i++)
			{
				AActor* actor = nullptr;
				arc(nullptr, actor);
				spawnedthings[i] = actor;
			}
			arc.EndArray();
		}
	}
}

void DFraggleThinker::PostSerialize()
{
	if (!IsLive(runningscripts))
	{
		runningscripts = Create<DRunningScript>();
		runningscripts->Construct(nullptr, nullptr, 0);
		GC::WriteBarrier(this, runningscripts);
	}
	// The list as read may be broken: every run is reached once from the
	// head, and its back link names the run before it.
	std::unordered_set<DRunningScript*> seen;
	runningscripts->prev = nullptr;
	for (DRunningScript* run = runningscripts; run != nullptr; run = run->next)
	{
		seen.insert(run);
		DRunningScript* following = run->next;
		if (following != nullptr && (!IsLive(following) || seen.count(following) != 0)) run->next = following = nullptr;
		if (following != nullptr) following->prev = run;
	}
}

void DFraggleThinker::OnDestroy()
{
	for (DRunningScript* run = GC::ReadBarrier(runningscripts); run != nullptr;)
	{
		DRunningScript* following = GC::ReadBarrier(run->next);
		run->prev = run->next = nullptr;
		run->Destroy();
		run = following;
	}
	runningscripts = nullptr;
	if (IsLive(globalScope)) globalScope->Destroy();
	globalScope = nullptr;
	if (IsLive(levelscript)) levelscript->Destroy();
	levelscript = nullptr;
	spawnedthings.Clear();
	if (Level != nullptr && Level->fragglethinker == this) Level->fragglethinker = nullptr;
	Super::OnDestroy();
}

size_t DFraggleThinker::PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail)
{
	size_t changed = Super::PointerSubstitution(old, replacement, nullOnFail);
	for (TObjPtr<AActor>& entry : spawnedthings)
	{
		if (entry.ForceGet() == old)
		{
			entry = static_cast<AActor*>(replacement);
			changed++;
		}
	}
	return changed;
}

size_t DFraggleThinker::PropagateMark()
{
	for (TObjPtr<AActor>& entry : spawnedthings) GC::Mark(entry.pp);
	return Super::PropagateMark();
}

void DFraggleThinker::AddRunningScript(DRunningScript* run)
{
	DRunningScript* head = runningscripts;
	run->prev = head;
	run->next = head->next;
	GC::WriteBarrier(run, head);
	GC::WriteBarrier(run, run->next);
	if (run->next != nullptr)
	{
		run->next->prev = run;
		GC::WriteBarrier(run->next, run);
	}
	head->next = run;
	GC::WriteBarrier(head, run);
}

bool DFraggleThinker::wait_finished(DRunningScript* run)
{
	switch (run->wait_type)
	{
	case WaitDelay:
	{
		const int32_t before = run->wait_data;
		if (before > INT32_MIN) run->wait_data = before - 1;
		return before <= 1;
	}
	case WaitTag:
	{
		if (Level == nullptr) return true;
		FSectorTagIterator it(Level->tagManager, run->wait_data);
		for (int secnum; (secnum = it.Next()) >= 0;)
		{
			sector_t& sector = Level->sectors[unsigned(secnum)];
			if (GC::ReadBarrier(sector.floordata) != nullptr || GC::ReadBarrier(sector.ceilingdata) != nullptr ||
				GC::ReadBarrier(sector.lightingdata) != nullptr)
			{
				return false;
			}
		}
		return true;
	}
	case WaitScript:
	case WaitScriptStarted:
	{
		bool found = false;
		for (DRunningScript* other = runningscripts->next; other != nullptr && !found; other = other->next)
		{
			found = other != run && other->script != nullptr && other->script->scriptnum == run->wait_data;
		}
		return run->wait_type == WaitScript ? !found : found;
	}
	default:
		return true;
	}
}

void DFraggleThinker::Tick()
{
	if (!IsLive(runningscripts)) return;
	DRunningScript* current = runningscripts->next;
	while (current != nullptr)
	{
		if (!wait_finished(current))
		{
			current = current->next;
			continue;
		}
		DFsScript* script = current->script;
		for (int i = 0; i < VARIABLESLOTS; i++)
		{
			if (script != nullptr)
			{
				script->variables[i] = current->variables[i];
				GC::WriteBarrier(script, current->variables[i]);
			}
			current->variables[i] = nullptr;
		}
		if (current->prev != nullptr) current->prev->next = current->next;
		if (current->next != nullptr) current->next->prev = current->prev;
		DRunningScript* following = current->next;
		current->prev = current->next = nullptr;
		if (IsLive(script))
		{
			script->trigger = current->trigger.Get();
			script->ParseScript(current->save_point, this);
		}
		current->Destroy();
		// A run may end the level's scripts altogether.
		if (Flags & FlagDestroyed) return;
		current = IsLive(following) ? following : nullptr;
	}
}

bool T_RunScript(FLevelLocals* level, int snum, AActor* trigger)
{
	if (unsigned(snum) >= unsigned(MAXSCRIPTS)) return false;
	DFraggleThinker* thinker = FraggleThinkerOf(level);
	if (thinker == nullptr || !IsLive(thinker->levelscript)) return false;
	DFsScript* script = GC::ReadBarrier(thinker->levelscript->children[snum]);
	if (script == nullptr) return false;
	DRunningScript* run = Create<DRunningScript>();
	run->Construct(trigger, script, 0);
	thinker->AddRunningScript(run);
	return true;
}

void T_PreprocessScripts(FLevelLocals* level)
{
	DFraggleThinker* thinker = FraggleThinkerOf(level);
	if (thinker == nullptr || !IsLive(thinker->levelscript)) return;
	DFsScript* levelscript = thinker->levelscript;
	player_t* first = level->levelplayers[0];
	levelscript->trigger = first != nullptr ? first->mo : nullptr;
	try
	{
		levelscript->Preprocess(level);
	}
	catch (const CFsError& error)
	{
		throw CFraggleScriptError(error.msg);
	}
	levelscript->DefineScriptsAhead(level);
	levelscript->ParseScript(-1, thinker);
}

CCMD(fpuke)
{
	if (argv.argc() < 2)
	{
		Printf(" fpuke <script>\n");
		return;
	}
	// A script started on one machine alone would take the game apart on
	// the others.
	if (netgame)
	{
		Printf("fpuke is not available in a network game.\n");
		return;
	}
	AActor* player = unsigned(consoleplayer) < MAXPLAYERS ? players[consoleplayer].mo : nullptr;
	if (player == nullptr) return;
	T_RunScript(player->Level, FsLeadingInt(argv[1]), player);
}
