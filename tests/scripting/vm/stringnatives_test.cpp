#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "utility/fstring.h"
#include "utility/name.h"
#include "string_test_support.h"
#include "utility/string_table.h"
#include "utility/tarray.h"

using namespace strtest;

namespace
{

// Calls a String native through its VM entry, self first.
class StringNative
{
public:
	StringNative(const char* name, const char* className = "FStringStruct") : record(FindNative(className, name))
	{
		EXPECT_NE(record, nullptr) << name;
	}

	int Call(std::vector<VMValue> params, VMReturn* ret, int returnCount) const
	{
		return record->Entry(params.data(), int(params.size()), ret, returnCount);
	}

	std::string String(std::vector<VMValue> params) const
	{
		FString result = "unwritten";
		VMReturn ret(&result);
		EXPECT_EQ(Call(std::move(params), &ret, 1), 1);
		return result.GetChars();
	}

	int Int(std::vector<VMValue> params) const
	{
		int result = 0x5EED;
		VMReturn ret(&result);
		EXPECT_EQ(Call(std::move(params), &ret, 1), 1);
		return result;
	}

	double Float(std::vector<VMValue> params) const
	{
		double result = -1.0;
		VMReturn ret(&result);
		EXPECT_EQ(Call(std::move(params), &ret, 1), 1);
		return result;
	}

	void Void(std::vector<VMValue> params) const { EXPECT_EQ(Call(std::move(params), nullptr, 0), 0); }

