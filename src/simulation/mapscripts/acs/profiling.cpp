#include "simulation/mapscripts/acs/profiling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "console/display_callbacks.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "utility/fstring.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/stats.h"

// The scripts' own random numbers.
FRandom pr_acs("ACS");
cycle_t ACSTime;

void FBehaviorContainer::ArrangeScriptProfiles(TArray<ProfileCollector>& profiles)
{
	for (FBehavior* module : StaticModules)
	{
		for (int i = 0; i < module->GetScriptCount(); i++)
		{
			profiles.Push({ &module->GetScripts()[i].ProfileData, module, i });
		}
	}
}

void FBehaviorContainer::ArrangeFunctionProfiles(TArray<ProfileCollector>& profiles)
{
	for (FBehavior* module : StaticModules)
	{
		for (int i = 0; i < module->GetFunctionCount(); i++)
		{
			if (module->GetFunctions()[i].ImportNum == 0)
			{
				profiles.Push({ module->GetFunctionProfileData(i), module, i });
			}
		}
	}
}

void ClearProfiles(TArray<ProfileCollector>& profiles)
{
	for (ProfileCollector& row : profiles) row.ProfileData->Reset();
}

namespace
{

enum class SortKey
{
	Total,
	Min,
	Max,
	Avg,
	Runs,
};

uint64_t KeyOf(const ACSProfileInfo& info, SortKey key)
{
	switch (key)
	{
	case SortKey::Total: return info.TotalInstr;
	case SortKey::Min: return info.MinInstrPerRun;
	case SortKey::Max: return info.MaxInstrPerRun;
	case SortKey::Avg: return info.NumRuns == 0 ? 0 : info.TotalInstr / info.NumRuns;
	case SortKey::Runs: return info.NumRuns;
	}
	return 0;
}

FString RowName(const ProfileCollector& row, bool functions)
{
	FString name;
	if (functions)
	{
		const char* found = row.Module->GetFunctionName(row.Index);
		if (found != nullptr) name = found;
		else name.Format("Function %d", row.Index);
	}
	else
	{
		// The description without its leading "script ".
		name = DescribeACSScript(row.Module->GetScripts()[row.Index].Number).GetChars() + 7;
	}
	return name;
}

void ShowProfileData(TArray<ProfileCollector>& rows, long long limit, SortKey key, bool functions)
{
	if (rows.Size() == 0) return;
	// Descending by the signed difference of the keys' low 32 bits.
	std::stable_sort(rows.begin(), rows.end(), [key](const ProfileCollector& a, const ProfileCollector& b) {
		return int32_t(uint32_t(KeyOf(*a.ProfileData, key)) - uint32_t(KeyOf(*b.ProfileData, key))) > 0;
	});
	const char* label = functions ? "function" : "script";
	if (limit <= 0) Printf("%c%cAll %ss:\n", TEXTCOLOR_ESCAPE, 'I', label);
	else Printf("%c%cTop %lld %ss:\n", TEXTCOLOR_ESCAPE, 'I', limit, label);
	Printf("%c%cModule       %-20s      Total    Runs     Avg     Min     Max\n", TEXTCOLOR_ESCAPE, 'K', label);
	Printf("%c%c------------ -------------------- ---------- ------- ------- ------- -------\n", TEXTCOLOR_ESCAPE, 'K');
	for (unsigned i = 0; i < rows.Size() && (limit <= 0 || (long long)i < limit); i++)
	{
		const ACSProfileInfo& info = *rows[i].ProfileData;
		if (info.NumRuns == 0) continue;
		FString module = rows[i].Module->GetModuleName();
		module.Truncate(12);
		FString name = RowName(rows[i], functions);
		name.Truncate(20);
		Printf("%-12s %-20s%11llu%8u%8u%8u%8u\n", module.GetChars(), name.GetChars(), (unsigned long long)info.TotalInstr,
			info.NumRuns, unsigned(info.TotalInstr / info.NumRuns), info.MinInstrPerRun, info.MaxInstrPerRun);
	}
}

struct SortOption
{
	const char* name;
	size_t minLength;
	SortKey key;
};

const SortOption SortOptions[] = {
	{ "total", 1, SortKey::Total },
	{ "min", 2, SortKey::Min },
	{ "max", 2, SortKey::Max },
	{ "avg", 1, SortKey::Avg },
	{ "runs", 1, SortKey::Runs },
};

} // namespace

void ACSProfile(FLevelLocals* level, FCommandLine& argv)
{
	Printf("ACS profile for %s\n", level->MapName.GetChars());
	TArray<ProfileCollector> scripts, functions;
	level->Behaviors.ArrangeScriptProfiles(scripts);
	level->Behaviors.ArrangeFunctionProfiles(functions);

	long long limit = 10;
	SortKey key = SortKey::Total;
	if (argv.argc() > 1 && strcasecmp(argv[1], "clear") == 0)
	{
		ClearProfiles(scripts);
		ClearProfiles(functions);
		return;
	}
	for (int i = 1; i < argv.argc(); i++)
	{
		const char* arg = argv[i];
		char* end = nullptr;
		const long long number = strtoll(arg, &end, 0);
		if (end != arg && *end == 0)
		{
			limit = number;
			continue;
		}
		const size_t length = strlen(arg);
		const SortOption* chosen = nullptr;
		for (const SortOption& option : SortOptions)
		{
			if (length >= option.minLength && length <= strlen(option.name) && strncasecmp(arg, option.name, length) == 0)
			{
				chosen = &option;
				break;
			}
		}
		if (chosen == nullptr)
		{
			Printf("Unknown option '%s'\n", arg);
			Printf("acsprofile clear : Reset profiling information\n");
			Printf("acsprofile [total|min|max|avg|runs] [<limit>]\n");
			return;
		}
		key = chosen->key;
	}
	ShowProfileData(scripts, limit, key, false);
	ShowProfileData(functions, limit, key, true);
}

void ScriptStatus(FLevelLocals* level)
{
	Printf("Script status for %s\n", level->MapName.GetChars());
	DACSThinker* controller = ACSThinkerOf(level);
	if (controller == nullptr)
	{
		Printf("No scripts are running.\n");
		return;
	}
	controller->DumpScriptStatus();
}

CCMD(scriptstat)
{
	if (Level != nullptr) ScriptStatus(Level);
}

CCMD(acsprofile)
{
	if (Level != nullptr) ACSProfile(Level, argv);
}

namespace
{

class Stat_ACS : public FStat
{
public:
	Stat_ACS() : FStat("ACS") {}
	FString GetStats() override
	{
		FString out;
		out.Format("ACS time: %f ms", ACSTime.TimeMS());
		return out;
	}
};

Stat_ACS ACSStatistics;

} // namespace
