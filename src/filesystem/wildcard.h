#pragma once
#include <string_view>

namespace FileSys
{

// The special characters of a wildcard match. The defaults are the ones the
// archive reject patterns use.
struct WildcardSyntax
{
	char anyRun = '*';
	char anyOne = '?';
	char escape = '\\';
	bool setsEnabled = true;
	char setOpen = '[';
	char setClose = ']';
	char setNot = '!';
	bool alternativesEnabled = true;
	char altOpen = '(';
	char altClose = ')';
	char altOr = '|';
};

struct WildcardResult
{
	bool matched = false;
	// How far the match got in the input and in the pattern.
	const char* input = nullptr;
	const char* pattern = nullptr;

	explicit operator bool() const { return matched; }
};

// Case-sensitive match of [inputBegin, inputEnd) against the pattern. With
// partial set the match succeeds once the pattern is used up, whatever input
// is left. Sets and groups that are not closed are plain text, so no pattern
// is ever an error.
WildcardResult WildcardMatch(const char* inputBegin, const char* inputEnd, const char* patternBegin,
	const char* patternEnd, const WildcardSyntax& syntax = WildcardSyntax(), bool partial = false);

inline WildcardResult WildcardMatch(std::string_view input, std::string_view pattern,
	const WildcardSyntax& syntax = WildcardSyntax(), bool partial = false)
{
	return WildcardMatch(input.data(), input.data() + input.size(), pattern.data(),
		pattern.data() + pattern.size(), syntax, partial);
}

}
