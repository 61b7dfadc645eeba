#include "console/bindings.h"

#include <cstdlib>
#include <strings.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/keyconf.h"
#include "console/config_file.h"
#include "console/chat.h"
#include "console/events.h"
#include "utility/clock.h"
#include "utility/engine_errors.h"
#include "filesystem/filesystem.h"
#include "console/printf.h"
#include "utility/scanner.h"

FKeyBindings Bindings;
FKeyBindings DoubleBindings;
FKeyBindings AutomapBindings;

// Chooses the default-binding file: 1 the original layout, 2 the left-handed
// one, anything else the standard one.
CVAR(Int, cl_defaultconfiguration, 0, Archived | GlobalSection)

namespace
{

// A second press within this many milliseconds of the first is a double click.
constexpr uint32_t DoubleClickWindow = 571;

// The engine's clock, so that the game-clock speed applies to double clicks
// as to everything else.
uint32_t EngineKeyClock()
{
	return uint32_t(I_msTime());
}

uint32_t doubleClickDeadline[NUM_KEYS];
std::bitset<NUM_KEYS> doubleClickHeld;

const FString EmptyBinding;

// The engine's own resource files and the base game, in load order.
bool IsInBaseFiles(int lump)
{
	return fileSystem.GetFileContainer(lump) <= fileSystem.lastIwadFile;
}

const char* BindFileFor(int configuration)
{
	switch (configuration)
	{
	case 1: return "engine/origbinds.txt";
	case 2: return "engine/leftbinds.txt";
	default: return "engine/defbinds.txt";
	}
}

// A mod's DEFBINDS only fills keys that are still free, and its bindings
// keep the rights of mod data.
void ReadModDefaultBindings()
{
	int cursor = 0;
	int lump;
	while ((lump = fileSystem.FindLump("DEFBINDS", &cursor)) != -1)
	{
		if (!IsInBaseFiles(lump))
		{
			ReadBindings(lump, false, true);
		}
	}
}

const struct
{
	const char* suffix;
	FKeyBindings* table;
} ConfigSections[] = {
	{"Bindings", &Bindings},
	{"DoubleBindings", &DoubleBindings},
	{"AutomapBindings", &AutomapBindings},
};

}

uint32_t (*C_KeyClock)() = &EngineKeyClock;

//==========================================================================
// One binding table
//==========================================================================

const FString& FKeyBindings::GetBinding(int key) const
{
	return key >= 0 && key < NUM_KEYS ? binds[key] : EmptyBinding;
}

void FKeyBindings::SetBind(int key, const char* command, bool fromMod)
{
	if (key <= 0 || key >= NUM_KEYS)
	{
		return;
	}
	binds[key] = command == nullptr ? "" : command;
	modSupplied[key] = binds[key].IsNotEmpty() && (fromMod || UnsafeContext);
}

void FKeyBindings::DoBind(const char* keyName, const char* command, bool fromMod)
{
	const int key = FindKeyByName(keyName);
	if (key != 0)
	{
		SetBind(key, command, fromMod);
	}
}

void FKeyBindings::UnbindAll()
{
	for (FString& binding : binds)
	{
		binding = "";
	}
	modSupplied.reset();
	writtenToSection.reset();
}

void FKeyBindings::UnbindKey(const char* keyName)
{
	const int key = GetKeyFromName(keyName);
	if (key == 0)
	{
		Printf("Unknown key \"%s\"\n", keyName);
		return;
	}
	SetBind(key, "");
}

void FKeyBindings::UnbindACommand(const char* command)
{
	for (int key = 0; key < NUM_KEYS; key++)
	{
		if (binds[key].IsNotEmpty() && binds[key].CompareNoCase(command) == 0)
		{
			SetBind(key, "");
		}
	}
}

void FKeyBindings::DefaultBind(const char* keyName, const char* command)
{
	const int key = GetKeyFromName(keyName);
	if (key == 0)
	{
		Printf("Unknown key \"%s\"\n", keyName);
		return;
	}
	if (binds[key].IsNotEmpty())
	{
		return;
	}
	for (const FString& binding : binds)
	{
		if (binding.IsNotEmpty() && binding.CompareNoCase(command) == 0)
		{
			return;
		}
	}
	SetBind(key, command, true);
}

void FKeyBindings::PerformBind(FCommandLine& argv, const char* title)
{
	if (argv.argc() < 2)
	{
		Printf("%s:\n", title);
		for (int key = 0; key < NUM_KEYS; key++)
		{
			if (binds[key].IsNotEmpty())
			{
				Printf("%s \"%s\"\n", KeyName(key), binds[key].GetChars());
			}
		}
		return;
	}
	const int key = GetKeyFromName(argv[1]);
	if (key == 0)
	{
		Printf("Unknown key \"%s\"\n", argv[1]);
		return;
	}
	if (argv.argc() == 2)
	{
		Printf("\"%s\" = \"%s\"\n", argv[1], binds[key].GetChars());
		return;
	}
	SetBind(key, argv[2]);
}

