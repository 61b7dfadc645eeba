#include "console/dispatch.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/buttons.h"
#include "console/cvars.h"
#include "console/tab_completion.h"
#include "utility/cmdlib.h"
#include "console/game_state.h"
#include "console/printf.h"
#include "utility/string_table.h"
#include "utility/superfasthash.h"

FConsoleCommand* CommandHash[HASH_SIZE];
TDeletingArray<FDelayedCommand*> DelayedCommands;
bool UnsafeContext;
bool KeyConfParsing;
FString PendingWarpCommand;

namespace
{
TDeletingArray<FConsoleCommand*> DynamicCommands;

const char* const KeyConfWhitelist[] = {
	"alias", "defaultbind", "addkeysection", "addmenukey", "addslotdefault",
	"weaponsection", "setslot", "addplayerclass", "clearplayerclasses",
};

// Commands that must take effect before the start-up sequence has finished:
// they set up the configuration that the rest of start-up reads.
const char* const StartupCommands[] = {
	"set", "logfile", "unbindall", "bind", "exec", "doublebind", "pullin",
};

bool IsWord(const char* word, size_t length, const char* name)
{
	return strncasecmp(word, name, length) == 0 && name[length] == '\0';
}

template<size_t N>
bool IsOneOf(const char* word, size_t length, const char* const (&names)[N])
{
	for (const char* name : names)
	{
		if (IsWord(word, length, name))
		{
			return true;
		}
	}
	return false;
}

unsigned BucketOf(const char* name, size_t length)
{
	return SuperFastHashI(name, length) % HASH_SIZE;
}

void ShowVariable(FBaseCVar* variable)
{
	const FString& description = variable->GetDescription();
	if (description.IsNotEmpty())
	{
		const char* shown = description[0] == '$' ? LocalStrings.GetString(description.GetChars() + 1)
												  : description.GetChars();
		Printf("%s\n", shown);
	}
	Printf("\"%s\" is \"%s\" ", variable->GetName(), variable->GetHumanString().GetChars());
	Printf("(default: \"%s\")\n", variable->GetHumanStringDefault().GetChars());
}
}

//==========================================================================
// FConsoleCommand
//==========================================================================

FConsoleCommand::FConsoleCommand(const char* name, Handler handler)
	: name(name == nullptr ? "" : name), handler(std::move(handler))
{
	if (AddToHash(CommandHash))
	{
		C_AddTabCommand(this->name.GetChars());
	}
	else
	{
		Printf("Adding CCMD %s twice.\n", this->name.GetChars());
	}
}

FConsoleCommand::~FConsoleCommand()
{
	// A duplicate never entered the registry nor tab completion, so it must
	// not take the first registration's name out of either.
	if (prevLink == nullptr)
	{
		return;
	}
	*prevLink = next;
	if (next != nullptr)
	{
		next->prevLink = prevLink;
	}
	next = nullptr;
	prevLink = nullptr;
	C_RemoveTabCommand(name.GetChars());
}

bool FConsoleCommand::AddToHash(FConsoleCommand** table)
{
	const size_t length = name.Len();
	FConsoleCommand** link = &table[BucketOf(name.GetChars(), length)];
	for (FConsoleCommand* probe = *link; probe != nullptr; probe = probe->next)
	{
		const int comparison = strncasecmp(probe->name.GetChars(), name.GetChars(), length);
		if (comparison > 0)
		{
			break;
		}
		if (comparison == 0 && probe->name[length] == '\0')
		{
			return false;
		}
		link = &probe->next;
	}
	next = *link;
	prevLink = link;
	*link = this;
	if (next != nullptr)
	{
		next->prevLink = &next;
	}
	return true;
}

FConsoleCommand* FConsoleCommand::FindByName(const char* name)
{
	return name == nullptr ? nullptr : FindByName(name, strlen(name));
}

FConsoleCommand* FConsoleCommand::FindByName(const char* name, size_t length)
{
	if (name == nullptr)
	{
		return nullptr;
	}
	for (FConsoleCommand* probe = CommandHash[BucketOf(name, length)]; probe != nullptr; probe = probe->next)
	{
		const int comparison = strncasecmp(probe->name.GetChars(), name, length);
		if (comparison > 0)
		{
			return nullptr;
		}
		if (comparison == 0 && probe->name[length] == '\0')
		{
			return probe;
		}
	}
	return nullptr;
}

