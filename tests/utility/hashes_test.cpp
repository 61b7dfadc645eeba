// MD5, Base64, SuperFastHash and the natural-order comparison.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "utility/base64.h"
#include "utility/fstring.h"
#include "utility/md5.h"
#include "utility/natural_compare.h"
#include "utility/superfasthash.h"

namespace
{

std::string Hex(const uint8_t digest[16])
{
	static const char digits[] = "0123456789abcdef";
	std::string text;
	for (int i = 0; i < 16; ++i)
	{
		text += digits[digest[i] >> 4];
		text += digits[digest[i] & 15];
	}
	return text;
}

std::string DigestInChunks(const std::vector<uint8_t>& data, size_t chunk)
{
	MD5Context context;
	context.Init();
	for (size_t position = 0; position < data.size(); position += chunk)
	{
		size_t length = std::min(chunk, data.size() - position);
		context.Update(data.data() + position, uint32_t(length));
	}
	uint8_t digest[16];
	context.Final(digest);
	return Hex(digest);
}

std::string Digest(const std::string& text)
{
	return DigestInChunks(std::vector<uint8_t>(text.begin(), text.end()), text.empty() ? 1 : text.size());
}

std::vector<uint8_t> Pattern(size_t length)
{
	std::vector<uint8_t> data(length);
	for (size_t i = 0; i < length; ++i)
	{
		data[i] = uint8_t(i * 7 + 3);
	}
	return data;
}

}

TEST(MD5, MatchesTheReferenceSuite)
{
	struct Case { const char* text; const char* digest; };
	const Case cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e" },
		{ "a", "0cc175b9c0f1b6a831c399e269772661" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72" },
		{ "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
		{ "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
		{ "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
		{ "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
		  "57edf4a22be3c955ac49da2e2107b67a" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Digest(c.text), c.digest) << '"' << c.text << '"';
	}
}

TEST(MD5, LengthsAroundThePaddingBoundaryAndAnyChunkSize)
{
	// Lengths 55/56 decide whether the bit count fits into the last block,
	// 63/64/65 straddle a block; digests from an independent implementation.
	struct Case { size_t length; const char* digest; };
	const Case cases[] = {
		{ 55, "52c0e574e1198de5fe3f8f11440dcb1b" },
		{ 56, "46c9907fc908ee68b1e7b8e71286a518" },
		{ 57, "1c805dd236c35cab25fcb1bc73802c51" },
		{ 63, "a62f6d59e837867693f042f5b8f5a236" },
		{ 64, "7160b8fb5e9e4023d549c3971fbaeead" },
		{ 65, "70bd662e7aefbda85a0f7244167b7897" },
		{ 119, "e84905d4214f4d1ca56c2cdcc152b143" },
		{ 120, "e3eb5a6c8669ea01a8c185b8abc8a5dc" },
		{ 1000, "10046f077f2082ac19676b8079f1cb1a" },
	};
	for (const Case& c : cases)
	{
		std::vector<uint8_t> data = Pattern(c.length);
		for (size_t chunk : { size_t(1), size_t(63), size_t(64), size_t(65), c.length })
		{
			EXPECT_EQ(DigestInChunks(data, chunk), c.digest) << "length " << c.length << ", chunks of " << chunk;
		}
	}
}

TEST(MD5, AMillionBytesAndTheContextIsWipedAfterFinal)
{
	std::vector<uint8_t> data(1000000, 'a');
	MD5Context context;
	context.Init();
	context.Update(data.data(), uint32_t(data.size()));
	uint8_t digest[16];
	context.Final(digest);
	EXPECT_EQ(Hex(digest), "7707d6ae4e027c70eea2a935c2296f21");

	MD5Context zero;
	memset(static_cast<void*>(&zero), 0, sizeof(zero));
	EXPECT_EQ(memcmp(&context, &zero, sizeof(zero)), 0);
}

TEST(Base64, EncodeGivesTextAndACountedZeroByte)
{
	struct Case { const char* input; const char* text; };
	const Case cases[] = {
		{ "", "" },
		{ "f", "Zg==" },
		{ "fo", "Zm8=" },
		{ "foo", "Zm9v" },
		{ "foob", "Zm9vYg==" },
		{ "fooba", "Zm9vYmE=" },
		{ "foobar", "Zm9vYmFy" },
	};
	for (const Case& c : cases)
	{
		FBase64Text encoded = base64_encode(reinterpret_cast<const uint8_t*>(c.input), strlen(c.input));
		ASSERT_EQ(encoded.Size(), strlen(c.text) + 1) << c.input;
		EXPECT_EQ(encoded.Last(), 0) << c.input;
		EXPECT_STREQ(encoded.GetChars(), c.text);

		FString asString = base64_encode(reinterpret_cast<const uint8_t*>(c.input), strlen(c.input));
		EXPECT_EQ(asString.Len(), strlen(c.text));
		EXPECT_STREQ(asString.GetChars(), c.text);

		TArray<uint8_t> asArray = base64_encode(reinterpret_cast<const uint8_t*>(c.input), strlen(c.input));
		EXPECT_EQ(asArray.Size(), strlen(c.text) + 1);
	}
}

TEST(Base64, DecodeStaysInsideTheBufferAndZeroFillsTheRest)
{
	struct Case
	{
		const char* text;
		size_t size;
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		{ "Zm9v", 2, { 'f', 'o' } },
		{ "Zg", 4, { 'f', 0, 0, 0 } },
		{ "=Zm9v", 4, { 0, 0, 0, 0 } },
		{ "Zm9vYmFy", 6, { 'f', 'o', 'o', 'b', 'a', 'r' } },
		{ "Zm9vYg==", 6, { 'f', 'o', 'o', 'b', 0, 0 } },
		{ "Zm8", 3, { 'f', 'o', 0 } },
		{ "Zm9vY", 5, { 'f', 'o', 'o', 0, 0 } },
		{ "Zm9v!Zm9v", 6, { 'f', 'o', 'o', 0, 0, 0 } },
		{ "Zm9vYmFy", 0, {} },
		{ "", 3, { 0, 0, 0 } },
	};
	for (const Case& c : cases)
	{
		// Guard bytes after the buffer catch any write past its end.
		std::vector<uint8_t> memory(c.size + 8, 0xAA);
		base64_decode(memory.data(), c.size, c.text);
		std::vector<uint8_t> decoded(memory.begin(), memory.begin() + c.size);
		EXPECT_EQ(decoded, c.expected) << c.text;
		for (size_t i = c.size; i < memory.size(); ++i)
		{
			EXPECT_EQ(memory[i], 0xAA) << c.text << ": wrote past the buffer";
		}
	}
}

TEST(Base64, EveryByteValueSurvivesARoundTrip)
{
	std::vector<uint8_t> data(256);
	for (int i = 0; i < 256; ++i)
	{
		data[i] = uint8_t(255 - i);
	}
	for (size_t length : { size_t(254), size_t(255), size_t(256) })
	{
		FBase64Text encoded = base64_encode(data.data(), length);
		std::vector<uint8_t> decoded(length, 0x55);
		base64_decode(decoded.data(), length, encoded.GetChars());
		EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), data.begin())) << length;
	}
}

