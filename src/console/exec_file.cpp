#include "console/exec_file.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "utility/cmdlib.h"
#include "filesystem/files.h"
#include "utility/arguments.h"
#include "console/printf.h"

namespace
{

// The files being read or run right now. Scripts may name each other in
// "exec" lines; a file met again while it is still open would expand
// forever.
TArray<FString> OpenScripts;

DataFileAdder dataFileAdder = nullptr;

FString ScriptIdentity(const char* file)
{
	char* resolved = realpath(file, nullptr);
	if (resolved == nullptr)
	{
		return file;
	}
	FString identity = resolved;
	free(resolved);
	return identity;
}

bool IsOpenScript(const FString& identity)
{
	for (const FString& open : OpenScripts)
	{
		if (open.Compare(identity) == 0)
		{
			return true;
		}
	}
	return false;
}

// Marks a file as open for the lifetime of the object, errors included.
class OpenScriptScope
{
public:
	explicit OpenScriptScope(const FString& identity) { OpenScripts.Push(identity); }
	~OpenScriptScope() { OpenScripts.Pop(); }
	OpenScriptScope(const OpenScriptScope&) = delete;
	OpenScriptScope& operator=(const OpenScriptScope&) = delete;
};

bool StartsWithWord(const char* text, const char* word)
{
	const size_t length = strlen(word);
	return strncasecmp(text, word, length) == 0 && isspace(static_cast<unsigned char>(text[length]));
}

// Bytes the command splitter takes as word breaks outside quotes, and the
// command separator: a word holding any of them must be quoted to stay one
// word and one command.
bool NeedsQuotes(const FString& word)
{
	for (const char* c = word.GetChars(); *c != '\0'; c++)
	{
		const auto byte = static_cast<unsigned char>(*c);
		if (byte <= 32 || byte >= 0x80 || byte == ';')
		{
			return true;
		}
	}
	return false;
}

}

//==========================================================================
// FExecList
//==========================================================================

void FExecList::AddCommand(const char* command, const char* file)
{
	if (file != nullptr && StartsWithWord(command, "pullin"))
	{
		FCommandLine argv(command);
		C_SearchForPullins(this, file, argv);
	}
	else if (StartsWithWord(command, "exec"))
	{
		FCommandLine argv(command);
		for (int i = 1; i < argv.argc(); i++)
		{
			C_ParseExecFile(argv[i], this);
		}
	}
	else
	{
		commandList.Push(command);
	}
}

void FExecList::ExecCommands() const
{
	for (const FString& command : commandList)
	{
		AddCommandString(command.GetChars(), 0);
	}
}

DataFileAdder SetDataFileAdder(DataFileAdder adder)
{
	const DataFileAdder previous = dataFileAdder;
	dataFileAdder = adder;
	return previous;
}

void FExecList::AddPullins(std::vector<std::string>& wads, FConfigFile* config) const
{
	for (const FString& pullin : pullinList)
	{
		if (dataFileAdder != nullptr)
		{
			dataFileAdder(wads, pullin.GetChars(), config);
		}
		else
		{
			wads.emplace_back(pullin.GetChars());
		}
	}
}

//==========================================================================
// Script files
//==========================================================================

FExecList* C_ParseExecFile(const char* file, FExecList* exec)
{
	const FString identity = ScriptIdentity(file);
	if (IsOpenScript(identity))
	{
		Printf("Not reading \"%s\" again: it is already being read\n", file);
		return exec;
	}
	FileSys::FileReader reader;
	if (!reader.OpenFile(file))
	{
		Printf("Could not open \"%s\"\n", file);
		return exec;
	}
	OpenScriptScope open(identity);

	// A line longer than one read arrives in pieces; each piece is a line.
	char line[4096];
	while (reader.Gets(line, sizeof(line) - 1) != nullptr)
	{
		size_t length = strlen(line);
		if (length > 0 && line[length - 1] == '\n')
		{
			line[--length] = '\0';
		}
		if (length <= 1)
		{
			continue;
		}
		bool inQuotes = false;
		size_t comment = length;
		for (size_t i = 0; i + 1 < length; i++)
		{
			if (line[i] == '"')
			{
				inQuotes = !inQuotes;
			}
			else if (!inQuotes && line[i] == '/' && line[i + 1] == '/')
			{
				comment = i;
				break;
			}
		}
		if (comment == 0)
		{
			continue;
		}
		line[comment] = '\0';
		if (exec == nullptr)
		{
			exec = new FExecList;
		}
		exec->AddCommand(line, file);
	}
	return exec;
}

void C_SearchForPullins(FExecList* exec, const char* file, FCommandLine& argv)
{
	const char* slash = strrchr(file, '/');
	const char* backslash = strrchr(file, '\\');
	const char* separator = slash > backslash ? slash : backslash;
	for (int i = 1; i < argv.argc(); i++)
	{
		if (separator != nullptr)
		{
			FString candidate(file, size_t(separator - file) + 1);
			candidate += argv[i];
			if (FileExists(candidate))
			{
				exec->pullinList.Push(candidate);
				continue;
			}
		}
		exec->pullinList.Push(argv[i]);
	}
}

bool C_ExecFile(const char* file)
{
	FExecList* exec = C_ParseExecFile(file, nullptr);
	if (exec == nullptr)
	{
		return false;
	}
	try
	{
		// Running the commands may exec this very file again.
		OpenScriptScope running(ScriptIdentity(file));
		exec->ExecCommands();
	}
	catch (...)
	{
		delete exec;
		throw;
	}
	if (exec->pullinList.Size() > 0)
	{
		Printf("\x1c+Notice: Pullin files were ignored.\n");
	}
	delete exec;
	return true;
}

//==========================================================================
// The program's "+" words
//==========================================================================

FExecList* C_ParseCmdLineParams(FExecList* exec)
{
	if (Args == nullptr)
	{
		return exec;
	}
	const int argumentCount = Args->NumArgs();
	for (int i = 1; i < argumentCount;)
	{
		const char* word = Args->GetArg(i);
		if (word[0] != '+')
		{
			i++;
			continue;
		}
		int count = 1;
		while (i + count < argumentCount)
		{
			const char first = Args->GetArg(i + count)[0];
			if (first == '-' || first == '+')
			{
				break;
			}
			count++;
		}
		TArray<FString> words;
		for (int j = 0; j < count; j++)
		{
			words.Push(Args->GetArg(i + j));
		}
		const FString command = BuildString(count, words.Data());
		if (command.IsNotEmpty())
		{
			if (exec == nullptr)
			{
				exec = new FExecList;
			}
			exec->AddCommand(command.GetChars() + 1);
		}
		i += count;
	}
	return exec;
}

FString BuildString(int argc, const FString* argv)
{
	if (argc == 1)
	{
		return argv[0];
	}
	FString result;
	for (int i = 0; i < argc; i++)
	{
		const FString& word = argv[i];
		if (word.IsEmpty())
		{
			result += "\"\" ";
		}
		else if (strchr(word.GetChars(), '"') != nullptr || NeedsQuotes(word))
		{
			// Inside quotes the command splitter reads \\, \" and \c as escapes:
			// every backslash is doubled so that a path keeps its own.
			result += '"';
			for (const char* c = word.GetChars(); *c != '\0'; c++)
			{
				if (*c == '"' || *c == '\\')
				{
					result += '\\';
				}
				result += *c;
			}
			result += "\" ";
		}
		else
		{
			result += word;
			result += ' ';
		}
	}
	return result;
}

CCMD(pullin)
{
	Printf("\x1c+Pullin\x1c- is only valid from .cfg\nfiles and only when used at startup.\n");
}
