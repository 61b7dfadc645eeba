#pragma once
// Console aliases: commands whose body is command text. Running an alias
// substitutes its parameter markers (%1, %{1}, %%, %") and runs the text
// through AddCommandString.
//
// An alias holds two texts. Slot 0 is the user's own and is saved in the
// configuration; slot 1 is never saved and, when present, is the one that
// runs. Each slot also remembers whether its text came from untrusted text
// (KEYCONF or anything running under UnsafeContext): such text always runs
// under UnsafeContext, whichever alias it ended up in, and only ever lives in
// slot 1.

#include "console/dispatch.h"
#include "utility/fstring.h"

class FConfigFile;

class FConsoleAlias : public FConsoleCommand
{
public:
	FConsoleAlias(const char* name, const char* text, bool noSave, bool unsafeOrigin = false);
	~FConsoleAlias() override;

	bool IsAlias() override { return true; }
	void Run(FCommandLine& argv, int key) override;

	// Untrusted text is never saved, whatever noSave says.
	void Realias(const char* text, bool noSave, bool unsafeOrigin = false);
	// The configuration names this alias again while it runs: the new text
	// replaces both slots once the run ends, instead of the alias being
	// destroyed under its own feet.
	void Replace(const char* text);
	void SafeDelete();
	void PrintAlias();
	void Archive(FConfigFile* config);

	const FString& GetText(int slot) const { return commands[slot]; }
	bool IsUnsafeText(int slot) const { return unsafeText[slot]; }
	bool IsRunning() const { return running; }

protected:
	FString commands[2];
	bool unsafeText[2] = {false, false};
	bool hasParameters = false;
	bool running = false;
	bool killPending = false;

private:
	void SetText(int slot, const char* text, bool unsafeOrigin);

	// The slot whose text is out for the current run, -1 when not running.
	int runningSlot = -1;
	bool replacedWhileRunning = false;
};

// An alias made by untrusted text: everything it runs is untrusted.
class FUnsafeConsoleAlias : public FConsoleAlias
{
public:
	FUnsafeConsoleAlias(const char* name, const char* text) : FConsoleAlias(name, text, true, true) {}
	void Run(FCommandLine& argv, int key) override;
};

FString SubstituteAliasParams(const FString& text, FCommandLine& argv);

void C_SetAlias(const char* name, const char* text);
void C_ArchiveAliases(FConfigFile* config);
void C_ClearAliases();
