#pragma once
// FCommandLine splits one console command text into its arguments; argument
// 0 is the command word. Nothing is split until the count or an argument is
// first asked for, and all arguments of a line share one block.
//
// Outside double quotes every byte at or below 32 and every byte from 0x80 up
// separates words; a word "$name" becomes the value of the console variable
// name when there is one. Inside quotes, unless backslashes are literal,
// \c gives the colour escape 0x1C, \\ a backslash and \" a quote.

#include <cstddef>
#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

class FCommandLine
{
public:
	explicit FCommandLine(const char* text, bool literalBackslashes = false);
	~FCommandLine();
	FCommandLine(const FCommandLine&) = delete;
	FCommandLine& operator=(const FCommandLine&) = delete;

	int argc();
	// No bounds check: ask argc() first. The text is the object's own and may
	// be written to.
	char* operator[](int index);
	// Drops argument 0; the count stays, so the last argument fills the last
	// two slots. Only after an indexed access.
	void Shift();
	// The unsplit text.
	const char* args() const { return text; }

private:
	// Substituted variable values, found once by the counting pass and reused
	// by the filling pass: a variable may change in between, and the block is
	// sized by the count.
	struct Substitution
	{
		int argument;
		FString value;
	};

	// Counts (argumentPointers null) or fills the block.
	void Split(char** argumentPointers, char* textArea);

	const char* text;
	bool literalBackslashes;
	int argCount = -1;
	char** argVector = nullptr;
	uint64_t textBytes = 0;
	TArray<Substitution> substitutions;
};
