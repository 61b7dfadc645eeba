#include "utility/arguments.h"

#include <cctype>
#include <strings.h>

FArgs* Args = nullptr;

namespace
{

bool IsOption(const FString& arg)
{
	return arg[0] == '-' || arg[0] == '+';
}

// The first option at or after first, or the end: where the values that
// follow an option stop.
unsigned ValuesEnd(const TArray<FString>& args, unsigned first)
{
	while (first < args.Size() && !IsOption(args[first]))
	{
		first++;
	}
	return first;
}

bool HasExtension(const FString& arg, const char* extension)
{
	const size_t extensionLength = strlen(extension);
	return arg.Len() >= extensionLength &&
		strcasecmp(arg.GetChars() + arg.Len() - extensionLength, extension) == 0;
}

}

int strcasecmp(const char** names, const char* text)
{
	for (; *names != nullptr; names++)
	{
		if (::strcasecmp(*names, text) == 0)
		{
			return 0;
		}
	}
	return 1;
}

FArgs::FArgs(int argc, char** argv)
{
	SetArgs(argc, argv);
}

FArgs::FArgs(int argc, const char** argv)
{
	SetArgs(argc, argv);
}

FArgs::FArgs(int count, FString* args)
{
	AppendArgs(count, args);
}

void FArgs::SetArgs(int argc, char** argv)
{
	SetArgs(argc, const_cast<const char**>(argv));
}

void FArgs::SetArgs(int argc, const char** argv)
{
	Argv.Resize(argc > 0 ? unsigned(argc) : 0);
	for (int i = 0; i < argc; i++)
	{
		Argv[i] = argv[i] != nullptr ? argv[i] : "";
	}
}

void FArgs::AppendArgs(int count, const FString* args)
{
	if (count <= 0 || args == nullptr)
	{
		return;
	}
	for (int i = 0; i < count; i++)
	{
		Argv.Push(args[i]);
	}
}

void FArgs::FlushArgs()
{
	Argv.Clear();
}

int FArgs::CheckParm(const char* name, int start) const
{
	const char* names[] = { name, nullptr };
	return CheckParm(names, start);
}

int FArgs::CheckParm(const char** names, int start) const
{
	if (names == nullptr)
	{
		return 0;
	}
	for (unsigned i = unsigned(start < 1 ? 1 : start); i < Argv.Size(); i++)
	{
		if (strcasecmp(names, Argv[i].GetChars()) == 0)
		{
			return int(i);
		}
	}
	return 0;
}

int FArgs::CheckParmList(const char* name, FString** values, int start)
{
	const int index = CheckParm(name, start);
	if (index == 0)
	{
		if (values != nullptr)
		{
			*values = nullptr;
		}
		return 0;
	}
	const unsigned end = ValuesEnd(Argv, unsigned(index) + 1);
	if (values != nullptr)
	{
		// Past the end when there are no values, but then the count says so.
		*values = Argv.Data() + index + 1;
	}
	return int(end) - index - 1;
}

const char* FArgs::CheckValue(const char* name) const
{
	const int index = CheckParm(name);
	if (index == 0 || unsigned(index) + 1 >= Argv.Size() || IsOption(Argv[index + 1]))
	{
		return nullptr;
	}
	return Argv[index + 1].GetChars();
}

FString FArgs::TakeValue(const char* name)
{
	const int index = CheckParm(name);
	if (index == 0)
	{
		return FString();
	}
	FString value;
	int removed = 1;
	if (unsigned(index) + 1 < Argv.Size() && !IsOption(Argv[index + 1]))
	{
		value = Argv[index + 1];
		removed = 2;
	}
	Argv.Delete(unsigned(index), removed);
	return value;
}

void FArgs::RemoveArgs(const char* name)
{
	const int index = CheckParm(name);
	if (index == 0)
	{
		return;
	}
	const unsigned end = ValuesEnd(Argv, unsigned(index) + 1);
	Argv.Delete(unsigned(index), int(end - unsigned(index)));
}

