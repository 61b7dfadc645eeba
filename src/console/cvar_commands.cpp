// The console commands that work on one named variable or list many.

#include <cstring>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/cmdlib.h"
#include "console/printf.h"
#include "utility/string_table.h"
#include "utility/system_hooks.h"

namespace
{

// A description starting with "$" names a text of the string table.
const char* DescriptionText(const FBaseCVar* variable)
{
	const FString& description = variable->GetDescription();
	if (description.IsNotEmpty() && description[0] == '$')
	{
		return LocalStrings.GetString(description.GetChars() + 1);
	}
	return description.GetChars();
}

bool MatchesSearch(const FBaseCVar* variable, const FString& pattern)
{
	if (CheckWildcards(pattern.GetChars(), variable->GetName()) ||
		CheckWildcards(pattern.GetChars(), variable->GetDescription().GetChars()))
	{
		return true;
	}
	const FString& description = variable->GetDescription();
	if (description.IsNotEmpty() && description[0] == '$')
	{
		const char* text = LocalStrings.GetString(description.GetChars() + 1);
		return text != nullptr && CheckWildcards(pattern.GetChars(), text);
	}
	return false;
}

char FlagChar(uint32_t flags, uint32_t flag, char shown)
{
	return (flags & flag) ? shown : ' ';
}

}

void FBaseCVar::ListVars(const char* filter, int mode)
{
	int count = 0;
	const FString searchPattern = FString("*") + (filter != nullptr ? filter : "") + "*";
	for (auto& pair : cvarMap)
	{
		FBaseCVar* variable = pair.Value;
		if (variable == nullptr)
		{
			continue;
		}
		// No filter matches everything; it is not left to the pattern "**",
		// which the wildcard matcher reads as a literal star after a star.
		const bool matchAll = filter == nullptr || (mode == 2 && filter[0] == '\0');
		const bool matches = matchAll ? true
			: mode != 2				  ? CheckWildcards(filter, variable->GetName())
									  : MatchesSearch(variable, searchPattern);
		if (!matches)
		{
			continue;
		}
		const uint32_t flags = variable->GetFlags();
		const FString value = variable->GetHumanString(-1);
		if (mode == 1)
		{
			if (flags & CVarFlags::Removable)
			{
				continue;
			}
			Printf("%s : %s\n", variable->GetName(), value.GetChars());
			count++;
			continue;
		}
		const char infoClass = (flags & CVarFlags::UserInfo)		   ? 'U'
			: (flags & CVarFlags::ServerInfo)						   ? 'S'
			: (flags & CVarFlags::CreatedAtRunTime)					   ? 'C'
																	   : ' ';
		const char setClass = (flags & CVarFlags::NoSetInGame) ? '-'
			: (flags & CVarFlags::Latched)					   ? 'L'
			: (flags & CVarFlags::Removable)				   ? '*'
															   : ' ';
		Printf("%c%c%c%c%c %s = %s", FlagChar(flags, CVarFlags::Archived, 'A'), infoClass, setClass,
			FlagChar(flags, CVarFlags::ModDefined, 'M'), FlagChar(flags, CVarFlags::Ignored, 'X'),
			variable->GetName(), value.GetChars());
		if (mode == 2 && variable->GetDescription().IsNotEmpty())
		{
			const char* description = DescriptionText(variable);
			Printf(" // \"%s\"\n", description != nullptr ? description : "");
		}
		else
		{
			Printf("\n");
		}
		count++;
	}
	Printf("%d cvars\n", count);
}

void C_ListCVarsWithoutDescription()
{
	for (auto& pair : cvarMap)
	{
		if (pair.Value != nullptr && pair.Value->GetDescription().IsEmpty())
		{
			Printf("%s\n", pair.Value->GetName());
		}
	}
}