void FKeyBindings::ArchiveBindings(FConfigFile* config, const char* matchCommand)
{
	for (int key = 0; key < NUM_KEYS; key++)
	{
		const FString name = ConfigKeyName(key);
		if (matchCommand != nullptr)
		{
			if (binds[key].IsEmpty() || modSupplied[key] || binds[key].CompareNoCase(matchCommand) != 0)
			{
				continue;
			}
			config->SetValueForKey(name.GetChars(), binds[key].GetChars());
			writtenToSection[key] = true;
			continue;
		}
		// A key saved in a key section, an unbound key and a mod's binding
		// leave no entry behind: an old entry would bind the key again on
		// the next start.
		if (writtenToSection[key] || binds[key].IsEmpty() || modSupplied[key])
		{
			writtenToSection[key] = false;
			config->ClearKey(name.GetChars());
			continue;
		}
		config->SetValueForKey(name.GetChars(), binds[key].GetChars());
	}
}

int FKeyBindings::GetKeysForCommand(const char* command, int* first, int* second) const
{
	*first = 0;
	*second = 0;
	if (command == nullptr || *command == '\0')
	{
		return 0;
	}
	int found = 0;
	for (int key = 0; key < NUM_KEYS && found < 2; key++)
	{
		if (binds[key].IsNotEmpty() && binds[key].CompareNoCase(command) == 0)
		{
			*(found == 0 ? first : second) = key;
			found++;
		}
	}
	return found;
}

TArray<int> FKeyBindings::GetKeysForCommand(const char* command) const
{
	TArray<int> keys;
	if (command == nullptr || *command == '\0')
	{
		return keys;
	}
	for (int key = 0; key < NUM_KEYS; key++)
	{
		if (binds[key].IsNotEmpty() && binds[key].CompareNoCase(command) == 0)
		{
			keys.Push(key);
		}
	}
	return keys;
}

//==========================================================================
// Key events
//==========================================================================

void C_UnbindAll()
{
	Bindings.UnbindAll();
	DoubleBindings.UnbindAll();
	AutomapBindings.UnbindAll();
}

void C_ResetDoubleClicks()
{
	for (uint32_t& deadline : doubleClickDeadline)
	{
		deadline = 0;
	}
	doubleClickHeld.reset();
}

bool C_DoKey(event_t* event, FKeyBindings* binds, FKeyBindings* doubleBinds)
{
	if (event->type != EV_KeyDown && event->type != EV_KeyUp)
	{
		return false;
	}
	const unsigned key = uint16_t(event->data1);
	if (key >= unsigned(NUM_KEYS))
	{
		return false;
	}
	const bool pressed = event->type == EV_KeyDown;
	const uint32_t now = C_KeyClock();

	FKeyBindings* table = binds;
	bool doubleClick = false;
	if (doubleBinds != nullptr && pressed && int32_t(doubleClickDeadline[key] - now) >= 1)
	{
		table = doubleBinds;
		doubleClick = true;
		doubleClickHeld[key] = true;
	}
	else if (pressed)
	{
		if (doubleBinds != nullptr)
		{
			doubleClickDeadline[key] = now + DoubleClickWindow;
		}
	}
	else if (doubleBinds != nullptr && doubleClickHeld[key])
	{
		table = doubleBinds;
		doubleClick = true;
		doubleClickHeld[key] = false;
		doubleClickDeadline[key] = 0;
	}

	if (table->GetBinding(int(key)).IsEmpty())
	{
		table = binds;
		doubleClick = false;
	}
	const FString& binding = table->GetBinding(int(key));
	if (binding.IsEmpty() || (!pressed && binding[0] != '+'))
	{
		return false;
	}
	if (ChatInputActive && key > 255)
	{
		return false;
	}

	// Only the first command of the text is released.
	FString command = pressed ? binding : "-" + binding.Mid(1);
	UnsafeContextScope scope(UnsafeContext || table->IsModSupplied(int(key)));
	AddCommandString(command.GetChars(), int(key) + (doubleClick ? KEY_DBLCLICKED : 0));
	return true;
}

//==========================================================================
// Default bindings
//==========================================================================

void ReadBindings(int lump, bool override, bool modSupplied)
{
	FScanner sc;
	sc.OpenLumpNum(lump);
	while (sc.GetString())
	{
		FKeyBindings* table = &Bindings;
		if (sc.Compare("unbind"))
		{
			sc.MustGetString();
			if (override)
			{
				Bindings.UnbindKey(sc.TokenText);
			}
			continue;
		}
		if (sc.Compare("doublebind"))
		{
			table = &DoubleBindings;
			sc.MustGetString();
		}
		else if (sc.Compare("mapbind"))
		{
			table = &AutomapBindings;
			sc.MustGetString();
		}
		else if (sc.Compare("bind"))
		{
			sc.MustGetString();
		}
		const int key = FindKeyByName(sc.TokenText);
		sc.MustGetString();
		if (key != 0 && (override || table->GetBinding(key).IsEmpty()))
		{
			table->SetBind(key, sc.TokenText, modSupplied);
		}
	}
}

