#include "console/keyconf.h"

#include <cstring>

#include "console/bindings.h"
#include "console/dispatch.h"
#include "console/config_file.h"
#include "filesystem/filesystem.h"
#include "console/printf.h"

TArray<FKeySection> MenuKeySections;
int activeKeySection = -1;
KeyConfCallbacks KeyConfHooks;

namespace
{

class KeyConfScope
{
public:
	KeyConfScope() : saved(KeyConfParsing) { KeyConfParsing = true; }
	~KeyConfScope() { KeyConfParsing = saved; }
	KeyConfScope(const KeyConfScope&) = delete;
	KeyConfScope& operator=(const KeyConfScope&) = delete;

private:
	bool saved;
};

// The user's own saved bindings stay the user's, whatever runs them in.
class TrustedScope
{
public:
	TrustedScope() : saved(UnsafeContext) { UnsafeContext = false; }
	~TrustedScope() { UnsafeContext = saved; }
	TrustedScope(const TrustedScope&) = delete;
	TrustedScope& operator=(const TrustedScope&) = delete;

private:
	bool saved;
};

// Cuts a line at a "//" comment outside double quotes; false when the whole
// line is a comment.
bool StripComment(FString& line)
{
	bool quoted = false;
	const char* text = line.GetChars();
	const size_t length = strlen(text);
	for (size_t i = 0; i + 1 < length; i++)
	{
		if (text[i] == '"')
		{
			quoted = !quoted;
		}
		else if (!quoted && text[i] == '/' && text[i + 1] == '/')
		{
			if (i == 0)
			{
				return false;
			}
			line.Truncate(i);
			return true;
		}
	}
	return true;
}

void RunKeyConfLine(const char* begin, const char* end)
{
	if (end > begin && end[-1] == '\r')
	{
		end--;
	}
	if (end - begin <= 1)
	{
		return;
	}
	FString line(begin, size_t(end - begin));
	if (StripComment(line))
	{
		AddCommandString(line.GetChars(), 0);
	}
}

void LoadSectionBindings(FConfigFile* config, const FString& sectionName, FKeyBindings& table)
{
	if (!config->SetSection(sectionName.GetChars()))
	{
		return;
	}
	TrustedScope trusted;
	const char* key;
	const char* value;
	while (config->NextInSection(key, value))
	{
		table.DoBind(key, value);
	}
}

}

void D_LoadWadSettings()
{
	KeyConfScope parsing;
	MenuKeySections.Clear();
	activeKeySection = -1;
	if (KeyConfHooks.beginLoad != nullptr)
	{
		KeyConfHooks.beginLoad();
	}

	int cursor = 0;
	int lump;
	while ((lump = fileSystem.FindLump("KEYCONF", &cursor)) != -1)
	{
		const auto data = fileSystem.ReadFile(lump);
		const char* text = data.string();
		const char* const textEnd = text + data.size();
		while (text < textEnd)
		{
			const char* lineEnd = static_cast<const char*>(memchr(text, '\n', size_t(textEnd - text)));
			if (lineEnd == nullptr)
			{
				lineEnd = textEnd;
			}
			RunKeyConfLine(text, lineEnd);
			text = lineEnd + 1;
		}
	}
}

void M_SaveCustomKeys(FConfigFile* config, const char* prefix)
{
	for (const FKeySection& section : MenuKeySections)
	{
		static const struct
		{
			const char* suffix;
			FKeyBindings* table;
		} tables[] = {{".Bindings", &Bindings}, {".DoubleBindings", &DoubleBindings}};
		for (const auto& table : tables)
		{
			const FString name = FString(prefix) + section.iniName + table.suffix;
			config->SetSection(name.GetChars(), true);
			config->ClearCurrentSection();
			for (const FKeyAction& action : section.actions)
			{
				table.table->ArchiveBindings(config, action.command.GetChars());
			}
		}
	}
}

CCMD(addkeysection)
{
	if (!KeyConfParsing)
	{
		return;
	}
	if (argv.argc() != 3)
	{
		Printf("Usage: addkeysection <menu section name> <ini name>\n");
		return;
	}
	for (unsigned i = 0; i < MenuKeySections.Size(); i++)
	{
		if (MenuKeySections[i].iniName.CompareNoCase(argv[2]) == 0)
		{
			activeKeySection = int(i);
			return;
		}
	}
	FKeySection section;
	section.title = argv[1];
	section.iniName = argv[2];
	MenuKeySections.Push(section);
	activeKeySection = int(MenuKeySections.Size() - 1);

	FConfigFile* config = KeyConfHooks.userConfig != nullptr ? KeyConfHooks.userConfig() : nullptr;
	if (config != nullptr && KeyConfHooks.gameConfigName != nullptr)
	{
		const FString prefix = KeyConfHooks.gameConfigName() + "." + section.iniName + ".";
		LoadSectionBindings(config, prefix + "Bindings", Bindings);
		LoadSectionBindings(config, prefix + "DoubleBindings", DoubleBindings);
	}
}

CCMD(addmenukey)
{
	if (!KeyConfParsing)
	{
		return;
	}
	if (argv.argc() != 3)
	{
		Printf("Usage: addmenukey <description> <command>\n");
		return;
	}
	if (activeKeySection < 0 || unsigned(activeKeySection) >= MenuKeySections.Size())
	{
		Printf("You must use addkeysection first.\n");
		return;
	}
	FKeyAction action;
	action.title = argv[1];
	action.command = argv[2];
	MenuKeySections[activeKeySection].actions.Push(action);
}
