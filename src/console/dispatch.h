#pragma once
// Console commands and the command buffer. Every command is an
// FConsoleCommand that enters itself into the process-wide CommandHash when it
// is constructed; built-in commands are static objects (CCMD below), so the
// registry is complete before the engine's main function runs. Text of any
// origin (console line, key bindings, menus, aliases, exec files) is run
// through AddCommandString, which splits it at semicolons and handles "wait",
// and C_DoCommand, which runs one command.

#include <cstddef>
#include <functional>

#include "console/command_line.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FConsoleCommand
{
public:
	using Handler = std::function<void(FCommandLine& argv, int key)>;

	FConsoleCommand(const char* name, Handler handler);
	virtual ~FConsoleCommand();
	FConsoleCommand(const FConsoleCommand&) = delete;
	FConsoleCommand& operator=(const FConsoleCommand&) = delete;

	virtual bool IsAlias() { return false; }
	virtual void Run(FCommandLine& argv, int key);

	void PrintCommand();
	const FString& GetName() const { return name; }
	// False when a command of the same name was registered first.
	bool IsRegistered() const { return prevLink != nullptr; }

	static FConsoleCommand* FindByName(const char* name);
	static FConsoleCommand* FindByName(const char* name, size_t length);

	FConsoleCommand* next = nullptr;
	FConsoleCommand** prevLink = nullptr;
	FString name;
	Handler handler;

protected:
	bool AddToHash(FConsoleCommand** table);
};

// A command that text of untrusted origin may not run (see UnsafeContext).
class FUnsafeConsoleCommand : public FConsoleCommand
{
public:
	using FConsoleCommand::FConsoleCommand;
	void Run(FCommandLine& argv, int key) override;
};

constexpr int HASH_SIZE = 251;
// Chains sorted by case-insensitive name; the registry does not own them.
extern FConsoleCommand* CommandHash[HASH_SIZE];

// Work parked for later; Tick answers true when it is finished.
class FDelayedCommand
{
public:
	virtual ~FDelayedCommand() = default;
	virtual bool Tick() = 0;
};

// A command met during start-up, run after the network set-up. It keeps the
// command word rather than the command, since an alias may be deleted while
// it waits.
class FStoredCommand : public FDelayedCommand
{
public:
	FStoredCommand(const char* word, size_t wordLength, const char* text);
	bool Tick() override;

private:
	FString word;
	FString text;
};

// The rest of a command text after a "wait".
class FWaitingCommand : public FDelayedCommand
{
public:
	FWaitingCommand(const char* text, int ticsLeft, bool unsafe);
	bool Tick() override;

private:
	FString text;
	int ticsLeft;
	bool unsafe;
};

extern TDeletingArray<FDelayedCommand*> DelayedCommands;

// True while text of untrusted origin runs: unsafe commands refuse to run and
// console-variable assignments are marked unsafe. Save and restore it around
// nested runs; never clear it blindly.
extern bool UnsafeContext;

// Sets UnsafeContext and puts the old value back on every way out, a
// throwing command included.
class UnsafeContextScope
{
public:
	explicit UnsafeContextScope(bool unsafe) : saved(UnsafeContext) { UnsafeContext = unsafe; }
	~UnsafeContextScope() { UnsafeContext = saved; }
	UnsafeContextScope(const UnsafeContextScope&) = delete;
	UnsafeContextScope& operator=(const UnsafeContextScope&) = delete;

private:
	bool saved;
};
// True while the KEYCONF lumps run: only the key-configuration commands are
// allowed and "wait" is refused.
extern bool KeyConfParsing;
// A "warp" met during start-up; run once the first level is set up.
extern FString PendingWarpCommand;

void C_DoCommand(const char* text, int key = 0);
void AddCommandString(const char* text, int key = 0);
void C_RunDelayedCommands();
void C_ClearDelayedCommands();

// What the function of a command registered at run time receives.
struct CCmdFuncParm
{
	int numArgs;
	const char* cmdName;
	const char** args;
	const char* cmdline;
};
using CCmdFunc = int (*)(const CCmdFuncParm* parm);

// Registers a command at run time; a non-zero answer of the function prints
// the help text. Always returns 0.
int C_RegisterFunction(const char* name, const char* help, CCmdFunc func);
void C_ClearDynCCmds();

// Built-in commands: CCMD(foo) { ... } defines Cmd_foo(argv, key) and
// registers it as "foo" from a static initialiser.
#define CCMD(n) \
	static void Cmd_##n(FCommandLine& argv, int key); \
	static FConsoleCommand Cmd_##n##_Ref(#n, Cmd_##n); \
	static void Cmd_##n([[maybe_unused]] FCommandLine& argv, [[maybe_unused]] int key)

#define UNSAFE_CCMD(n) \
	static void Cmd_##n(FCommandLine& argv, int key); \
	static FUnsafeConsoleCommand Cmd_##n##_Ref(#n, Cmd_##n); \
	static void Cmd_##n([[maybe_unused]] FCommandLine& argv, [[maybe_unused]] int key)
