#pragma once
// Helpers shared by the scanner tests: a print capture and readers that turn
// a whole text into a list of tokens.

#include <functional>
#include <string>
#include <vector>

#include "printf.h"
#include "sc_man.h"

class ScannerPrintCapture
{
public:
	ScannerPrintCapture() : previous(SetPrintStringHook(&ScannerPrintCapture::Hook, this)) {}
	~ScannerPrintCapture() { SetPrintStringHook(previous.hook, previous.context); }
	ScannerPrintCapture(const ScannerPrintCapture&) = delete;
	ScannerPrintCapture& operator=(const ScannerPrintCapture&) = delete;

	std::string text;
	std::vector<int> levels;

private:
	static void Hook(void* context, int level, const char* printed)
	{
		auto* self = static_cast<ScannerPrintCapture*>(context);
		self->text += printed;
		self->levels.push_back(level);
	}

	PrintHookSlot previous;
};

struct ScannedToken
{
	int kind;
	std::string text;
	bool operator==(const ScannedToken& other) const { return kind == other.kind && text == other.text; }
};

inline std::ostream& operator<<(std::ostream& out, const ScannedToken& token)
{
	return out << "{" << token.kind << ", \"" << token.text << "\"}";
}

using ScannerSetup = std::function<void(FScanner&)>;

// Token reads until the end of the text (at most `limit` of them).
inline std::vector<ScannedToken> ReadTokens(const std::string& text, const ScannerSetup& setup = {},
	size_t limit = 1000)
{
	FScanner sc;
	sc.OpenString("test", FString(text.data(), text.size()));
	if (setup)
	{
		setup(sc);
	}
	std::vector<ScannedToken> tokens;
	while (tokens.size() < limit && sc.GetToken())
	{
		tokens.push_back({sc.TokenKind, std::string(sc.TokenText, size_t(sc.TokenLength))});
	}
	return tokens;
}

// String reads until the end of the text.
inline std::vector<std::string> ReadStrings(const std::string& text, const ScannerSetup& setup = {},
	size_t limit = 1000)
{
	FScanner sc;
	sc.OpenString("test", FString(text.data(), text.size()));
	if (setup)
	{
		setup(sc);
	}
	std::vector<std::string> strings;
	while (strings.size() < limit && sc.GetString())
	{
		strings.emplace_back(sc.TokenText, size_t(sc.TokenLength));
	}
	return strings;
}
