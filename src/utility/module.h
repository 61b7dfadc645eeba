#pragma once
// Dynamically loaded libraries. An FModule tries a list of library names in
// order and resolves the symbols registered with it; a library that lacks a
// required symbol is closed again and the next name is tried.
//
// Only plain library file names are opened ("libfoo.so.1"): the system's
// loader then looks in its own folders alone. A name with a folder in it, or
// one that is no shared-library name, is refused, so no path that came from
// outside the program ever reaches the loader.

#include <initializer_list>

#include "utility/fstring.h"

class FModule;

// One symbol an owner wants from its module; registered in declaration
// order, resolved by FModule::Load.
struct ModuleSymbol
{
	ModuleSymbol(FModule& module, const char* name, bool optional = false);

	void* Address = nullptr;
	const char* Name;
	ModuleSymbol* Next = nullptr;
	// A missing optional symbol does not make the load fail.
	bool Optional;
};

class FModule
{
public:
	FModule() = default;
	~FModule() { Unload(); }
	FModule(const FModule&) = delete;
	FModule& operator=(const FModule&) = delete;

	// Tries the names in order until one loads with all required symbols.
	bool Load(std::initializer_list<const char*> names);
	// Loads one library without resolving symbols; false for an empty or
	// refused name or when loading fails.
	bool Open(const char* name);
	void* GetSym(const char* name);
	void Unload();
	bool IsLoaded() const { return Handle != nullptr; }
	// Why the last Open failed, naming the library (the loader's own
	// text); empty after a success.
	const FString& GetError() const { return Error; }

	void Register(ModuleSymbol* symbol);

private:
	void* Handle = nullptr;
	FString Error;
	ModuleSymbol* First = nullptr;
	ModuleSymbol* Last = nullptr;
};

// True for a plain shared-library file name: no folder, no control
// characters, ".so" as its extension or followed by a version.
bool FModule_IsLibraryName(const char* name);

// The program's folder, handed over by the sound start-up; "." until then.
void FModule_SetProgDir(const char* dir);
const FString& FModule_GetProgDir();
