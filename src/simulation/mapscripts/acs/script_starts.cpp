// Starting scripts by number, suspending and terminating them, and the queue
// of actions that a request naming another map leaves for that map.

#include <cstring>

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/script_starts.h"
#include "objects/class_registry.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// A start that wants its result runs the script inside the caller's pass, on
// the native stack; a script that starts itself that way would recurse until
// the process dies.
constexpr int MaxNestedResultStarts = 32;
int NestedResultStarts = 0;

bool OtherMap(FLevelLocals* level, const char* map)
{
	return map != nullptr && strncasecmp(level->MapName.GetChars(), map, 8) != 0;
}

// The slot of the activator's player among the level's eight, or -1.
int PlayerSlotOf(FLevelLocals* level, AActor* activator)
{
	if (activator == nullptr || activator->player == nullptr) return -1;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (level != nullptr && level->levelplayers[i] == activator->player) return i;
	}
	return -1;
}

void DeferACSScript(level_info_t* info, int type, int script, const int* args, int argcount, AActor* activator,
	FLevelLocals* level)
{
	if (info == nullptr) return;
	acsdefered_t& record = info->DeferredScripts[info->DeferredScripts.Reserve(1)];
	record.type = type;
	record.script = script;
	for (int i = 0; i < 3; i++) record.args[i] = i < argcount ? args[i] : 0;
	record.playernum = PlayerSlotOf(level, activator);
	DPrintf(4, "%s on map %s deferred\n", DescribeACSScript(script).GetChars(), info->MapName.GetChars());
}

} // namespace

DLevelScript* LaunchACSScript(FLevelLocals* level, AActor* activator, line_t* line, int num, const ScriptPtr* scriptdata,
	FBehavior* module, const int* args, int argcount, int flags)
{
	DACSThinker* controller = ACSThinkerOf(level);
	if (!(flags & ACS_ALWAYS) && controller != nullptr)
	{
		if (DLevelScript** running = controller->RunningScripts.CheckKey(num); running != nullptr && *running != nullptr)
		{
			if ((*running)->GetState() != DLevelScript::SCRIPT_Suspended) return nullptr;
			(*running)->SetState(DLevelScript::SCRIPT_Running);
			return *running;
		}
	}
	if (controller != nullptr && controller->ScriptCount() >= MaxRunningScripts)
	{
		if (!controller->ScriptLimitReported)
		{
			controller->ScriptLimitReported = true;
			Printf(PRINT_BOLD, "%d scripts are running, the limit: %s and every later start are refused\n",
				MaxRunningScripts, DescribeACSScript(num).GetChars());
		}
		return nullptr;
	}
	DLevelScript* script = Create<DLevelScript>();
	script->Construct(level, activator, line, num, scriptdata, module, args, argcount, flags);
	return script;
}

int P_StartScript(FLevelLocals* level, AActor* who, line_t* where, int script, const char* map, const int* args,
	int argCount, int flags)
{
	// A start that reaches no level (a network command between games) starts
	// nothing.
	if (level == nullptr) return 0;
	if (OtherMap(level, map))
	{
		DeferACSScript(FindLevelInfo(map, true), (flags & ACS_ALWAYS) ? 1 : 0, script, args, argCount, who, level);
		return 1;
	}
	FBehavior* module = nullptr;
	const ScriptPtr* scriptdata = level->Behaviors.FindScript(script, module);
	if (scriptdata == nullptr)
	{
		if (!(flags & ACS_NET) || (who != nullptr && who->player == &players[consoleplayer]))
		{
			Printf("P_StartScript: Unknown %s\n", DescribeACSScript(script).GetChars());
		}
		return 0;
	}
	if ((flags & ACS_NET) && netgame && !*sv_cheats && !(scriptdata->Flags & SCRIPTF_Net))
	{
		const char* name = who != nullptr && who->player != nullptr ? who->player->userinfo.GetName() : "";
		Printf(PRINT_BOLD, "%s tried to puke %s (\n", name, DescribeACSScript(script).GetChars());
		for (int i = 0; i < argCount; i++) Printf(PRINT_BOLD, "%d%s", args[i], i == argCount - 1 ? "" : ", ");
		Printf(PRINT_BOLD, ")\n");
		return 0;
	}
	if ((flags & ACS_WANTRESULT) && NestedResultStarts >= MaxNestedResultStarts)
	{
		Printf("Too many nested script starts: %s not started\n", DescribeACSScript(script).GetChars());
		return 0;
	}
	DLevelScript* runningScript = LaunchACSScript(level, who, where, script, scriptdata, module, args, argCount, flags);
	if (runningScript == nullptr) return 0;
	if (!(flags & ACS_WANTRESULT)) return 1;
	struct NestedStart
	{
		NestedStart() { NestedResultStarts++; }
		~NestedStart() { NestedResultStarts--; }
	} nested;
	return runningScript->RunScript();
}

int P_StartScript(FLevelLocals* level, AActor* who, line_t* where, FName script, const char* map, const int* args,
	int argCount, int flags)
{
	return P_StartScript(level, who, where, -script.GetIndex(), map, args, argCount, flags);
}

void P_SuspendScript(FLevelLocals* level, int script, const char* map)
{
	if (level == nullptr) return;
	if (OtherMap(level, map))
	{
		DeferACSScript(FindLevelInfo(map, true), 2, script, nullptr, 0, nullptr, level);
		return;
	}
	SetScriptState(ACSThinkerOf(level), script, DLevelScript::SCRIPT_Suspended);
}

void P_TerminateScript(FLevelLocals* level, int script, const char* map)
{
	if (level == nullptr) return;
	if (OtherMap(level, map))
	{
		DeferACSScript(FindLevelInfo(map, true), 3, script, nullptr, 0, nullptr, level);
		return;
	}
	SetScriptState(ACSThinkerOf(level), script, DLevelScript::SCRIPT_PleaseRemove);
}

void FLevelLocals::DoDeferedScripts()
{
	if (info == nullptr) return;
	TArray<acsdefered_t>& queue = info->DeferredScripts;
	for (unsigned i = queue.Size(); i-- > 0;)
	{
		const acsdefered_t& record = queue[i];
		switch (record.type)
		{
		case 0:
		case 1:
		{
			FBehavior* module = nullptr;
			const ScriptPtr* scriptdata = Behaviors.FindScript(record.script, module);
			if (scriptdata == nullptr)
			{
				Printf("P_DoDeferredScripts: Unknown %s\n", DescribeACSScript(record.script).GetChars());
				break;
			}
			AActor* activator = nullptr;
			if (record.playernum >= 0 && record.playernum < MAXPLAYERS && playeringame[record.playernum])
			{
				activator = players[record.playernum].mo;
			}
			LaunchACSScript(this, activator, nullptr, record.script, scriptdata, module, record.args, 3,
				record.type == 1 ? ACS_ALWAYS : 0);
			break;
		}
		case 2:
			SetScriptState(ACSThinkerOf(this), record.script, DLevelScript::SCRIPT_Suspended);
			DPrintf(4, "Deferred suspend of %s\n", DescribeACSScript(record.script).GetChars());
			break;
		case 3:
			SetScriptState(ACSThinkerOf(this), record.script, DLevelScript::SCRIPT_PleaseRemove);
			DPrintf(4, "Deferred terminate of %s\n", DescribeACSScript(record.script).GetChars());
			break;
		default:
			break;
		}
	}
	queue.Clear();
}
