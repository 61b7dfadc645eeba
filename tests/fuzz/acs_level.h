#pragma once
// The level the ACS targets load modules into: the current level while it
// lives, with a short runaway limit for each script pass; the modules' first
// scripts started, the level's scripts run for some tics, and everything
// taken down again with the variables the scripts set.

#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "objects/garbage_collector.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "utility/engine_errors.h"

namespace fuzzsupport
{

class AcsLevel
{
public:
	AcsLevel() : previous(Level)
	{
		ACSRunawayLimit = 20000;
		level.MapName = "MAP01";
		Level = &level;
	}

	~AcsLevel()
	{
		level.Thinkers.DestroyAllThinkers(false);
		level.acsthinker = nullptr;
		level.Behaviors.UnloadModules();
		Level = previous;
		P_ClearACSVars(true);
		GC::FullGC();
	}

	AcsLevel(const AcsLevel&) = delete;
	AcsLevel& operator=(const AcsLevel&) = delete;

	// The module's first scripts, the first one for its result. A script
	// that cannot start is the interpreter's answer to a bad module.
	void StartScripts(FBehavior* module, int count)
	{
		for (int i = 0; i < module->GetScriptCount() && i < count; i++)
		{
			const int args[4] = { 1, -1, 65536, i };
			try
			{
				P_StartScript(&level, nullptr, nullptr, module->GetScripts()[i].Number, nullptr, args, 4,
					i == 0 ? ACS_ALWAYS | ACS_WANTRESULT : 0);
			}
			catch (const CRecoverableError&)
			{
			}
		}
	}

	void RunTics(int tics)
	{
		for (int tic = 0; tic < tics; tic++)
		{
			try
			{
				if (DACSThinker* thinker = ACSThinkerOf(&level)) thinker->Tick();
			}
			catch (const CRecoverableError&)
			{
			}
		}
	}

	FLevelLocals level;

private:
	FLevelLocals* previous;
};

} // namespace fuzzsupport
