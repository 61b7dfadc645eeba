#pragma once
// Helpers shared by the scanner tests: readers that turn a whole text into a
// list of tokens.

#include <functional>
#include <string>
#include <vector>

#include "support/print_capture.h"
#include "utility/scanner.h"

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
