#include "console/keyconf.h"

#include <cstring>
#include <strings.h>

#include "console/bindings.h"
#include "console/dispatch.h"
#include "console/config_file.h"
#include "objects/class_registry.h"
#include "filesystem/filesystem.h"
#include "level/weapon_slots.h"
#include "console/game_config_file.h"
#include "level/game_info.h"
#include "game/configuration.h"
#include "simulation/actors/player_classes.h"
#include "console/printf.h"

TArray<FKeySection> MenuKeySections;
int activeKeySection = -1;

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

PClass* FindActorClass(const char* name)
{
	const FName className(name, true);
	if (className == NAME_None)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(className);
	return cls != nullptr && cls->IsDescendantOf(FName("Actor")) ? cls : nullptr;
}

}

void D_LoadWadSettings()
{
	KeyConfScope parsing;
	MenuKeySections.Clear();
	activeKeySection = -1;
	KeyConfSlotCommands.Clear();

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

void ClearIWADPlayerClasses(PClass* cls)
{
	for (unsigned i = 0; i < PlayerClasses.Size();)
	{
		if (PlayerClasses[i].Type == cls)
		{
			PlayerClasses.Delete(i);
		}
		else
		{
			i++;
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

	if (GameConfig != nullptr)
	{
		const FString prefix = gameinfo.ConfigName + "." + section.iniName + ".";
		LoadSectionBindings(GameConfig, prefix + "Bindings", Bindings);
		LoadSectionBindings(GameConfig, prefix + "DoubleBindings", DoubleBindings);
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

CCMD(addplayerclass)
{
	if (!KeyConfParsing || argv.argc() < 2)
	{
		return;
	}
	PClass* cls = FindActorClass(argv[1]);
	if (!ValidatePlayerClass(cls, argv[1]))
	{
		return;
	}
	for (const FPlayerClass& existing : PlayerClasses)
	{
		if (existing.Type == cls)
		{
			return;
		}
	}
	FPlayerClass entry;
	entry.Type = cls;
	for (int i = 2; i < argv.argc(); i++)
	{
		if (strcasecmp(argv[i], "nomenu") == 0)
		{
			entry.Flags |= 1;
		}
		else
		{
			Printf("Unknown flag '%s' for player class '%s'\n", argv[i], argv[1]);
		}
	}
	PlayerClasses.Push(entry);
}

CCMD(clearplayerclasses)
{
	if (!KeyConfParsing)
	{
		return;
	}
	if (setslotstrict)
	{
		PlayerClasses.Clear();
		return;
	}
	static const char* const baseGameClasses[] = {
		"DoomPlayer", "HereticPlayer", "StrifePlayer", "FighterPlayer", "ClericPlayer", "MagePlayer", "ChexPlayer",
	};
	for (const char* name : baseGameClasses)
	{
		if (PClass* cls = FindActorClass(name))
		{
			ClearIWADPlayerClasses(cls);
		}
	}
}