	const NativeFunctionRecord* Record() const { return record; }

private:
	const NativeFunctionRecord* record;
};

VMValue Self(FString& self)
{
	return VMValue(static_cast<void*>(&self));
}

// ---------------------------------------------------------------------------
// Registration

TEST(StringNatives, EveryNativeIsRegisteredWithItsEntries)
{
	const char* const withoutDirect[] = {"Format", "AppendFormat", "AppendCharacter", "DeleteLastCharacter"};
	for (const char* name : withoutDirect)
	{
		const NativeFunctionRecord* record = FindNative("FStringStruct", name);
		ASSERT_NE(record, nullptr) << name;
		EXPECT_EQ(record->DirectEntry, nullptr) << name;
	}
	const char* const withDirect[] = {"Replace", "Substitute", "Mid", "Left", "Truncate", "Remove", "CharAt",
		"CharCodeAt", "ByteAt", "Filter", "IndexOf", "LastIndexOf", "RightIndexOf", "ToUpper", "ToLower",
		"MakeUpper", "MakeLower", "CharUpper", "CharLower", "ToInt", "ToDouble", "StripRight", "StripLeft",
		"StripLeftRight", "Split", "CodePointCount", "GetNextCodePoint"};
	for (const char* name : withDirect)
	{
		const NativeFunctionRecord* record = FindNative("FStringStruct", name);
		ASSERT_NE(record, nullptr) << name;
		EXPECT_NE(record->DirectEntry, nullptr) << name;
	}
	const NativeFunctionRecord* localize = FindNative("FStringTable", "Localize");
	ASSERT_NE(localize, nullptr);
	EXPECT_NE(localize->DirectEntry, nullptr);
}

TEST(StringNatives, NullSelfAborts)
{
	const char* const methods[] = {"Mid", "AppendCharacter", "DeleteLastCharacter", "Split", "GetNextCodePoint",
		"ToUpper", "IndexOf"};
	for (const char* name : methods)
	{
		StringNative native(name);
		int result = 0;
		VMReturn ret(&result);
		const std::string message = AbortMessage([&] { native.Call({VMValue(static_cast<void*>(nullptr))}, &ret, 1); });
		EXPECT_EQ(message, "VM execution aborted: tried to read from address zero. In function parameter \"self\"")
			<< name;
	}
}

TEST(StringNatives, ResultsAreWrittenOnlyWhenAsked)
{
	FString self = "abc";
	FString untouched = "kept";
	VMReturn ret(&untouched);
	EXPECT_EQ(StringNative("Mid").Call({Self(self), 0, 2}, &ret, 0), 0);
	EXPECT_EQ(StringNative("MakeUpper").Call({Self(self)}, &ret, 0), 0);
	EXPECT_STREQ(untouched.GetChars(), "kept");

	int code = 0, next = 0;
	VMReturn both[2] = {VMReturn(&code), VMReturn(&next)};
	EXPECT_EQ(StringNative("GetNextCodePoint").Call({Self(self), 1}, both, 1), 1);
	EXPECT_EQ(code, 'b');
	EXPECT_EQ(next, 0);
	EXPECT_EQ(StringNative("GetNextCodePoint").Call({Self(self), 1}, both, 2), 2);
	EXPECT_EQ(next, 2);
}

// ---------------------------------------------------------------------------
// Parts and bytes

TEST(StringNatives, PartsTakeUnsignedSizes)
{
	FString self = "hello";
	const StringNative mid("Mid");
	const StringNative left("Left");
	EXPECT_EQ(mid.String({Self(self), 1, 3}), "ell");
	EXPECT_EQ(mid.String({Self(self), -1, 2}), "");
	EXPECT_EQ(mid.String({Self(self), 2, -1}), "llo");
	EXPECT_EQ(mid.String({Self(self), 5, 1}), "");
	EXPECT_EQ(left.String({Self(self), 2}), "he");
	EXPECT_EQ(left.String({Self(self), -1}), "hello");
	EXPECT_EQ(left.String({Self(self), 0}), "");
}

TEST(StringNatives, TruncateAndRemove)
{
	const StringNative truncate("Truncate");
	const StringNative remove("Remove");
	struct Case
	{
		const char* Name;
		const StringNative& Native;
		std::vector<int> Args;
		const char* Expected;
	};
	const Case cases[] = {
		{"truncate 2", truncate, {2}, "he"},
		{"truncate 0", truncate, {0}, ""},
		{"truncate beyond", truncate, {9}, "hello"},
		{"truncate negative", truncate, {-1}, "hello"},
		{"remove middle", remove, {1, 2}, "hlo"},
		{"remove to end", remove, {2, 3}, "he"},
		{"remove huge amount", remove, {1, -1}, "h"},
		{"remove from 0", remove, {0, 99}, ""},
		{"remove negative index", remove, {-1, 1}, "hello"},
		{"remove at length", remove, {5, 1}, "hello"},
	};
	for (const Case& c : cases)
	{
		FString self = "hello";
		const FString shared = self;
		std::vector<VMValue> params = {Self(self)};
		for (int arg : c.Args)
		{
			params.emplace_back(arg);
		}
		c.Native.Void(params);
		EXPECT_STREQ(self.GetChars(), c.Expected) << c.Name;
		EXPECT_STREQ(shared.GetChars(), "hello") << c.Name;
	}
}

TEST(StringNatives, BytesReadSignedAndUnsigned)
{
	FString self = "a\xE9";
	const StringNative charAt("CharAt");
	const StringNative charCodeAt("CharCodeAt");
	const StringNative byteAt("ByteAt");
	EXPECT_EQ(charCodeAt.Int({Self(self), 1}), -23);
	EXPECT_EQ(byteAt.Int({Self(self), 1}), 233);
	EXPECT_EQ(charCodeAt.Int({Self(self), 0}), 'a');
	EXPECT_EQ(charAt.String({Self(self), 1}), "\xE9");
	for (int outside : {-1, 2, INT_MAX, INT_MIN})
	{
		EXPECT_EQ(charAt.String({Self(self), outside}), "") << outside;
		EXPECT_EQ(charCodeAt.Int({Self(self), outside}), 0) << outside;
		EXPECT_EQ(byteAt.Int({Self(self), outside}), 0) << outside;
	}
}

TEST(StringNatives, FilterInterpretsEscapes)
{
	FString self = "a\\nb\\x41\\101\\";
	EXPECT_EQ(StringNative("Filter").String({Self(self)}), "a\nbAA");
}

// ---------------------------------------------------------------------------
// Searching

TEST(StringNatives, IndexOfSearchesForward)
{
	FString self = "abcabc";
	FString bc = "bc", a = "a", empty = "", missing = "x";
	const StringNative indexOf("IndexOf");
	EXPECT_EQ(indexOf.Int({Self(self), &bc, 0}), 1);
	EXPECT_EQ(indexOf.Int({Self(self), &bc, 2}), 4);
	EXPECT_EQ(indexOf.Int({Self(self), &empty, 0}), 0);
	EXPECT_EQ(indexOf.Int({Self(self), &missing, 0}), -1);
	EXPECT_EQ(indexOf.Int({Self(self), &a, 6}), -1);
	EXPECT_EQ(indexOf.Int({Self(self), &a, INT_MAX}), -1);
	// A negative start searches from the first byte.
	EXPECT_EQ(indexOf.Int({Self(self), &a, -5}), indexOf.Int({Self(self), &a, 0}));
	EXPECT_EQ(indexOf.Int({Self(self), &a, INT_MIN}), 0);
}

TEST(StringNatives, LastIndexOfAndRightIndexOfDiffer)
{
	FString self = "abcabc";
	FString bc = "bc", a = "a", empty = "", tooLong = "abcabcabc";
	const StringNative lastIndexOf("LastIndexOf");
	const StringNative rightIndexOf("RightIndexOf");
	// The last byte of the match against its start.
	EXPECT_EQ(lastIndexOf.Int({Self(self), &bc, INT_MAX}), 5);
	EXPECT_EQ(rightIndexOf.Int({Self(self), &bc, INT_MAX}), 4);
	EXPECT_EQ(lastIndexOf.Int({Self(self), &bc, -1}), 5);
	EXPECT_EQ(lastIndexOf.Int({Self(self), &bc, 4}), 2);
	EXPECT_EQ(lastIndexOf.Int({Self(self), &empty, 4}), 3);
	EXPECT_EQ(rightIndexOf.Int({Self(self), &bc, 3}), 1);
	EXPECT_EQ(rightIndexOf.Int({Self(self), &tooLong, 2}), -1);
	EXPECT_EQ(lastIndexOf.Int({Self(self), &tooLong, 9}), -1);
	// A negative end of RightIndexOf searches from 0.
	EXPECT_EQ(rightIndexOf.Int({Self(self), &a, -7}), 0);
	EXPECT_EQ(rightIndexOf.Int({Self(self), &bc, INT_MIN}), -1);
}

// ---------------------------------------------------------------------------
// Editing

TEST(StringNatives, SubstituteDoesNotRescanInsertedText)
{
	for (const char* name : {"Substitute", "Replace"})
	{
		FString self = "aaa";
		const FString shared = self;
		FString pattern = "a", replacement = "aa";
		StringNative(name).Void({Self(self), &pattern, &replacement});
		EXPECT_STREQ(self.GetChars(), "aaaaaa") << name;
		EXPECT_STREQ(shared.GetChars(), "aaa") << name;

		FString text = "one two one";
		FString one = "one", empty = "", nothing = "";
		StringNative(name).Void({Self(text), &one, &nothing});
		EXPECT_STREQ(text.GetChars(), " two ") << name;
		StringNative(name).Void({Self(text), &empty, &one});
		EXPECT_STREQ(text.GetChars(), " two ") << name;
	}
}

TEST(StringNatives, StripRemovesWhiteSpaceOrTheGivenBytes)
{
	struct Case
	{
		const char* Native;
		const char* Text;
		const char* Junk;
		const char* Expected;
	};
	const Case cases[] = {
		{"StripRight", " \t a b \r\n\v\f", "", " \t a b"},
		{"StripLeft", " \t a b \n", "", "a b \n"},
		{"StripLeftRight", " \t a b \n", "", "a b"},
		{"StripRight", "xyaxyx", "xy", "xya"},
		{"StripLeft", "xyaxyx", "xy", "axyx"},
		{"StripLeftRight", "xyaxyx", "xy", "a"},
		{"StripLeftRight", "xxx", "x", ""},
		{"StripRight", "a\xA0", "", "a\xA0"},
	};
	for (const Case& c : cases)
	{
		FString self = c.Text;
		FString junk = c.Junk;
		StringNative(c.Native).Void({Self(self), &junk});
		EXPECT_STREQ(self.GetChars(), c.Expected) << c.Native << " \"" << c.Text << '"';
	}
}

TEST(StringNatives, SplitAppendsTokens)
{
	struct Case
	{
		const char* Text;
		const char* Delimiter;
		int Mode;
		std::vector<std::string> Tokens;
	};
	const Case cases[] = {
		{"a,,b", ",", 0, {"a", "b"}},
		{"a,,b", ",", 1, {"a", "", "b"}},
		{"a,b,", ",", 0, {"a", "b"}},
		{"a,b,", ",", 1, {"a", "b", ""}},
		{",a", ",", 1, {"", "a"}},
		{"a::b::c", "::", 0, {"a", "b", "c"}},
		{"abc", ";", 1, {"abc"}},
		{"", ",", 1, {}},
		{"a,b", "", 1, {"a,b"}},
		{"a,b", "", 0, {"a,b"}},
		{"a,,b", ",", 2, {"a", "b"}},
	};
	const StringNative split("Split");
	for (const Case& c : cases)
	{
		FString self = c.Text;
		FString delimiter = c.Delimiter;
		TArray<FString> tokens;
		tokens.Push("old");
		split.Void({Self(self), static_cast<void*>(&tokens), &delimiter, c.Mode});
		ASSERT_EQ(tokens.Size(), c.Tokens.size() + 1) << '"' << c.Text << "\" mode " << c.Mode;
		EXPECT_STREQ(tokens[0].GetChars(), "old");
		for (size_t i = 0; i < c.Tokens.size(); i++)
		{
			EXPECT_EQ(tokens[unsigned(i + 1)].GetChars(), c.Tokens[i]) << '"' << c.Text << "\" token " << i;
		}
	}

	FString self = "a";
	FString delimiter = ",";
	const std::string message =
		AbortMessage([&] { split.Void({Self(self), static_cast<void*>(nullptr), &delimiter, 0}); });
	EXPECT_EQ(message, "VM execution aborted: tried to read from address zero. In function parameter tokens");
}

// Every native that makes a string longer stops at the string limit before
// it makes the string, and one that fills an array stops at the array
// limit; what it was called on keeps what it held.
TEST(StringNatives, GrowingPastTheLimitsAbortsAndChangesNothing)
{
	vmtest::GrowthLimits limits(1024, 100);
	const FString full(std::string(VMMaxStringLength, 'x').c_str());
	const std::string tooLong = "VM execution aborted: String too long (";
	const std::string limitText = " characters, the limit is " + std::to_string(VMMaxStringLength) + ")";
	auto expectRefused = [&](const std::string& message, size_t length, const char* what) {
		EXPECT_EQ(message, tooLong + std::to_string(length) + limitText) << what;
	};

	// The variadic natives read the call's whole parameter array.
	auto callVariadic = [](const char* name, VariadicCall& call, VMReturn* ret, int returnCount) {
		VMValue* params = call.Params();
		StringNative(name).Call(std::vector<VMValue>(params, params + call.Count()), ret, returnCount);
	};

	FString self = full;
	VariadicCall appended;
	appended.Self(&self).String("%s").String("ab");
	expectRefused(AbortMessage([&] { callVariadic("AppendFormat", appended, nullptr, 0); }), VMMaxStringLength + 2,
		"AppendFormat");
	EXPECT_EQ(self.Len(), VMMaxStringLength);

	expectRefused(AbortMessage([&] { StringNative("AppendCharacter").Void({Self(self), int('y')}); }),
		VMMaxStringLength + 4, "AppendCharacter");
	EXPECT_EQ(self.Len(), VMMaxStringLength);

	// Doubling every 'x' of a string half the limit long and one more.
	FString half(std::string(VMMaxStringLength / 2 + 1, 'x').c_str());
	FString pattern = "x", replacement = "xx";
	for (const char* name : {"Replace", "Substitute"})
	{
		expectRefused(AbortMessage([&] { StringNative(name).Void({Self(half), &pattern, &replacement}); }),
			VMMaxStringLength + 2, name);
		EXPECT_EQ(half.Len(), VMMaxStringLength / 2 + 1) << name;
	}
	// A string already past the limit (read whole from a lump) grows no more.
	FString over(std::string(VMMaxStringLength + 10, 'x').c_str());
	expectRefused(AbortMessage([&] { StringNative("Substitute").Void({Self(over), &pattern, &replacement}); }),
		2 * (VMMaxStringLength + 10), "Substitute past the limit");
	EXPECT_EQ(over.Len(), VMMaxStringLength + 10);

	// Many arguments each within the limit add up past it.
	VariadicCall formatted;
	formatted.String("%s%s").String(full.GetChars()).String("z");
	FString result = "unwritten";
	VMReturn ret(&result);
	expectRefused(AbortMessage([&] { callVariadic("Format", formatted, &ret, 1); }), VMMaxStringLength + 1, "Format");
	EXPECT_STREQ(result.GetChars(), "unwritten");

	// A delimiter every character: more tokens than an array may hold.
	FString commas(std::string(VMMaxArraySize, ',').c_str());
	FString comma = ",";
	TArray<FString> tokens;
	tokens.Push("old");
	const std::string message =
		AbortMessage([&] { StringNative("Split").Void({Self(commas), static_cast<void*>(&tokens), &comma, 1}); });
	EXPECT_EQ(message, "VM execution aborted: Array too large (" + std::to_string(VMMaxArraySize + 2) +
		" elements, the limit is " + std::to_string(VMMaxArraySize) + ")");
	EXPECT_EQ(tokens.Size(), 1u);
	// Skipping the empty ones leaves none to refuse.
	StringNative("Split").Void({Self(commas), static_cast<void*>(&tokens), &comma, 0});
	EXPECT_EQ(tokens.Size(), 1u);
	// An array already full: an empty delimiter would add the whole string,
	// an empty string nothing, and neither may loop.
	TArray<FString> filled;
	filled.Resize(unsigned(VMMaxArraySize));
	FString nothing = "", text = "a,b";
	EXPECT_EQ(AbortMessage([&] { StringNative("Split").Void({Self(text), static_cast<void*>(&filled), &nothing, 1}); }),
		"VM execution aborted: Array too large (" + std::to_string(VMMaxArraySize + 1) + " elements, the limit is " +
			std::to_string(VMMaxArraySize) + ")");
	StringNative("Split").Void({Self(nothing), static_cast<void*>(&filled), &comma, 1});
	EXPECT_EQ(filled.Size(), VMMaxArraySize);
}

// ---------------------------------------------------------------------------
// Characters and case

TEST(StringNatives, DeleteLastCharacterRemovesOneUtf8Character)
{
	struct Case
	{
		const char* Text;
		const char* Expected;
	};
	const Case cases[] = {
		{"a\xC3\xA9", "a"},
		{"ab", "a"},
		{"a", ""},
		{"", ""},
		{"\xC3\xA9", ""},
		{"\xA9\xA9", ""},
		{"a\xE2\x82\xAC", "a"},
		{"ab\xA9", "a"},
	};
	const StringNative deleteLast("DeleteLastCharacter");
	for (const Case& c : cases)
	{
		FString self = c.Text;
		deleteLast.Void({Self(self)});
		EXPECT_STREQ(self.GetChars(), c.Expected) << c.Text;
	}
}

TEST(StringNatives, AppendCharacterEncodesUtf8)
{
	FString self = "x";
	const StringNative append("AppendCharacter");
	append.Void({Self(self), 0xE9});
	append.Void({Self(self), 0x20AC});
	append.Void({Self(self), 0x1F600});
	append.Void({Self(self), -1});
	append.Void({Self(self), 0x110000});
	EXPECT_STREQ(self.GetChars(), "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(StringNatives, CodePointsDecode)
{
	FString self = "a\xC3\xA9\x80";
	const StringNative count("CodePointCount");
	EXPECT_EQ(count.Int({Self(self)}), 3);

	struct Case
	{
		int Position;
		int CodePoint;
		int Next;
	};
	const Case cases[] = {
		{0, 'a', 1},
		{1, 0xE9, 3},
		{3, 0x20AC, 4},  // a lone 0x80 reads through Windows-1252
		{4, 0, 5},       // the terminator
		{5, 0, 6},       // past it nothing is read
		{100, 0, 101},
		{-3, 0, -2},
		{INT_MIN, 0, INT_MIN + 1},
	};
	const StringNative next("GetNextCodePoint");
	for (const Case& c : cases)
	{
		int codepoint = -1, position = -1;
		VMReturn ret[2] = {VMReturn(&codepoint), VMReturn(&position)};
		EXPECT_EQ(next.Call({Self(self), c.Position}, ret, 2), 2);
		EXPECT_EQ(codepoint, c.CodePoint) << c.Position;
		EXPECT_EQ(position, c.Next) << c.Position;
	}

	// A script loop that walks on with the returned position ends.
	FString text = "h\xC3\xA9!";
	std::vector<int> seen;
	int position = 0;
	for (int guard = 0; guard < 10; guard++)
	{
		int codepoint = 0;
		VMReturn ret[2] = {VMReturn(&codepoint), VMReturn(&position)};
		next.Call({Self(text), position}, ret, 2);
		if (codepoint == 0)
		{
			break;
		}
		seen.push_back(codepoint);
	}
	EXPECT_EQ(seen, (std::vector<int>{'h', 0xE9, '!'}));
}

TEST(StringNatives, CaseMapping)
{
	FString self = "caf\xC3\xA9 Ab";
	const FString shared = self;
	EXPECT_EQ(StringNative("MakeUpper").String({Self(self)}), "CAF\xC3\x89 AB");
	EXPECT_EQ(StringNative("MakeLower").String({Self(self)}), "caf\xC3\xA9 ab");
	StringNative("ToUpper").Void({Self(self)});
	EXPECT_STREQ(self.GetChars(), "CAF\xC3\xA9 AB");
	StringNative("ToLower").Void({Self(self)});
	EXPECT_STREQ(self.GetChars(), "caf\xC3\xA9 ab");
	EXPECT_STREQ(shared.GetChars(), "caf\xC3\xA9 Ab");

	const StringNative upper("CharUpper");
	const StringNative lower("CharLower");
	EXPECT_EQ(upper.Int({'a'}), 'A');
	EXPECT_EQ(upper.Int({0xE9}), 0xC9);
	EXPECT_EQ(lower.Int({0xC9}), 0xE9);
	EXPECT_EQ(upper.Int({-5}), -5);
	EXPECT_EQ(lower.Int({INT_MIN}), INT_MIN);
	EXPECT_EQ(upper.Int({0x10428}), 0x10428);
	EXPECT_EQ(lower.Int({0x10400}), 0x10400);
}

// ---------------------------------------------------------------------------
// Numbers

TEST(StringNatives, NumbersNeverFail)
{
	struct Case
	{
		const char* Text;
		int Base;
		int Expected;
	};
	const Case cases[] = {
		{"42", 10, 42},
		{"  -17", 10, -17},
		{"12abc", 10, 12},
		{"abc", 10, 0},
		{"0x1F", 16, 31},
		{"0x1F", 0, 31},
		{"017", 0, 15},
		{"ff", 16, 255},
		{"4294967297", 10, 1},
		{"99999999999999999999", 10, -1},
		{"12", 1, 0},
	};
	const StringNative toInt("ToInt");
	for (const Case& c : cases)
	{
		FString self = c.Text;
		EXPECT_EQ(toInt.Int({Self(self), c.Base}), c.Expected) << c.Text << " base " << c.Base;
	}
	const StringNative toDouble("ToDouble");
	FString number = "2.5e1x";
	EXPECT_DOUBLE_EQ(toDouble.Float({Self(number)}), 25.0);
	FString text = "none";
	EXPECT_DOUBLE_EQ(toDouble.Float({Self(text)}), 0.0);
}

// ---------------------------------------------------------------------------
// Localisation

class Localize : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LocalStrings.InsertString(0, default_table, FName(Label), "Hello there");
		LocalStrings.UpdateLanguage("enu");
	}
	void TearDown() override
	{
		LocalStrings.DeleteString(default_table, FName(Label));
		LocalStrings.UpdateLanguage(nullptr);
	}

	static constexpr const char* Label = "VELMOR_TEST_GREETING";
};

TEST_F(Localize, LooksUpLabels)
{
	const StringNative localize("Localize", "FStringTable");
	FString prefixed = "$VELMOR_TEST_GREETING";
	FString bare = "VELMOR_TEST_GREETING";
	FString unknown = "$VELMOR_TEST_NO_SUCH_LABEL";
	EXPECT_EQ(localize.String({&prefixed, 1}), "Hello there");
	EXPECT_EQ(localize.String({&bare, 1}), "VELMOR_TEST_GREETING");
	EXPECT_EQ(localize.String({&bare, 0}), "Hello there");
	EXPECT_EQ(localize.String({&unknown, 1}), "VELMOR_TEST_NO_SUCH_LABEL");
	EXPECT_EQ(localize.String({&unknown, 0}), "$VELMOR_TEST_NO_SUCH_LABEL");

	using Direct = FString (*)(const FString&, int);
	auto direct = reinterpret_cast<Direct>(localize.Record()->DirectEntry);
	EXPECT_STREQ(direct(prefixed, 1).GetChars(), "Hello there");
}

// ---------------------------------------------------------------------------
// Direct entries answer like the VM entries.

TEST(StringNatives, DirectEntriesMatch)
{
	FString self = "abcabc";
	FString bc = "bc";

	using MidDirect = FString (*)(FString*, int, int);
	auto mid = reinterpret_cast<MidDirect>(StringNative("Mid").Record()->DirectEntry);
	EXPECT_STREQ(mid(&self, 1, -1).GetChars(), "bcabc");

	using SearchDirect = int (*)(FString*, const FString&, int);
	auto indexOf = reinterpret_cast<SearchDirect>(StringNative("IndexOf").Record()->DirectEntry);
	auto rightIndexOf = reinterpret_cast<SearchDirect>(StringNative("RightIndexOf").Record()->DirectEntry);
	EXPECT_EQ(indexOf(&self, bc, -9), 1);
	EXPECT_EQ(rightIndexOf(&self, bc, 100), 4);

	using NextDirect = int (*)(FString*, int, int*);
	auto next = reinterpret_cast<NextDirect>(StringNative("GetNextCodePoint").Record()->DirectEntry);
	int position = 0;
	EXPECT_EQ(next(&self, 6, &position), 0);
	EXPECT_EQ(position, 7);

	using CharDirect = int (*)(int);
	auto upper = reinterpret_cast<CharDirect>(StringNative("CharUpper").Record()->DirectEntry);
	EXPECT_EQ(upper(-5), -5);
}

}
