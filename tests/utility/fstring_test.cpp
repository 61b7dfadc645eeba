#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "utility/fstring.h"
#include "support/fstring_text.h"

namespace
{

const char* const EmptyChars = FString::NullString.Nothing;

int ShareCount(const FString& text)
{
	return text.GetData()->RefCount;
}

int EmptyShares()
{
	return FString::NullString.Header.RefCount;
}

using testsupport::Text;

TEST(FString, ExplicitLengthBlocksFollowTheSizeRule)
{
	struct Case { size_t length, capacity, blockSize; };
	const Case cases[] = { { 0, 3, 16 }, { 3, 3, 16 }, { 4, 11, 24 }, { 11, 11, 24 }, { 12, 19, 32 }, { 131, 131, 144 } };
	const std::string source(200, 'q');
	for (const Case& c : cases)
	{
		FString text(source.c_str(), c.length);
		EXPECT_EQ(text.Len(), c.length);
		EXPECT_EQ(text.Capacity(), c.capacity) << "length " << c.length;
		EXPECT_EQ(FStringData::BlockSize(c.length), c.blockSize) << "length " << c.length;
		EXPECT_NE(text.GetChars(), EmptyChars) << "length " << c.length;
		EXPECT_EQ(text.GetChars()[c.length], '\0');
		EXPECT_EQ(ShareCount(text), 1);
	}
}

TEST(FString, EmptySourcesShareTheEmptyBlock)
{
	int shares = EmptyShares();
	{
		FString fromNull(static_cast<const char*>(nullptr));
		FString fromEmpty("");
		FString fromZero('\0');
		FString byDefault;
		for (const FString* text : { &fromNull, &fromEmpty, &fromZero, &byDefault })
		{
			EXPECT_EQ(text->GetChars(), EmptyChars);
			EXPECT_TRUE(text->IsEmpty());
			EXPECT_STREQ(text->GetChars(), "");
		}
		EXPECT_EQ(EmptyShares(), shares + 4);
	}
	EXPECT_EQ(EmptyShares(), shares);
	EXPECT_EQ(FString::NullString.Header.Len, 0u);
}

TEST(FString, CopiesShareUntilOneChanges)
{
	FString b("shared text");
	FString a;
	a = b;
	EXPECT_EQ(a.GetChars(), b.GetChars());
	EXPECT_EQ(ShareCount(b), 2);

	b += "x";
	EXPECT_EQ(Text(a), "shared text");
	EXPECT_EQ(Text(b), "shared textx");
	EXPECT_EQ(ShareCount(a), 1);
	EXPECT_EQ(ShareCount(b), 1);

	FString c = a;
	c.AppendFormat(" %d", 42);
	EXPECT_EQ(Text(a), "shared text");
	EXPECT_EQ(Text(c), "shared text 42");

	FString d = a;
	d.Format("%s", "new");
	EXPECT_EQ(Text(a), "shared text");
	EXPECT_EQ(Text(d), "new");
}

// Every changing operation on a shared block must leave the other sharer alone.
TEST(FString, ChangesNeverReachOtherSharers)
{
	struct Case { const char* name; void (*change)(FString&); const char* expected; };
	const Case cases[] = {
		{ "+= char", [](FString& s) { s += '!'; }, "abcdef!" },
		{ "+= string", [](FString& s) { s += FString("gh"); }, "abcdefgh" },
		{ "AppendCStrPart", [](FString& s) { s.AppendCStrPart("xyz", 2); }, "abcdefxy" },
		{ "CopyCStrPart", [](FString& s) { s.CopyCStrPart("xyz", 2); }, "xy" },
		{ "Truncate", [](FString& s) { s.Truncate(2); }, "ab" },
		{ "Remove", [](FString& s) { s.Remove(1, 2); }, "adef" },
		{ "Insert", [](FString& s) { s.Insert(3, "--"); }, "abc--def" },
		{ "DeleteLastCharacter", [](FString& s) { s.DeleteLastCharacter(); }, "abcde" },
		{ "LockBuffer", [](FString& s) { s.LockBuffer()[0] = 'X'; s.UnlockBuffer(); }, "Xbcdef" },
		{ "AppendFormat", [](FString& s) { s.AppendFormat("%c", 'z'); }, "abcdefz" },
	};
	for (const Case& c : cases)
	{
		FString original("abcdef");
		FString copy = original;
		c.change(copy);
		EXPECT_EQ(Text(original), "abcdef") << c.name;
		EXPECT_EQ(Text(copy), c.expected) << c.name;
		EXPECT_EQ(ShareCount(original), 1) << c.name;
	}
}

TEST(FString, PartsClampTheirRanges)
{
	const FString abc("abc");
	struct Case { const char* name; FString result; const char* expected; };
	const Case cases[] = {
		{ "Mid(5,3)", abc.Mid(5, 3), "" },
		{ "Mid(3,1)", abc.Mid(3, 1), "" },
		{ "Mid(1,SIZE_MAX)", abc.Mid(1, SIZE_MAX), "bc" },
		{ "Mid(2,SIZE_MAX-1)", abc.Mid(2, SIZE_MAX - 1), "c" },
		{ "Mid(0,2)", abc.Mid(0, 2), "ab" },
		{ "Mid(1)", abc.Mid(1), "bc" },
		{ "Left(10)", abc.Left(10), "abc" },
		{ "Left(2)", abc.Left(2), "ab" },
		{ "Left(0)", abc.Left(0), "" },
		{ "Right(10)", abc.Right(10), "abc" },
		{ "Right(1)", abc.Right(1), "c" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Text(c.result), c.expected) << c.name;
		EXPECT_EQ(c.result.GetChars()[c.result.Len()], '\0') << c.name;
	}
}

TEST(FString, RemoveCases)
{
	struct Case { size_t index, count; const char* expected; };
	const Case cases[] = {
		{ 0, 3, "" }, { 1, 1, "ac" }, { 3, 1, "abc" }, { 10, 1, "abc" },
		{ 0, 1, "bc" }, { 2, 5, "ab" }, { 1, SIZE_MAX, "a" }, { 0, 0, "abc" },
	};
	for (const Case& c : cases)
	{
		FString sole("abc");
		sole.Remove(c.index, c.count);
		EXPECT_EQ(Text(sole), c.expected) << "sole owner, Remove(" << c.index << ", " << c.count << ")";
		EXPECT_EQ(sole.GetChars()[sole.Len()], '\0');

		FString original("abc");
		FString shared = original;
		shared.Remove(c.index, c.count);
		EXPECT_EQ(Text(shared), c.expected) << "shared, Remove(" << c.index << ", " << c.count << ")";
		EXPECT_EQ(Text(original), "abc");
	}
	FString whole("abc");
	whole.Remove(0, 3);
	EXPECT_EQ(whole.GetChars(), EmptyChars);
}

TEST(FString, RemoveClearsTheVacatedTail)
{
	FString text("abcdef");
	const char* chars = text.GetChars();
	text.Remove(1, 2);
	EXPECT_EQ(text.GetChars(), chars);
	EXPECT_EQ(memcmp(chars, "adef\0\0", 6), 0);
}

TEST(FString, NestedLocksKeepTheBlock)
{
	FString text("locked");
	const char* chars = text.GetChars();
	EXPECT_EQ(text.LockBuffer(), chars);
	EXPECT_EQ(ShareCount(text), -1);
	EXPECT_EQ(text.LockBuffer(), chars);
	EXPECT_EQ(ShareCount(text), -2);
	text.UnlockBuffer();
	EXPECT_EQ(ShareCount(text), -1);
	text.UnlockBuffer();
	EXPECT_EQ(ShareCount(text), 1);
	EXPECT_EQ(text.GetChars(), chars);
}

TEST(FString, LockingASharedStringCopiesIt)
{
	FString original("shared");
	FString locked = original;
	char* chars = locked.LockBuffer();
	EXPECT_NE(chars, original.GetChars());
	EXPECT_EQ(ShareCount(original), 1);
	EXPECT_EQ(ShareCount(locked), -1);
	chars[0] = 'S';
	locked.UnlockBuffer();
	EXPECT_EQ(Text(locked), "Shared");
	EXPECT_EQ(Text(original), "shared");

	FString empty;
	char* emptyChars = empty.LockBuffer();
	EXPECT_NE(emptyChars, EmptyChars);
	empty.UnlockBuffer();
	EXPECT_EQ(ShareCount(empty), 1);
}

TEST(FString, CopyingALockedStringCopiesTheCharacters)
{
	FString locked("in use");
	char* chars = locked.LockBuffer();
	FString copy = locked;
	FString assigned;
	assigned = locked;
	EXPECT_NE(copy.GetChars(), chars);
	EXPECT_NE(assigned.GetChars(), chars);
	EXPECT_EQ(Text(copy), "in use");
	EXPECT_EQ(ShareCount(copy), 1);
	chars[0] = 'I';
	EXPECT_EQ(Text(copy), "in use");
	locked.UnlockBuffer();
	EXPECT_EQ(Text(locked), "In use");
}

TEST(FString, LockNewBuffer)
{
	FString text("old contents");
	char* chars = text.LockNewBuffer(5);
	EXPECT_EQ(ShareCount(text), -1);
	memcpy(chars, "fresh", 5);
	chars[5] = '\0';
	text.UnlockBuffer();
	EXPECT_EQ(Text(text), "fresh");
	EXPECT_EQ(ShareCount(text), 1);
}

TEST(FString, FormatThatProducesNothingIsEmptyAndTerminated)
{
	FString text("previous");
	FString sharer = text;
	text.Format("%s", "");
	EXPECT_EQ(text.Len(), 0u);
	EXPECT_EQ(text.GetChars()[0], '\0');
	EXPECT_EQ(Text(sharer), "previous");

	FString empty;
	empty.AppendFormat("%s", "");
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(empty.GetChars(), EmptyChars);
}

TEST(FString, FormatConversions)
{
	struct Case { FString result; const char* expected; };
	int written = 0;
	const Case cases[] = {
		{ FStringf("%d|%5d|%-4d|%05d", -7, 42, 3, 9), "-7|   42|3   |00009" },
		{ FStringf("%u %x %X %o", 4000000000u, 0xbeefu, 0xbeefu, 8u), "4000000000 beef BEEF 10" },
		{ FStringf("%zu %lld %llu %ld", size_t(12), -9000000000LL, 18000000000ULL, -5L), "12 -9000000000 18000000000 -5" },
		{ FStringf("%s/%.3s/%c", "maps", "E1M1", 'x'), "maps/E1M/x" },
		{ FStringf("%*d|%.*f", 4, 7, 2, 3.14159), "   7|3.14" },
		{ FStringf("%f %g %e", 1.5, 0.25, 1000.0), "1.500000 0.25 1.000000e+03" },
		{ FStringf("100%%"), "100%" },
		{ FStringf("%s%n", "ab", &written), "ab" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Text(c.result), c.expected);
	}
	EXPECT_EQ(written, 2);
}

// The most negative integers have no positive counterpart in their own type;
// each must print like its neighbour with the last digit one higher, whatever
// the flags, width and precision.
TEST(FString, FormatsTheMostNegativeIntegers)
{
	auto format = [](const char* conversion, int value) {
		switch (std::count(conversion, conversion + strlen(conversion), '*'))
		{
		case 0: return Text(FStringf(conversion, value));
		case 1: return Text(FStringf(conversion, 14, value));
		default: return Text(FStringf(conversion, 14, 12, value));
		}
	};
	const char* intSpecs[] = { "%d", "%i", "%+d", "% d", "%15d", "%-15d|", "%015d", "%.12d", "%'d", "%*d", "%-*.*d|" };
	for (const char* conversion : intSpecs)
	{
		std::string expected = format(conversion, INT_MIN + 1);
		ASSERT_NE(expected.find_last_of('7'), std::string::npos) << conversion;
		expected[expected.find_last_of('7')] = '8';
		EXPECT_EQ(format(conversion, INT_MIN), expected) << conversion;
	}
	EXPECT_EQ(Text(FStringf("%d", INT_MIN)), "-2147483648");
	EXPECT_EQ(Text(FStringf("%lld", LLONG_MIN)), "-9223372036854775808");
	EXPECT_EQ(Text(FStringf("%ld|%zd|%jd", long(INT64_MIN), ptrdiff_t(INT64_MIN), intmax_t(INT64_MIN))),
		"-9223372036854775808|-9223372036854775808|-9223372036854775808");
	EXPECT_EQ(Text(FStringf("%024lld", LLONG_MIN)), "-00009223372036854775808");

	// The arguments around such a value keep their places.
	FString mixed("sector ");
	mixed.AppendFormat("%s %c%lld %.1f %d%% %*d|%x", "index", '#', LLONG_MIN, 2.5, 50, 12, INT_MIN, 255u);
	EXPECT_EQ(Text(mixed), "sector index #-9223372036854775808 2.5 50%  -2147483648|ff");
	FString again;
	again.Format("%d %d", INT_MIN, INT_MIN);
	EXPECT_EQ(Text(again), "-2147483648 -2147483648");
}

TEST(FString, LongFormatsSpanManyChunks)
{
	const std::string line(1500, 'x');
	FString text;
	text.Format("<%s>", line.c_str());
	EXPECT_EQ(Text(text), "<" + line + ">");
	EXPECT_GE(text.Capacity(), text.Len());

	FString appended("head:");
	FString sharer = appended;
	for (int i = 0; i < 100; i++)
	{
		appended.AppendFormat("%03d,", i);
	}
	EXPECT_EQ(appended.Len(), 5u + 400u);
	EXPECT_EQ(Text(appended).substr(0, 13), "head:000,001,");
	EXPECT_EQ(Text(appended).substr(401), "099,");
	EXPECT_EQ(Text(sharer), "head:");
}

TEST(FString, FormatStartsWithAFullSizedBlock)
{
	FString text;
	text.Format("%d", 1);
	EXPECT_EQ(text.Capacity(), 131u);
	EXPECT_EQ(Text(text), "1");
}

TEST(FString, TwoPartConstructionAndConcatenation)
{
	const FString ab("ab");
	struct Case { FString result; std::string expected; };
	const Case cases[] = {
		{ ab + FString("cd"), "abcd" },
		{ ab + "cd", "abcd" },
		{ ab + 'c', "abc" },
		{ "xy" + ab, "xyab" },
		{ 'x' + ab, "xab" },
		{ FString("p", "q"), "pq" },
		{ ab + '\0', std::string("ab\0", 3) },
		{ FString() + FString(), "" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Text(c.result), c.expected);
		EXPECT_EQ(c.result.GetChars()[c.result.Len()], '\0');
	}
}

TEST(FString, AppendingKeepsZeroBytesAndGrowsInPlace)
{
	FString text("a");
	text += '\0';
	text += 'b';
	EXPECT_EQ(text.Len(), 3u);
	EXPECT_EQ(Text(text), std::string("a\0b", 3));

	FString grown(std::string(20, 'g').c_str());
	size_t capacity = grown.Capacity();
	grown.Truncate(5);
	EXPECT_EQ(grown.Capacity(), capacity);
	const char* chars = grown.GetChars();
	grown += "12345";
	EXPECT_EQ(grown.GetChars(), chars);
	EXPECT_EQ(Text(grown), "ggggg12345");

	FString nothing(static_cast<const char*>(nullptr), size_t(0));
	EXPECT_EQ(nothing.Len(), 0u);
	EXPECT_EQ(nothing.Capacity(), 3u);

	FString part("x");
	part.AppendCStrPart("abc", 0);
	EXPECT_EQ(Text(part), "x");
	part.CopyCStrPart("abc", 0);
	EXPECT_EQ(part.GetChars(), EmptyChars);
}

TEST(FString, SourcesInsideTheOwnBlock)
{
	FString doubled("abc");
	doubled += doubled;
	EXPECT_EQ(Text(doubled), "abcabc");

	FString tail("0123456789");
	tail.AppendCStrPart(tail.GetChars() + 2, 3);
	EXPECT_EQ(Text(tail), "0123456789234");

	FString suffix("prefix-suffix");
	suffix = suffix.GetChars() + 7;
	EXPECT_EQ(Text(suffix), "suffix");

	FString self("same");
	self = self.GetChars();
	EXPECT_EQ(Text(self), "same");
	FString& alias = self;
	self = alias;
	self = std::move(alias);
	EXPECT_EQ(Text(self), "same");

	FString inserted("abcdef");
	inserted.Insert(1, inserted.GetChars() + 3, 3);
	EXPECT_EQ(Text(inserted), "adefbcdef");
	inserted.Insert(0, inserted);
	EXPECT_EQ(Text(inserted), "adefbcdefadefbcdef");

	FString copied("0123456789");
	copied.CopyCStrPart(copied.GetChars() + 4, 3);
	EXPECT_EQ(Text(copied), "456");
}

TEST(FString, InsertCases)
{
	struct Case { size_t position; const char* text; const char* expected; };
	const Case cases[] = {
		{ 0, "<", "<abc" }, { 1, "--", "a--bc" }, { 3, ">", "abc>" }, { 99, ">", "abc>" }, { 1, "", "abc" },
	};
	for (const Case& c : cases)
	{
		FString sole("abc");
		sole.Insert(c.position, c.text);
		EXPECT_EQ(Text(sole), c.expected);

		FString original("abc");
		FString shared = original;
		shared.Insert(c.position, FString(c.text));
		EXPECT_EQ(Text(shared), c.expected);
		EXPECT_EQ(Text(original), "abc");
	}
	FString counted("ac");
	counted.Insert(1, "bXYZ", 1);
	EXPECT_EQ(Text(counted), "abc");
}

TEST(FString, TruncateAndDeleteLastCharacter)
{
	FString text("abcdef");
	text.Truncate(10);
	EXPECT_EQ(Text(text), "abcdef");
	text.Truncate(3);
	EXPECT_EQ(Text(text), "abc");
	text.Truncate(0);
	EXPECT_EQ(text.GetChars(), EmptyChars);

	struct Case { const char* before; const char* after; };
	const Case cases[] = {
		{ "abc", "ab" },
		{ "a\xE2\x82\xAC", "a" },     // three-byte character
		{ "x\xC3\xA9", "x" },         // two-byte character
		{ "\xF0\x9F\x98\x80", "" },   // one four-byte character
		{ "\xC3\xA9", "" },
		{ "a", "" },
		{ "", "" },
		{ "\xA9\xA9", "" },           // stray continuation bytes reach the start
	};
	for (const Case& c : cases)
	{
		FString s(c.before);
		s.DeleteLastCharacter();
		EXPECT_EQ(Text(s), c.after) << c.before;
	}
}

TEST(FString, MovesLeaveTheSourceEmpty)
{
	FString source("moved text");
	const char* chars = source.GetChars();
	FString target(std::move(source));
	EXPECT_EQ(target.GetChars(), chars);
	EXPECT_EQ(source.GetChars(), EmptyChars);

	FString assigned("old");
	assigned = std::move(target);
	EXPECT_EQ(assigned.GetChars(), chars);
	EXPECT_EQ(target.GetChars(), EmptyChars);
	EXPECT_EQ(ShareCount(assigned), 1);
}

TEST(FString, Comparisons)
{
	const FString a("Actor"), b("actor"), c("Actor");
	EXPECT_TRUE(a == c);
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a < b);
	EXPECT_EQ(a.CompareNoCase(b), 0);
	EXPECT_EQ(a.CompareNoCase("ACTOR"), 0);
	EXPECT_TRUE(a == "Actor");
	EXPECT_TRUE("Actor" == a);
	EXPECT_LT(a.Compare("B"), 0);
	EXPECT_EQ(a[1], 'c');
	EXPECT_EQ(a.Back(), 'r');
	EXPECT_EQ(FString().Back(), '\0');
	static_assert(sizeof(FString) == sizeof(char*));
}

// A string made by a static initialiser may run before any other code.
FString MadeAtStartUp("static");

TEST(FString, StaticInitialisersMayUseStrings)
{
	EXPECT_EQ(Text(MadeAtStartUp), "static");
}

}