void FConsoleCommand::Run(FCommandLine& argv, int key)
{
	if (handler)
	{
		handler(argv, key);
	}
}

void FConsoleCommand::PrintCommand()
{
	Printf("%s\n", name.GetChars());
}

void FUnsafeConsoleCommand::Run(FCommandLine& argv, int key)
{
	if (UnsafeContext)
	{
		Printf("\x1cGCannot execute unsafe command \x1c" "F%s\n", name.GetChars());
		return;
	}
	FConsoleCommand::Run(argv, key);
}

//==========================================================================
// Delayed commands
//==========================================================================

FStoredCommand::FStoredCommand(const char* word, size_t wordLength, const char* text)
	: word(word, wordLength), text(text)
{
}

bool FStoredCommand::Tick()
{
	// Local copies: the command may clear the delayed commands, this one too.
	const FString commandWord = word;
	const FString commandText = text;
	if (commandText.IsEmpty())
	{
		return true;
	}
	FConsoleCommand* command = FConsoleCommand::FindByName(commandWord.GetChars(), commandWord.Len());
	if (command == nullptr)
	{
		Printf("Unknown command \"%.*s\"\n", int(commandWord.Len()), commandWord.GetChars());
		return true;
	}
	FCommandLine argv(commandText.GetChars());
	command->Run(argv, 0);
	return true;
}

FWaitingCommand::FWaitingCommand(const char* text, int ticsLeft, bool unsafe)
	: text(text), ticsLeft(ticsLeft), unsafe(unsafe)
{
}

bool FWaitingCommand::Tick()
{
	if (--ticsLeft > 0)
	{
		return false;
	}
	const FString rest = text;
	UnsafeContextScope scope(unsafe);
	AddCommandString(rest.GetChars(), 0);
	return true;
}

void C_RunDelayedCommands()
{
	for (unsigned i = 0; i < DelayedCommands.Size();)
	{
		FDelayedCommand* command = DelayedCommands[i];
		bool finished = true;
		try
		{
			finished = command->Tick();
		}
		catch (...)
		{
			// A command that failed is not retried on every later tic.
			if (i < DelayedCommands.Size() && DelayedCommands[i] == command)
			{
				DelayedCommands.Delete(i);
				delete command;
			}
			throw;
		}
		// The command may have emptied the list, itself included.
		if (i >= DelayedCommands.Size() || DelayedCommands[i] != command)
		{
			continue;
		}
		if (finished)
		{
			DelayedCommands.Delete(i);
			delete command;
		}
		else
		{
			i++;
		}
	}
}

void C_ClearDelayedCommands()
{
	DelayedCommands.DeleteAndClear();
}

//==========================================================================
// Running commands
//==========================================================================

void C_DoCommand(const char* text, int key)
{
	if (text == nullptr)
	{
		return;
	}
	const char* beg = text;
	while (*beg != '\0' && static_cast<unsigned char>(*beg) <= 32)
	{
		beg++;
	}

	const char* end;
	if (*beg == '"')
	{
		beg++;
		end = strchr(beg, '"');
		if (end == nullptr)
		{
			end = beg + strlen(beg);
		}
	}
	else
	{
		end = beg;
		while (static_cast<unsigned char>(*end) > 32)
		{
			end++;
		}
	}
	const size_t length = size_t(end - beg);
	if (length == 0)
	{
		return;
	}

	if (KeyConfParsing && !IsOneOf(beg, length, KeyConfWhitelist))
	{
		Printf("Invalid command for KEYCONF: %s\n", beg);
		return;
	}

	if ((*beg == '+' || *beg == '-') && length > 1)
	{
		FButtonStatus* button = buttonMap.FindButton(beg + 1, int(length - 1));
		if (button != nullptr)
		{
			if (*beg == '+')
			{
				button->PressKey(key);
				if (button->OnPress != nullptr)
				{
					button->OnPress();
				}
			}
			else
			{
				button->ReleaseKey(key);
				if (button->OnRelease != nullptr)
				{
					button->OnRelease();
				}
			}
			return;
		}
	}

	if (FConsoleCommand* command = FConsoleCommand::FindByName(beg, length))
	{
		if (gamestate == GS_STARTUP && !KeyConfParsing && !IsOneOf(beg, length, StartupCommands))
		{
			if (IsWord(beg, length, "warp"))
			{
				PendingWarpCommand = beg;
			}
			else
			{
				DelayedCommands.Push(new FStoredCommand(beg, length, beg));
			}
			return;
		}
		FCommandLine argv(beg);
		command->Run(argv, key);
		return;
	}

	FBaseCVar* variable = FindCVarSub(beg, int(length));
	if (variable == nullptr)
	{
		Printf("Unknown command \"%.*s\"\n", int(length), beg);
		return;
	}
	FCommandLine argv(beg);
	if (argv.argc() < 2)
	{
		ShowVariable(variable);
	}
	else
	{
		variable->CmdSet(argv[1]);
	}
}

