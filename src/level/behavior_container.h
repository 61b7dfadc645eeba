#pragma once
// The ACS modules of a level: the map's own BEHAVIOR and the library modules
// loaded with it. Modules are kept as their bytes until the script
// interpreter arrives to run them.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

namespace FileSys { class FileReader; }
class AActor;

// One request to start the scripts of a type, kept until the interpreter
// arrives to run them.
struct FTypedScriptStart
{
	uint16_t type = 0;
	AActor* activator = nullptr;
	bool always = false;
	int arg = 0;
	bool runNow = false;
};

struct FBehavior
{
	int LumpNum = -1;
	// The lump the bytes came from: the map's own for its BEHAVIOR.
	int RealLumpNum = -1;
	TArray<uint8_t> Data;
	// The data starts with one of the three ACS format signatures.
	bool Valid = false;
};

class FBehaviorContainer
{
public:
	FBehaviorContainer() = default;
	FBehaviorContainer(const FBehaviorContainer&) = delete;
	FBehaviorContainer& operator=(const FBehaviorContainer&) = delete;
	~FBehaviorContainer() { UnloadModules(); }

	// The library modules every map loads (LOADACS); none are known yet.
	void LoadDefaultModules();
	// Reads size bytes of a module; lumpnum -1 for the map's own BEHAVIOR,
	// whose bytes come from the map's lump reallumpnum. Without a reader the
	// whole lump lumpnum is the module.
	FBehavior* LoadModule(int lumpnum, FileSys::FileReader* reader, int size, int reallumpnum = -1);
	// False when any loaded module is not an ACS module.
	bool CheckAllGood() const;
	void UnloadModules();
	unsigned Count() const { return Modules.Size(); }
	const FBehavior* GetModule(unsigned index) const { return index < Modules.Size() ? Modules[index] : nullptr; }
	// Starts every script of the type (1 open, ...) in every module.
	void StartTypedScripts(uint16_t type, AActor* activator, bool always, int arg, bool runNow);
	// Stops the scripts whose activator is the actor; until the interpreter
	// runs them, its waiting starts are dropped.
	void StopMyScripts(AActor* actor);
	// The text of an ACS string value: the strings the scripts made while
	// running, numbered from 0; null for a number that names none.
	const char* LookupString(uint32_t index) const;
	// Adds a string made while running; its value for LookupString.
	uint32_t AddString(const char* text);
	// The starts asked for since the modules were last unloaded.
	TArray<FTypedScriptStart> TypedStarts;

private:
	TArray<FBehavior*> Modules;
	TArray<FString> Strings;
};
