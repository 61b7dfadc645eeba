#include "console/cvar_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/config_file.h"
#include "console/printf.h"

namespace
{

TArray<std::pair<FString, FString>> CVarBackup;

bool NameOrder(const FBaseCVar* a, const FBaseCVar* b)
{
	return strcmp(a->GetName(), b->GetName()) < 0;
}

// The value as it travels in an info string. A backslash would end the value
// early and shift every later one onto the wrong variable, so it is dropped.
FString InfoValue(const FBaseCVar* variable)
{
	FString value = variable->GetGenericRep(ECVarType::String).String;
	if (strchr(value.GetChars(), '\\') == nullptr)
	{
		return value;
	}
	Printf("Warning: backslashes dropped from the value of %s in an info string\n", variable->GetName());
	FString cleaned;
	for (const char* c = value.GetChars(); *c != '\0'; c++)
	{
		if (*c != '\\')
		{
			cleaned += *c;
		}
	}
	return cleaned;
}

// The text between position and the next backslash or the end.
FString NextField(const char*& position, const char* end, bool& endedByBackslash)
{
	const char* start = position;
	while (position < end && *position != '\\')
	{
		position++;
	}
	FString field(start, size_t(position - start));
	endedByBackslash = position < end;
	if (endedByBackslash)
	{
		position++;
	}
	return field;
}

void ReadCompact(const char* text, const char* end)
{
	// The header: two backslashes, the filter in decimal, "x", a backslash.
	const char* position = text + 2;
	const char* digits = position;
	uint32_t filter = 0;
	while (position < end && *position >= '0' && *position <= '9' && position - digits < 10)
	{
		filter = filter * 10 + uint32_t(*position - '0');
		position++;
	}
	if (position == digits || position + 1 >= end || position[0] != 'x' || position[1] != '\\')
	{
		Printf("Info string with a malformed header ignored\n");
		return;
	}
	if (filter != CompactInfoFilter)
	{
		Printf("Info string for the unsupported filter %u ignored\n", filter);
		return;
	}
	position += 2;

	TArray<FBaseCVar*> variables;
	FilterCompactCVars(variables, filter);
	// Every assignment from an info string is somebody else's text.
	UnsafeContextScope unsafe(true);
	for (unsigned i = variables.Size(); i-- > 0;)
	{
		bool more = false;
		const FString value = NextField(position, end, more);
		UCVarValue rep;
		rep.String = value.GetChars();
		variables[i]->ForceSet(rep, ECVarType::String);
		if (!more)
		{
			break;
		}
	}
}

void ReadLong(const char* text, const char* end, uint32_t allowed)
{
	const char* position = text + 1;
	UnsafeContextScope unsafe(true);
	while (position < end)
	{
		bool nameEnded = false;
		const FString name = NextField(position, end, nameEnded);
		if (!nameEnded)
		{
			return;
		}
		bool more = false;
		const FString value = NextField(position, end, more);
		FBaseCVar* variable = FindCVar(name.GetChars(), nullptr);
		// A demo or a savegame may carry only what belongs to a game's rules;
		// anything else would let a file change the user's own settings.
		if (variable != nullptr && (variable->GetFlags() & allowed))
		{
			UCVarValue rep;
			rep.String = value.GetChars();
			variable->SetGenericRep(rep, ECVarType::String);
		}
		if (!more)
		{
			return;
		}
	}
}

}

void FilterCompactCVars(TArray<FBaseCVar*>& list, uint32_t filter)
{
	for (auto& pair : cvarMap)
	{
		FBaseCVar* variable = pair.Value;
		if (variable != nullptr && (variable->GetFlags() & filter) && !(variable->GetFlags() & CVarFlags::Ignored))
		{
			list.Push(variable);
		}
	}
	std::sort(list.begin(), list.end(), NameOrder);
}