void C_SetDefaultKeys(const char* baseFile)
{
	static const char CommonBinds[] = "engine/commonbinds.txt";
	int lump = fileSystem.CheckNumForFullName(CommonBinds);
	if (lump >= 0)
	{
		// Only the engine's own archive may hold it, not merely a file that
		// loaded early.
		if (!fileSystem.IsEngineArchive(fileSystem.GetFileContainer(lump)))
		{
			I_FatalError("File %s is overriding core lump %s.",
				fileSystem.GetResourceFileFullName(fileSystem.GetFileContainer(lump)), CommonBinds);
		}
		ReadBindings(lump, true);
	}

	int cursor = 0;
	while ((lump = fileSystem.FindLumpFullName(baseFile, &cursor)) != -1)
	{
		if (IsInBaseFiles(lump))
		{
			ReadBindings(lump, true);
		}
	}

	cursor = 0;
	while ((lump = fileSystem.FindLump("DEFBINDS", &cursor)) != -1)
	{
		const bool baseGame = IsInBaseFiles(lump);
		ReadBindings(lump, baseGame, !baseGame);
	}
}

void C_BindDefaults()
{
	C_SetDefaultKeys(BindFileFor(cl_defaultconfiguration));
}

void C_SetDefaultBindings()
{
	C_UnbindAll();
	C_BindDefaults();
}

//==========================================================================
// The configuration
//==========================================================================

void C_ReadConfigBindings(FConfigFile* config, const char* prefix)
{
	C_SetDefaultBindings();
	bool sectionRead = false;
	for (const auto& section : ConfigSections)
	{
		const FString name = FString(prefix) + section.suffix;
		if (!config->SetSection(name.GetChars()))
		{
			continue;
		}
		section.table->UnbindAll();
		const char* key;
		const char* value;
		while (config->NextInSection(key, value))
		{
			section.table->DoBind(key, value);
		}
		sectionRead = true;
	}
	// The sections replaced the whole tables, mods' defaults included, and
	// mods' bindings are never saved: they come back on every start.
	if (sectionRead)
	{
		ReadModDefaultBindings();
	}
}

void C_ArchiveConfigBindings(FConfigFile* config, const char* prefix)
{
	M_SaveCustomKeys(config, prefix);
	for (const auto& section : ConfigSections)
	{
		const FString name = FString(prefix) + section.suffix;
		config->SetSection(name.GetChars(), true);
		section.table->ArchiveBindings(config);
	}
}

//==========================================================================
// Commands
//==========================================================================

CCMD(bind)
{
	Bindings.PerformBind(argv, "Current key bindings");
}

CCMD(doublebind)
{
	DoubleBindings.PerformBind(argv, "Current key doublebindings");
}

CCMD(mapbind)
{
	AutomapBindings.PerformBind(argv, "Current automap key bindings");
}

CCMD(unbind)
{
	if (argv.argc() > 1)
	{
		Bindings.UnbindKey(argv[1]);
	}
}

CCMD(undoublebind)
{
	if (argv.argc() > 1)
	{
		DoubleBindings.UnbindKey(argv[1]);
	}
}

CCMD(unmapbind)
{
	if (argv.argc() > 1)
	{
		AutomapBindings.UnbindKey(argv[1]);
	}
}

UNSAFE_CCMD(unbindall)
{
	C_UnbindAll();
}

CCMD(defaultbind)
{
	if (argv.argc() < 3)
	{
		Printf("Usage: defaultbind <key> <command>\n");
		return;
	}
	Bindings.DefaultBind(argv[1], argv[2]);
}

CCMD(rebind)
{
	if (argv.argc() < 2)
	{
		return;
	}
	if (key == 0)
	{
		Printf("Rebind cannot be used from the console\n");
		return;
	}
	FKeyBindings* table = (key & KEY_DBLCLICKED) != 0 ? &DoubleBindings : &Bindings;
	const int plainKey = key & ~KEY_DBLCLICKED;
	if (plainKey < NUM_KEYS)
	{
		table->SetBind(plainKey, argv[1]);
	}
}

CCMD(controlpreset)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: Controlpreset {0,1,2}\n");
		return;
	}
	const unsigned preset = unsigned(atoi(argv[1]));
	if (preset > 2)
	{
		return;
	}
	cl_defaultconfiguration = int(preset);
	C_UnbindAll();
	C_SetDefaultKeys(BindFileFor(int(preset)));
}

CCMD(binddefaults)
{
	C_BindDefaults();
}
