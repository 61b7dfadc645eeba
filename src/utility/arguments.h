#pragma once
// FArgs: the command-line argument list. Index 0 is the program name and is
// never matched as an option. Options start with '-', console commands with
// '+'; every other word is a value of the option before it or, before the
// first option, a loose file name.

#include "utility/fstring.h"
#include "utility/tarray.h"

class FArgs
{
public:
	FArgs() = default;
	FArgs(const FArgs& other) = default;
	FArgs(int argc, char** argv);
	FArgs(int argc, const char** argv);
	FArgs(int count, FString* args);

	FArgs& operator=(const FArgs& other) = default;

	void SetArgs(int argc, char** argv);
	void SetArgs(int argc, const char** argv);
	void AppendArgs(int count, const FString* args);
	void FlushArgs();

	// Index of the first argument at or after start equal to name, ignoring
	// ASCII case; 0 when there is none.
	int CheckParm(const char* name, int start = 1) const;
	// The same for any name of a null-terminated list.
	int CheckParm(const char** names, int start = 1) const;
	// The number of values after name (up to the next option) and, in
	// *values, the first of them; 0 and null when name is absent.
	int CheckParmList(const char* name, FString** values, int start = 1);
	// The value right after name, or null when there is none.
	const char* CheckValue(const char* name) const;
	// Like CheckValue, removing name and its value from the list.
	FString TakeValue(const char* name);
	// Removes name and its values.
	void RemoveArgs(const char* name);
	void RemoveArg(int index);

	const char* GetArg(int index) const;
	FString* GetArgList(int index);
	int NumArgs() const { return int(Argv.Size()); }

	void AppendArg(FString arg);
	// Splits a text into arguments and merges them in: options before
	// "-file", file names after the existing "-file" values.
	void AppendArgsString(FString text);

	// Gathers the loose files with the extension and all values of the
	// option into one group at the end of the list, behind name.
	void CollectFiles(const char* name, const char* extension);
	void CollectFiles(const char* name, const char** names, const char* extension);
	// A new list (the caller deletes it) of the values of name.
	FArgs* GatherFiles(const char* name) const;

private:
	TArray<FString, FString> Argv;
};

// The process's argument list, published by the engine's entry function; null
// before that and after the run.
extern FArgs* Args;

// 0 when text equals one of the null-terminated list of names ignoring ASCII
// case, otherwise 1.
int strcasecmp(const char** names, const char* text);