FString C_GetMassCVarString(uint32_t filter, bool compact)
{
	FString text;
	if (compact)
	{
		TArray<FBaseCVar*> variables;
		FilterCompactCVars(variables, filter);
		text.Format("\\\\%ux", filter);
		for (unsigned i = variables.Size(); i-- > 0;)
		{
			text += '\\';
			text += InfoValue(variables[i]);
		}
		return text;
	}
	for (auto& pair : cvarMap)
	{
		FBaseCVar* variable = pair.Value;
		if (variable == nullptr || !(variable->GetFlags() & filter) ||
			(variable->GetFlags() & (CVarFlags::NotSaved | CVarFlags::Ignored)))
		{
			continue;
		}
		if (strchr(variable->GetName(), '\\') != nullptr)
		{
			Printf("Warning: %s left out of an info string: its name holds a backslash\n", variable->GetName());
			continue;
		}
		text += '\\';
		text += variable->GetName();
		text += '\\';
		text += InfoValue(variable);
	}
	return text;
}

void C_WriteCVars(uint8_t** cursor, uint32_t filter, bool compact)
{
	const FString text = C_GetMassCVarString(filter, compact);
	memcpy(*cursor, text.GetChars(), text.Len() + 1);
	*cursor += text.Len() + 1;
}

void C_ReadCVars(uint8_t** cursor, const uint8_t* bufferEnd, uint32_t allowed)
{
	const uint8_t* start = *cursor;
	if (start == nullptr || start >= bufferEnd || *start != '\\')
	{
		return;
	}
	const uint8_t* terminator = static_cast<const uint8_t*>(memchr(start, 0, size_t(bufferEnd - start)));
	const uint8_t* textEnd = terminator != nullptr ? terminator : bufferEnd;
	*cursor = const_cast<uint8_t*>(terminator != nullptr ? terminator + 1 : bufferEnd);

	const char* text = reinterpret_cast<const char*>(start);
	const char* end = reinterpret_cast<const char*>(textEnd);
	if (end - text >= 2 && text[1] == '\\')
	{
		ReadCompact(text, end);
	}
	else
	{
		ReadLong(text, end, allowed);
	}
}

void C_BackupCVars()
{
	CVarBackup.Clear();
	for (auto& pair : cvarMap)
	{
		FBaseCVar* variable = pair.Value;
		if (variable != nullptr && (variable->GetFlags() & LongInfoFilter) &&
			!(variable->GetFlags() & CVarFlags::Latched))
		{
			CVarBackup.Push({FString(variable->GetName()), FString(variable->GetGenericRep(ECVarType::String).String)});
		}
	}
}

void C_RestoreCVars()
{
	for (unsigned i = 0; i < CVarBackup.Size(); i++)
	{
		FBaseCVar* variable = FindCVar(CVarBackup[i].first.GetChars(), nullptr);
		if (variable != nullptr)
		{
			UCVarValue value;
			value.String = CVarBackup[i].second.GetChars();
			variable->SetGenericRep(value, ECVarType::String);
		}
	}
	CVarBackup.Clear();
}

void C_ForgetCVars()
{
	CVarBackup.Clear();
}

const TArray<std::pair<FString, FString>>& C_GetCVarBackup()
{
	return CVarBackup;
}

void C_ArchiveCVars(FConfigFile* config, uint32_t filter)
{
	if (config == nullptr)
	{
		return;
	}
	TArray<FBaseCVar*> variables;
	for (auto& pair : cvarMap)
	{
		if (pair.Value != nullptr && (pair.Value->GetFlags() & ArchiveClassMask) == filter)
		{
			variables.Push(pair.Value);
		}
	}
	std::sort(variables.begin(), variables.end(), NameOrder);
	for (FBaseCVar* variable : variables)
	{
		// A value set by untrusted text is the game's, not the user's: the
		// file keeps the last value the user set.
		const FString text = (variable->GetFlags() & CVarFlags::AtDefault)
			? FString(variable->GetGenericRep(ECVarType::String).String)
			: variable->GetArchivedText();
		config->SetValueForKey(variable->GetName(), text.GetChars(), false);
	}
}
