#include "console/aliases.h"

#include <cstring>

#include "console/config_file.h"
#include "console/printf.h"

namespace
{

// Sets UnsafeContext for one run when asked to, and restores it on every way
// out, errors included.
class UnsafeRunScope
{
public:
	explicit UnsafeRunScope(bool unsafe) : saved(UnsafeContext) { UnsafeContext = UnsafeContext || unsafe; }
	~UnsafeRunScope() { UnsafeContext = saved; }
	UnsafeRunScope(const UnsafeRunScope&) = delete;
	UnsafeRunScope& operator=(const UnsafeRunScope&) = delete;

private:
	bool saved;
};

bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

// Every registered alias; collected first, since deleting one unlinks it
// from the chain being walked.
TArray<FConsoleAlias*> RegisteredAliases()
{
	TArray<FConsoleAlias*> aliases;
	for (FConsoleCommand* bucket : CommandHash)
	{
		for (FConsoleCommand* command = bucket; command != nullptr; command = command->next)
		{
			if (command->IsAlias())
			{
				if (auto* alias = dynamic_cast<FConsoleAlias*>(command))
				{
					aliases.Push(alias);
				}
			}
		}
	}
	return aliases;
}

}

//==========================================================================
// FConsoleAlias
//==========================================================================

FConsoleAlias::FConsoleAlias(const char* name, const char* text, bool noSave, bool unsafeOrigin)
	: FConsoleCommand(name, nullptr)
{
	SetText(noSave || unsafeOrigin ? 1 : 0, text, unsafeOrigin);
}

FConsoleAlias::~FConsoleAlias()
{
	commands[0] = "";
	commands[1] = "";
}

void FConsoleAlias::SetText(int slot, const char* text, bool unsafeOrigin)
{
	commands[slot] = text != nullptr ? text : "";
	unsafeText[slot] = unsafeOrigin;
	hasParameters = strchr(commands[slot].GetChars(), '%') != nullptr;
}

void FConsoleAlias::Realias(const char* text, bool noSave, bool unsafeOrigin)
{
	// The slot being run counts as filled: its text comes back after the run.
	if (unsafeOrigin || commands[1].IsNotEmpty() || runningSlot == 1)
	{
		noSave = true;
	}
	SetText(noSave ? 1 : 0, text, unsafeOrigin);
	killPending = false;
}

void FConsoleAlias::Replace(const char* text)
{
	SetText(0, text, false);
	commands[1] = "";
	unsafeText[1] = false;
	killPending = false;
	if (running)
	{
		replacedWhileRunning = true;
	}
}

void FConsoleAlias::SafeDelete()
{
	if (running)
	{
		killPending = true;
		return;
	}
	delete this;
}

void FConsoleAlias::PrintAlias()
{
	if (commands[0].IsNotEmpty())
	{
		Printf("\x1c" "K%s : %s\n", name.GetChars(), commands[0].GetChars());
	}
	if (commands[1].IsNotEmpty())
	{
		Printf("\x1c" "I%s : %s\n", name.GetChars(), commands[1].GetChars());
	}
}

void FConsoleAlias::Archive(FConfigFile* config)
{
	if (config == nullptr || commands[0].IsEmpty())
	{
		return;
	}
	config->SetValueForKey("Name", name.GetChars(), true);
	config->SetValueForKey("Command", commands[0].GetChars(), true);
}

void FConsoleAlias::Run(FCommandLine& argv, int key)
{
	if (running)
	{
		Printf("Alias %s tried to recurse.\n", name.GetChars());
		return;
	}
	const int slot = commands[1].IsNotEmpty() ? 1 : 0;
	const FString saved = commands[slot];
	const bool savedUnsafe = unsafeText[slot];
	commands[slot] = "";
	unsafeText[slot] = false;
	// Decided by the text itself: the other slot may have been set last.
	const bool substitute = strchr(saved.GetChars(), '%') != nullptr;
	const FString text = substitute ? SubstituteAliasParams(saved, argv) : saved;

	running = true;
	runningSlot = slot;
	replacedWhileRunning = false;
	auto finish = [&]() {
		running = false;
		runningSlot = -1;
		if (!replacedWhileRunning && commands[slot].IsEmpty())
		{
			commands[slot] = saved;
			unsafeText[slot] = savedUnsafe;
		}
		replacedWhileRunning = false;
		return killPending;
	};
	try
	{
		UnsafeRunScope scope(savedUnsafe);
		AddCommandString(text.GetChars(), key);
	}
	catch (...)
	{
		if (finish())
		{
			delete this;
		}
		throw;
	}
	if (finish())
	{
		delete this;
	}
}

void FUnsafeConsoleAlias::Run(FCommandLine& argv, int key)
{
	UnsafeRunScope scope(true);
	FConsoleAlias::Run(argv, key);
}