CCMD(set)
{
	if (argv.argc() != 3)
	{
		Printf("usage: set <variable> <value>\n");
		return;
	}
	FBaseCVar* variable = FindCVar(argv[1], nullptr);
	if (variable == nullptr)
	{
		// A variable without a name could never be found again.
		if (argv[1][0] == '\0')
		{
			Printf("usage: set <variable> <value>\n");
			return;
		}
		variable = C_CreateCVar(argv[1], ECVarType::String, CVarFlags::Removable);
		if (variable == nullptr)
		{
			return;
		}
	}
	variable->CmdSet(argv[2]);
}

CCMD(unset)
{
	if (argv.argc() != 2)
	{
		Printf("usage: unset <variable>\n");
		return;
	}
	FBaseCVar* variable = FindCVar(argv[1], nullptr);
	if (variable == nullptr)
	{
		return;
	}
	if (!(variable->GetFlags() & CVarFlags::Removable))
	{
		Printf("Cannot unset %s\n", argv[1]);
		return;
	}
	delete variable;
}

CCMD(resetcvar)
{
	if (argv.argc() != 2)
	{
		Printf("usage: resetcvar <variable>\n");
		return;
	}
	FBaseCVar* variable = FindCVar(argv[1], nullptr);
	if (variable == nullptr)
	{
		Printf("No such variable: %s\n", argv[1]);
		return;
	}
	variable->ResetToDefault();
}

CCMD(get)
{
	if (argv.argc() < 2)
	{
		Printf("get: need variable name\n");
		return;
	}
	FBaseCVar* variable = FindCVar(argv[1], nullptr);
	if (variable == nullptr)
	{
		Printf("\"%s\" is unset\n", argv[1]);
		return;
	}
	const FString value = variable->GetGenericRep(ECVarType::String).String;
	Printf("\"%s\" is \"%s\"\n", variable->GetName(), value.GetChars());
}

CCMD(toggle)
{
	if (argv.argc() < 2)
	{
		return;
	}
	FBaseCVar* variable = FindCVar(argv[1], nullptr);
	if (variable == nullptr)
	{
		return;
	}
	// Flipping a cheat variable is as much a cheat as setting it.
	if ((variable->GetFlags() & CVarFlags::Cheat) && SystemHooks.CheckCheatmode != nullptr &&
		SystemHooks.CheckCheatmode(true, false))
	{
		return;
	}
	variable->MarkUnsafe();
	UCVarValue value = variable->GetGenericRep(ECVarType::Bool);
	value.Bool = !value.Bool;
	const bool newValue = value.Bool;
	variable->SetGenericRep(value, ECVarType::Bool);
	const FString& message = variable->GetToggleMessage(newValue);
	if (message.IsNotEmpty())
	{
		Printf(0x1000, "%s\n", message.GetChars());
	}
	else
	{
		Printf("\"%s\" = \"%s\"\n", variable->GetName(), newValue ? "true" : "false");
	}
}

CCMD(cvarlist)
{
	FBaseCVar::ListVars(argv.argc() > 1 ? argv[1] : nullptr, 0);
}

CCMD(cvarlistplain)
{
	FBaseCVar::ListVars(nullptr, 1);
}

CCMD(cvarsearch)
{
	FBaseCVar::ListVars(argv.argc() > 1 ? argv[1] : nullptr, 2);
}

CCMD(archivecvar)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: archivecvar <cvar>\n");
		return;
	}
	FBaseCVar* variable = FindCVar(argv[1], nullptr);
	if (variable != nullptr && (variable->GetFlags() & CVarFlags::CreatedAtRunTime))
	{
		variable->SetFlags(variable->GetFlags() | CVarFlags::Archived);
		// The configuration keeps the text of the last safe assignment, which
		// a variable that was not archived never recorded: assign the value
		// again so that it does (under the unsafe context it stays unsaved).
		if (!(variable->GetFlags() & CVarFlags::AtDefault))
		{
			const FString current = variable->GetGenericRep(ECVarType::String).String;
			UCVarValue value;
			value.String = current.GetChars();
			variable->ForceSet(value, ECVarType::String);
		}
	}
}

CCMD(listcvarswithoutdescription)
{
	C_ListCVarsWithoutDescription();
}
