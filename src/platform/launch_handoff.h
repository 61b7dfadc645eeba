#pragma once
// The launcher's hand-off of the engine's command line. The application's
// launcher runs before the engine; when the player starts a game it hands the
// engine's words over and returns, and only then, with the launcher's call
// unwound, does main run the engine entry with the program path followed by
// those words.

#include <cstddef>
#include <string>
#include <vector>

// main keeps the process's own arguments here before any launcher runs;
// without a hand-off they are what the engine entry gets.
void I_SaveMainArguments(int argc, char** argv);

// Builds a new argument vector, the program path followed by each of the
// launcher's words as a separate copy, and asks main to start the engine
// with it. The whole vector is built before anything is replaced: when a copy
// cannot be allocated (allocate returns null), "Could not allocate memory for
// incoming arguments" goes to standard error, the previous vector stays and
// no engine start is asked for. False then. The copies are released with
// free: allocate is malloc unless given (a test's failing wrapper of it).
bool startSDLMainWithArgs(const std::vector<std::string>& words, void* (*allocate)(size_t) = nullptr);

// What main hands the engine entry: the launcher's vector after a hand-off,
// else the process's own arguments.
struct FMainArguments
{
	int argc = 0;
	char** argv = nullptr;
	// A hand-off asked for the engine to start.
	bool handedOff = false;
};
FMainArguments I_MainArguments();