//==========================================================================
// Parameter substitution
//==========================================================================

FString SubstituteAliasParams(const FString& input, FCommandLine& argv)
{
	FString result;
	const char* copyFrom = input.GetChars();
	const char* p = copyFrom;
	bool inSubstitutingQuote = false;
	const int argumentCount = argv.argc();

	while (*p != '\0')
	{
		if (p[0] == '%' && (IsDigit(p[1]) || p[1] == '{'))
		{
			result.AppendCStrPart(copyFrom, size_t(p - copyFrom));
			const bool braced = p[1] == '{';
			const char* digit = p + (braced ? 2 : 1);
			// Only plain digits count: no sign, no blanks. A number too large
			// for any argument list is simply out of range.
			unsigned long number = 0;
			for (; IsDigit(*digit); digit++)
			{
				if (number < 1000000000UL)
				{
					number = number * 10 + unsigned(*digit - '0');
				}
			}
			bool counts = true;
			if (braced)
			{
				if (*digit == '}')
				{
					digit++;
				}
				else
				{
					counts = false;
				}
			}
			if (counts && number < unsigned(argumentCount))
			{
				result += argv[int(number)];
			}
			p = digit;
			copyFrom = p;
		}
		else if (p[0] == '%' && p[1] == '%')
		{
			result.AppendCStrPart(copyFrom, size_t(p - copyFrom) + 1);
			p += 2;
			copyFrom = p;
		}
		else if (p[0] == '%' && p[1] == '"')
		{
			if (!inSubstitutingQuote)
			{
				result.AppendCStrPart(copyFrom, size_t(p - copyFrom));
				copyFrom = p + 1;
			}
			inSubstitutingQuote = !inSubstitutingQuote;
			p += 2;
		}
		else if (p[0] == '"')
		{
			if (inSubstitutingQuote)
			{
				inSubstitutingQuote = false;
				p++;
			}
			else
			{
				p++;
				while (*p != '\0' && !(*p == '"' && p[-1] != '\\'))
				{
					p++;
				}
				if (*p != '\0')
				{
					p++;
				}
			}
		}
		else if (p[0] == '\\' && p[1] == '"')
		{
			p += 2;
		}
		else
		{
			p++;
		}
	}
	result += copyFrom;
	return result;
}

//==========================================================================
// The registry of aliases
//==========================================================================

void C_SetAlias(const char* name, const char* text)
{
	if (name == nullptr || name[0] == '\0')
	{
		return;
	}
	FConsoleCommand* existing = FConsoleCommand::FindByName(name);
	if (existing != nullptr)
	{
		auto* alias = existing->IsAlias() ? dynamic_cast<FConsoleAlias*>(existing) : nullptr;
		if (alias == nullptr)
		{
			return;
		}
		if (alias->IsRunning())
		{
			alias->Replace(text);
			return;
		}
		delete alias;
	}
	new FConsoleAlias(name, text, false);
}

void C_ArchiveAliases(FConfigFile* config)
{
	TArray<FConsoleAlias*> aliases = RegisteredAliases();
	for (FConsoleAlias* alias : aliases)
	{
		alias->Archive(config);
	}
}

void C_ClearAliases()
{
	TArray<FConsoleAlias*> aliases = RegisteredAliases();
	for (FConsoleAlias* alias : aliases)
	{
		alias->SafeDelete();
	}
}

CCMD(alias)
{
	if (argv.argc() == 1)
	{
		Printf("Current alias commands:\n");
		TArray<FConsoleAlias*> aliases = RegisteredAliases();
		for (FConsoleAlias* alias : aliases)
		{
			alias->PrintAlias();
		}
		return;
	}
	const char* name = argv[1];
	if (name[0] == '\0')
	{
		return;
	}
	FConsoleCommand* existing = FConsoleCommand::FindByName(name);
	FConsoleAlias* alias =
		existing != nullptr && existing->IsAlias() ? dynamic_cast<FConsoleAlias*>(existing) : nullptr;
	if (existing != nullptr && alias == nullptr)
	{
		Printf("%s is a normal command\n", name);
		return;
	}
	if (argv.argc() == 2)
	{
		if (alias != nullptr)
		{
			alias->SafeDelete();
		}
		return;
	}
	// Text from KEYCONF or from any untrusted run must never pass for the
	// user's own: it runs under the unsafe context and is not saved.
	const bool untrusted = KeyConfParsing || UnsafeContext;
	if (alias != nullptr)
	{
		alias->Realias(argv[2], untrusted, untrusted);
	}
	else if (untrusted)
	{
		new FUnsafeConsoleAlias(name, argv[2]);
	}
	else
	{
		new FConsoleAlias(name, argv[2], false);
	}
}

CCMD(clearaliases)
{
	C_ClearAliases();
}
