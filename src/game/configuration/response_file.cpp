#include "game/configuration/response_file.h"

#include "filesystem/files.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"

namespace
{

constexpr int MaxResponseFiles = 100;
// Far beyond any real command line (the system's own limit for all
// arguments together is a few megabytes), and small enough that a file
// naming itself a hundred times cannot exhaust memory.
constexpr int64_t MaxResponseFileSize = 1 << 20;
constexpr unsigned MaxArguments = 1 << 16;

bool IsSeparator(uint8_t byte)
{
	// Bytes from 0x80 on are parts of UTF-8 characters in file names, not
	// separators.
	return byte >= 0x01 && byte <= 0x20;
}

// The file's arguments; false (with the message printed) when it cannot be
// used.
bool ReadResponseFile(const char* name, TArray<FString>& arguments)
{
	FileSys::FileReader file;
	// A folder opens like a file here but reads as nothing.
	if (!FileExists(name) || !file.OpenFile(name))
	{
		Printf("No such response file (%s)!\n", name);
		return false;
	}
	const int64_t length = file.GetLength();
	if (length > MaxResponseFileSize)
	{
		Printf("Response file %s is too large (%lld bytes; at most %lld).\n", name, (long long)length,
			(long long)MaxResponseFileSize);
		return false;
	}
	Printf("Found response file %s!\n", name);
	FileSys::FileData text = file.ReadPadded(1);
	if (text.empty())
	{
		Printf("Could not read response file %s.\n", name);
		return false;
	}
	arguments = M_SplitResponseText(text.string());
	return true;
}

}

TArray<FString> M_SplitResponseText(const char* text)
{
	TArray<FString> arguments;
	const auto* cursor = reinterpret_cast<const uint8_t*>(text);
	for (;;)
	{
		while (IsSeparator(*cursor))
		{
			cursor++;
		}
		if (*cursor == 0)
		{
			break;
		}
		FString argument;
		if (*cursor == '"')
		{
			cursor++;
			while (*cursor != 0)
			{
				if (cursor[0] == '\\' && cursor[1] == '"')
				{
					argument += '"';
					cursor += 2;
					continue;
				}
				if (*cursor == '"')
				{
					cursor++;
					break;
				}
				argument += char(*cursor++);
			}
		}
		else
		{
			const uint8_t* start = cursor;
			while (*cursor != 0 && !IsSeparator(*cursor) && *cursor != '"')
			{
				cursor++;
			}
			argument = FString(reinterpret_cast<const char*>(start), size_t(cursor - start));
		}
		arguments.Push(argument);
	}
	return arguments;
}

void M_FindResponseFile()
{
	if (Args == nullptr)
	{
		return;
	}
	int added = 0;
	for (int i = 1; i < Args->NumArgs();)
	{
		const char* argument = Args->GetArg(i);
		if (argument[0] != '@')
		{
			i++;
			continue;
		}
		const FString name = argument + 1;
		if (added >= MaxResponseFiles)
		{
			Printf("Ignored response file %s.\n", name.GetChars());
			Args->RemoveArg(i);
			continue;
		}
		TArray<FString> fileArguments;
		if (!ReadResponseFile(name.GetChars(), fileArguments) || fileArguments.Size() == 0)
		{
			Args->RemoveArg(i);
			continue;
		}
		const unsigned total = unsigned(Args->NumArgs()) - 1 + fileArguments.Size();
		if (total > MaxArguments)
		{
			Printf("Response file %s would make more than %u command-line args; ignored.\n", name.GetChars(),
				MaxArguments);
			Args->RemoveArg(i);
			continue;
		}
		TArray<FString> expanded;
		expanded.Grow(total);
		for (int j = 0; j < i; j++)
		{
			expanded.Push(Args->GetArg(j));
		}
		for (const FString& fileArgument : fileArguments)
		{
			expanded.Push(fileArgument);
		}
		for (int j = i + 1; j < Args->NumArgs(); j++)
		{
			expanded.Push(Args->GetArg(j));
		}
		Args->FlushArgs();
		Args->AppendArgs(int(expanded.Size()), expanded.Data());
		if (++added == MaxResponseFiles)
		{
			Printf("Response file limit of %d hit.\n", MaxResponseFiles);
		}
	}
	if (added == 0)
	{
		return;
	}
	Printf("Added %d response file%s, now have %d command-line args:\n", added, added == 1 ? "" : "s",
		Args->NumArgs());
	for (int i = 1; i < Args->NumArgs(); i++)
	{
		Printf("%s\n", Args->GetArg(i));
	}
}
