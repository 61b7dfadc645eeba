#pragma once
// Console script files, "+" words of the program's command line and
// "pullin" lines, gathered into one ordered list of command texts. At
// start-up the list is built before the file system, so that its pull-ins
// can join the data files, and run once the key bindings are set up.

#include <string>
#include <vector>

#include "utility/fstring.h"
#include "utility/tarray.h"

class FCommandLine;
class FConfigFile;

class FExecList
{
public:
	TArray<FString> commandList;
	TArray<FString> pullinList;

	// Expands "exec" lines in place and, for lines read from a file, takes
	// "pullin" lines as data files; anything else is a command text.
	void AddCommand(const char* command, const char* file = nullptr);
	void ExecCommands() const;
	// Each pull-in joins the load list through the data-file adder; without
	// one the names join as given.
	void AddPullins(std::vector<std::string>& wads, FConfigFile* config) const;
};

// The data-file search belongs to the game's start-up, above the console:
// the game installs its adder (D_AddFile with a check) at start-up.
using DataFileAdder = bool (*)(std::vector<std::string>& list, const char* file, FConfigFile* config);
// Returns the adder installed before.
DataFileAdder SetDataFileAdder(DataFileAdder adder);

// Each of these creates the list on its first entry and returns it; the
// caller owns it.
FExecList* C_ParseExecFile(const char* file, FExecList* exec);
FExecList* C_ParseCmdLineParams(FExecList* exec);
void C_SearchForPullins(FExecList* exec, const char* file, FCommandLine& argv);

// Runs a script file at once; false when it yielded nothing.
bool C_ExecFile(const char* file);

// Joins words into one command text that splits back into the same words.
FString BuildString(int argc, const FString* argv);
