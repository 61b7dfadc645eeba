#include "filesystem/wildcard.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

struct MatchCase
{
	const char* pattern;
	const char* input;
	bool matches;
};

TEST(WildcardMatch, WholeInputAgainstWholePattern)
{
	const MatchCase cases[] = {
		// Runs and single characters, case-sensitive.
		{"*.exe", "setup.exe", true},
		{"*.exe", "SETUP.EXE", false},
		{"*.wad", "a.wad.bak", false},
		{"*", "", true},
		{"**.wad", "x.wad", true},
		{"*a*b", "xaxxb", true},
		{"*a*b", "xaxxa", false},
		{"d?om", "doom", true},
		{"d?om", "dom", false},
		{"?", "", false},
		{"", "", true},
		{"", "a", false},
		// Folder patterns of the archive reject list.
		{"*/__macosx/*", "mymod/__macosx/x", true},
		{"*/__macosx/*", "mymod/__macosx", false},
		{"__macosx", "__macosx", true},
		{"__macosx", "mymod/__macosx", false},
		// Sets.
		{"[abc]x", "bx", true},
		{"[abc]x", "dx", false},
		{"[!a]b", "cb", true},
		{"[!a]b", "ab", false},
		{"[!a]b", "b", false},
		{"[]]", "]", true},
		{"[]]", "a", false},
		{"[!]]", "a", true},
		{"[!]]", "]", false},
		{"[a-c]", "b", false}, // no ranges: the members are 'a', '-', 'c'
		{"[a-c]", "-", true},
		// Unclosed sets are plain text.
		{"[abc", "[abc", true},
		{"[abc", "a", false},
		{"x[", "x[", true},
		// Alternatives.
		{"(foo|bar).txt", "foo.txt", true},
		{"(foo|bar).txt", "bar.txt", true},
		{"(foo|bar).txt", "baz.txt", false},
		{"(a*|b)c", "abc", false}, // "a*" takes "a" alone and is not retried
		{"((a|b)c|d)e", "bce", true},
		{"((a|b)c|d)e", "de", true},
		{"((a|b)c|d)e", "ae", false},
		{"(a\\)|b)x", "a)x", true},
		{"(x|[)])y", ")y", true},
		{"(|s)ound", "ound", true},
		{"(|s)ound", "sound", true},
		// Unclosed groups are plain text.
		{"(foo|bar", "(foo|bar", true},
		{"(foo|bar", "foo", false},
		// Escapes.
		{"\\*", "*", true},
		{"\\*", "a", false},
		{"\\*", "", false},
		{"\\[a]", "[a]", true},
		{"\\[a]", "a", false},
		{"a\\", "a", true}, // a trailing escape escapes nothing
	};
	for (const MatchCase& c : cases)
	{
		SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.input);
		EXPECT_EQ(FileSys::WildcardMatch(c.input, c.pattern).matched, c.matches);
	}
}

TEST(WildcardMatch, PartialStopsWhenThePatternIsUsedUp)
{
	struct Case
	{
		const char* pattern;
		const char* input;
		bool matches;
		size_t consumed;
	};
	const Case cases[] = {
		{"abc", "abcdef", true, 3},
		{"a*", "abc", true, 1}, // the shortest run wins
		{"(x|ab)", "abz", true, 2},
		{"abd", "abc", false, 0},
		{"abc", "ab", false, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.input);
		std::string input = c.input;
		auto result = FileSys::WildcardMatch(input, c.pattern, FileSys::WildcardSyntax(), true);
		EXPECT_EQ(result.matched, c.matches);
		if (result.matched)
		{
			EXPECT_EQ(size_t(result.input - input.data()), c.consumed);
		}
	}
}

TEST(WildcardMatch, DisabledSetsAndGroupsArePlainText)
{
	FileSys::WildcardSyntax plain;
	plain.setsEnabled = false;
	plain.alternativesEnabled = false;
	const MatchCase cases[] = {
		{"[a]", "[a]", true},
		{"[a]", "a", false},
		{"(a|b)", "(a|b)", true},
		{"(a|b)", "a", false},
		{"*.txt", "x.txt", true},
	};
	for (const MatchCase& c : cases)
	{
		SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.input);
		EXPECT_EQ(FileSys::WildcardMatch(c.input, c.pattern, plain).matched, c.matches);
	}
}

TEST(WildcardMatch, ManyRunsOnLongNamesFinish)
{
	// Plain backtracking would take ages here; each case must still give the
	// right answer.
	const std::string name(5000, 'a');
	EXPECT_FALSE(FileSys::WildcardMatch(name, "*a*a*a*a*a*a*a*b").matched);
	EXPECT_TRUE(FileSys::WildcardMatch(name + "b", "*a*a*a*a*a*a*a*b").matched);
	EXPECT_FALSE(FileSys::WildcardMatch(name, "(*a|*b)*a*a*a*a*c").matched);
	EXPECT_TRUE(FileSys::WildcardMatch(name + "ca", "(*x|*a)*a*a*a*a*c?").matched);
}

TEST(WildcardMatch, NeverReadsPastTheGivenRanges)
{
	// The ranges are cut out of longer buffers whose tails would match if
	// they were read.
	const std::string input = "abc*";
	const std::string pattern = "ab?\\*";
	EXPECT_TRUE(FileSys::WildcardMatch(input.data(), input.data() + 3, pattern.data(), pattern.data() + 3).matched);
	EXPECT_FALSE(FileSys::WildcardMatch(input.data(), input.data() + 2, pattern.data(), pattern.data() + 3).matched);
	const std::string set = "[ab]";
	EXPECT_FALSE(FileSys::WildcardMatch(std::string_view("["), std::string_view(set.data(), 3)).matched);
	EXPECT_TRUE(FileSys::WildcardMatch(std::string_view("[ab"), std::string_view(set.data(), 3)).matched);
}

}