void AddCommandString(const char* text, int key)
{
	if (text == nullptr || *text == '\0')
	{
		return;
	}
	// A private copy: pieces are cut by writing 0 over their semicolons.
	const size_t textLength = strlen(text);
	TArray<char> copy;
	copy.Resize(unsigned(textLength + 1));
	memcpy(copy.Data(), text, textLength + 1);

	char* position = copy.Data();
	while (*position != '\0')
	{
		char* piece = position;
		char* end = piece;
		while (*end != '\0' && *end != ';')
		{
			if (*end == '"')
			{
				end++;
				while (*end != '\0' && !(*end == '"' && end[-1] != '\\'))
				{
					end++;
				}
				if (*end == '\0')
				{
					break;
				}
			}
			end++;
		}
		const bool endedBySemicolon = *end == ';';
		*end = '\0';

		while (*piece != '\0' && static_cast<unsigned char>(*piece) <= 32)
		{
			piece++;
		}
		if (*piece != '\0')
		{
			if (!KeyConfParsing && strncmp(piece, "wait", 4) == 0 && (piece[4] == '\0' || piece[4] == ' '))
			{
				const long long count = piece[4] == '\0' ? 1 : strtoll(piece + 5, nullptr, 0);
				if (count >= 1)
				{
					if (endedBySemicolon)
					{
						*end = ';';
						// Beyond about two years of tics a wait is as good as forever.
						const int tics = count >= INT_MAX - 1 ? INT_MAX : int(count + 1);
						DelayedCommands.Push(new FWaitingCommand(end, tics, UnsafeContext));
					}
					return;
				}
			}
			else
			{
				C_DoCommand(piece, key);
			}
		}

		if (endedBySemicolon)
		{
			*end = ';';
			end++;
		}
		position = end;
	}
}

//==========================================================================
// Commands registered at run time
//==========================================================================

int C_RegisterFunction(const char* name, const char* help, CCmdFunc func)
{
	const FString commandName = name == nullptr ? "" : name;
	const bool hasHelp = help != nullptr;
	const FString helpText = hasHelp ? help : "";
	auto handler = [commandName, hasHelp, helpText, func](FCommandLine& argv, int) {
		const int count = argv.argc();
		TArray<const char*> arguments;
		for (int i = 1; i < count; i++)
		{
			arguments.Push(argv[i]);
		}
		CCmdFuncParm parm;
		parm.numArgs = count > 0 ? count - 1 : 0;
		parm.cmdName = commandName.GetChars();
		parm.args = arguments.Data();
		parm.cmdline = argv.args();
		if (func != nullptr && func(&parm) != 0 && hasHelp)
		{
			Printf("%s\n", helpText.GetChars());
		}
	};
	DynamicCommands.Push(new FConsoleCommand(commandName.GetChars(), handler));
	return 0;
}

void C_ClearDynCCmds()
{
	DynamicCommands.DeleteAndClear();
}

//==========================================================================
// Commands of the registry
//==========================================================================

CCMD(cmdlist)
{
	const char* pattern = argv.argc() > 1 ? argv[1] : nullptr;
	int count = buttonMap.ListActionCommands(pattern);
	for (FConsoleCommand* bucket : CommandHash)
	{
		for (FConsoleCommand* command = bucket; command != nullptr; command = command->next)
		{
			if (!command->IsAlias() && CheckWildcards(pattern, command->name.GetChars()))
			{
				command->PrintCommand();
				count++;
			}
		}
	}
	Printf("%d commands\n", count);
}

CCMD(key)
{
	for (int i = 1; i < argv.argc(); i++)
	{
		Printf(" 0x%08x\n", SuperFastHashI(argv[i], strlen(argv[i])));
	}
}