TEST(SuperFastHash, EmptyAndNullGiveZero)
{
	const char text[] = "abc";
	EXPECT_EQ(SuperFastHash("", 0), 0u);
	EXPECT_EQ(SuperFastHash(nullptr, 0), 0u);
	EXPECT_EQ(SuperFastHash(nullptr, 5), 0u);
	EXPECT_EQ(SuperFastHash(text, 0), 0u);
	EXPECT_EQ(SuperFastHashI("", 0), 0u);
	EXPECT_EQ(SuperFastHashI(nullptr, 3), 0u);
}

TEST(SuperFastHash, KnownValuesForEveryTailLength)
{
	// Seed 0 and sign-extended tail bytes (0xE9), from an independent
	// implementation; stored tables depend on these exact values.
	struct Case { const char* text; uint32_t hash; };
	const Case cases[] = {
		{ "a", 0x93642e87 },
		{ "ab", 0x5b8c0ec3 },
		{ "abc", 0xe5186b3a },
		{ "abcd", 0x3ab452d8 },
		{ "Actor", 0xd4e01609 },
		{ "\xe9", 0x67e364a1 },
		{ "x\xe9", 0xd295221b },
		{ "xy\xe9", 0x61d9b41e },
		{ "menu/cursor", 0x6ee6cfc3 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(SuperFastHash(c.text, strlen(c.text)), c.hash) << c.text;
	}
}

TEST(SuperFastHash, CaseInsensitiveFormHashesTheLowerCaseText)
{
	const char* pairs[][2] = {
		{ "ACTOR", "actor" },
		{ "MeNu/CuRsOr", "menu/cursor" },
		{ "E1M1", "e1m1" },
		{ "X\xC9", "x\xC9" }, // bytes above 0x7F are not letters in the "C" locale
	};
	for (auto& pair : pairs)
	{
		EXPECT_EQ(SuperFastHashI(pair[0], strlen(pair[0])), SuperFastHash(pair[1], strlen(pair[1]))) << pair[0];
	}
	EXPECT_NE(SuperFastHash("ACTOR", 5), SuperFastHash("actor", 5));
}

TEST(NaturalCompare, OrdersDigitRunsByValue)
{
	struct Case { const char* a; const char* b; int caseSensitive; int noCase; };
	const Case cases[] = {
		{ "map2", "map10", -1, -1 },
		{ "E1M9", "E1M10", -1, -1 },
		{ "Map1", "map1", -1, 0 },
		{ "a  1", "a1", 0, 0 },
		{ "a b", "ab", 0, 0 },
		{ "007", "08", -1, -1 },      // leading zero: digits compare left-aligned
		{ "1.010", "1.02", -1, -1 },
		{ "x12y", "x12z", -1, -1 },   // equal numbers, then the text decides
		{ "x10", "x9z", 1, 1 },
		{ "abc", "abc", 0, 0 },
		{ "ABC", "abd", -1, -1 },
		{ "", "", 0, 0 },
		{ "", "a", -1, -1 },
		{ "\xc3\xa9", "z", -1, -1 },  // bytes above 0x7F sort before ASCII
		{ "map\xa0" "2", "map2", -1, -1 }, // 0xA0 is not white space
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(NaturalCompare(c.a, c.b), c.caseSensitive) << c.a << " vs " << c.b;
		EXPECT_EQ(NaturalCompare(c.b, c.a), -c.caseSensitive) << c.b << " vs " << c.a;
		EXPECT_EQ(NaturalCompareNoCase(c.a, c.b), c.noCase) << c.a << " vs " << c.b;
		EXPECT_EQ(NaturalCompareNoCase(c.b, c.a), -c.noCase) << c.b << " vs " << c.a;
	}
}