void FArgs::RemoveArg(int index)
{
	if (index >= 0 && unsigned(index) < Argv.Size())
	{
		Argv.Delete(unsigned(index));
	}
}

const char* FArgs::GetArg(int index) const
{
	return index >= 0 && unsigned(index) < Argv.Size() ? Argv[index].GetChars() : nullptr;
}

FString* FArgs::GetArgList(int index)
{
	return index >= 0 && unsigned(index) < Argv.Size() ? &Argv[index] : nullptr;
}

void FArgs::AppendArg(FString arg)
{
	Argv.Push(std::move(arg));
}

void FArgs::AppendArgsString(FString text)
{
	unsigned fileIndex = Argv.Size();
	for (unsigned i = 1; i < Argv.Size(); i++)
	{
		if (Argv[i].Compare("-file") == 0)
		{
			fileIndex = i;
			break;
		}
	}
	unsigned filesEnd = ValuesEnd(Argv, fileIndex + 1);
	if (fileIndex == Argv.Size())
	{
		Argv.Push("-file");
	}

	const char* p = text.GetChars();
	const char* const textEnd = p + text.Len();
	while (p < textEnd && isspace(uint8_t(*p)))
	{
		p++;
	}
	const char* last = textEnd;
	while (last > p && isspace(uint8_t(last[-1])))
	{
		last--;
	}

	bool fileMode = true;
	while (p < last)
	{
		FString token;
		bool hasToken = false;
		while (p < last && *p != ' ')
		{
			if (*p == '"' || *p == '\'')
			{
				// A quoted section joins the token without its quotes; inside
				// it a backslash makes the next character plain text.
				const char quote = *p++;
				hasToken = true;
				while (p < last && *p != quote)
				{
					if (*p == '\\' && p + 1 < last)
					{
						p++;
					}
					token += *p++;
				}
				if (p < last)
				{
					p++;
				}
			}
			else
			{
				token += *p++;
				hasToken = true;
			}
		}
		const bool endsAtSpace = p < last;
		while (p < last && *p == ' ')
		{
			p++;
		}
		if (!hasToken || token.IsEmpty())
		{
			continue;
		}

		if (endsAtSpace && IsOption(token))
		{
			fileMode = false;
		}
		if (fileMode)
		{
			Argv.Insert(filesEnd++, token);
		}
		else if (token.Compare("-file") == 0)
		{
			fileMode = true;
		}
		else
		{
			Argv.Insert(fileIndex++, token);
			filesEnd++;
		}
	}
}

void FArgs::CollectFiles(const char* name, const char* extension)
{
	const char* names[] = { name, nullptr };
	CollectFiles(name, names, extension);
}

void FArgs::CollectFiles(const char* name, const char** names, const char* extension)
{
	TArray<FString, FString> collected;

	unsigned i = 1;
	while (i < Argv.Size() && !IsOption(Argv[i]))
	{
		if (extension == nullptr || HasExtension(Argv[i], extension))
		{
			collected.Push(Argv[i]);
			Argv.Delete(i);
		}
		else
		{
			i++;
		}
	}

	for (int found = CheckParm(names, int(i)); found != 0; found = CheckParm(names, int(i)))
	{
		Argv.Delete(unsigned(found));
		while (unsigned(found) < Argv.Size() && !IsOption(Argv[found]))
		{
			collected.Push(Argv[found]);
			Argv.Delete(unsigned(found));
		}
	}

	if (collected.Size() > 0)
	{
		Argv.Push(name);
		Argv.Append(collected);
	}
}

FArgs* FArgs::GatherFiles(const char* name) const
{
	FArgs* files = new FArgs;
	const int index = CheckParm(name);
	if (index != 0)
	{
		for (unsigned i = unsigned(index) + 1; i < Argv.Size() && !IsOption(Argv[i]); i++)
		{
			files->Argv.Push(Argv[i]);
		}
	}
	return files;
}
