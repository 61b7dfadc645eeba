#pragma once
// Key bindings: three tables that map key numbers to command texts (normal
// presses, double clicks, the automap), the names of the keys, the default
// bindings shipped with the engine and the game data, and the writing of the
// tables into the configuration.
//
// Bindings supplied by game data other than the base game's files (a mod's
// DEFBINDS, KEYCONF's "defaultbind", anything bound while untrusted text
// runs) are marked per key: a marked binding runs with the rights of
// untrusted text and is never saved, until the user binds that key.

#include <bitset>
#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FCommandLine;
class FConfigFile;
struct event_t;

constexpr int NUM_KEYS = 452;
// Added to the key number passed with a command run by a double click.
constexpr int KEY_DBLCLICKED = 0x8000;

// Key names. The text of KeyName lives in one buffer, valid until the next
// call; a key without a name is "Key_<number>".
const char* KeyName(int key);
// 0 when nothing has the name. Takes "#<number>", the table's names and the
// names the configuration writes for keys whose own name cannot be an INI key
// or does not read back as the same key ("Key_<number>").
int FindKeyByName(const char* name);
// The name under which the configuration stores a key: one that reads back
// to the same key through FindKeyByName.
FString ConfigKeyName(int key);
// Up to two key names joined by a coloured comma; empty when both are 0.
void C_NameKeys(char* out, int first, int second);
FString C_NameKeys(const int* keys, int count, bool colors = false);

class FKeyBindings
{
public:
	// The configuration's key names are not accepted here.
	static int GetKeyFromName(const char* name);

	// Binds a key found by any name (the configuration and the default files).
	void DoBind(const char* keyName, const char* command, bool modSupplied = false);
	// Sets a key's binding; untrusted text in progress marks it as the mods'.
	void SetBind(int key, const char* command, bool modSupplied = false);
	void UnbindAll();
	void UnbindKey(const char* keyName);
	void UnbindACommand(const char* command);
	void DefaultBind(const char* keyName, const char* command);
	void PerformBind(FCommandLine& argv, const char* title);
	// Without a match command: the whole table into the current section.
	// With one: only the keys bound to it, which the next whole-table write
	// then leaves out.
	void ArchiveBindings(FConfigFile* config, const char* matchCommand = nullptr);

	int GetKeysForCommand(const char* command, int* first, int* second) const;
	TArray<int> GetKeysForCommand(const char* command) const;

	const FString& GetBinding(int key) const;
	bool IsModSupplied(int key) const { return key >= 0 && key < NUM_KEYS && modSupplied[key]; }

private:
	FString binds[NUM_KEYS];
	// Bindings that came from a mod's data or from untrusted text.
	std::bitset<NUM_KEYS> modSupplied;
	// Keys already written into a key section by the current save.
	std::bitset<NUM_KEYS> writtenToSection;
};

extern FKeyBindings Bindings;
extern FKeyBindings DoubleBindings;
extern FKeyBindings AutomapBindings;

void C_UnbindAll();
bool C_DoKey(event_t* event, FKeyBindings* binds, FKeyBindings* doubleBinds);

// Default bindings.
void ReadBindings(int lump, bool override, bool modSupplied = false);
void C_SetDefaultKeys(const char* baseFile);
void C_BindDefaults();
void C_SetDefaultBindings();

// The configuration's part: the binding sections "<prefix>Bindings",
// "<prefix>DoubleBindings" and "<prefix>AutomapBindings", where the prefix is
// the game's configuration name and a dot.
void C_ReadConfigBindings(FConfigFile* config, const char* prefix);
void C_ArchiveConfigBindings(FConfigFile* config, const char* prefix);

// The millisecond clock of the double-click window; replaceable so that the
// window can be examined without waiting.
extern uint32_t (*C_KeyClock)();
// Forgets every pending double click.
void C_ResetDoubleClicks();

EXTERN_CVAR(Int, cl_defaultconfiguration)
