// The store's file format: exact round trips and refusal of damaged bytes.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "defaults/store_file.h"
#include "defaults_fixtures.h"

namespace
{

TEST(StoreFile, EveryKindReadsBackAsWritten)
{
	const PropertyDictionary entries = defaultstest::EveryKind();
	const auto bytes = EncodeStoreFile(entries);
	std::string error;
	const auto decoded = DecodeStoreFile(bytes, &error);
	ASSERT_TRUE(decoded) << error;
	EXPECT_EQ(*decoded, entries);
	EXPECT_TRUE(decoded->find("opacity")->isSinglePrecision());
	EXPECT_FALSE(decoded->find("size")->isSinglePrecision());
	EXPECT_EQ(EncodeStoreFile(*decoded), bytes);
	EXPECT_EQ(DecodeStoreFile(EncodeStoreFile({})), PropertyDictionary{});
}

TEST(StoreFile, RealsKeepTheirBits)
{
	const double nan = std::bit_cast<double>(uint64_t(0x7FF8000000000123ull));
	const PropertyDictionary entries = {{"nan", nan}, {"negativeZero", -0.0},
		{"huge", std::numeric_limits<double>::infinity()}, {"tiny", std::numeric_limits<float>::denorm_min()}};
	const auto decoded = DecodeStoreFile(EncodeStoreFile(entries));
	ASSERT_TRUE(decoded);
	EXPECT_EQ(std::bit_cast<uint64_t>(*decoded->find("nan")->asReal()), 0x7FF8000000000123ull);
	EXPECT_TRUE(std::signbit(*decoded->find("negativeZero")->asReal()));
	EXPECT_EQ(*decoded->find("tiny")->asReal(), double(std::numeric_limits<float>::denorm_min()));
}

TEST(StoreFile, EveryCutShortFileIsRefused)
{
	const auto bytes = EncodeStoreFile(defaultstest::EveryKind());
	for (size_t size = 0; size < bytes.size(); size++)
	{
		std::string error;
		EXPECT_FALSE(DecodeStoreFile(std::span(bytes.data(), size), &error)) << size;
		EXPECT_FALSE(error.empty()) << size;
	}
}

std::vector<uint8_t> File(std::string_view body)
{
	std::vector<uint8_t> bytes;
	const std::string_view signature = "mirel-defaults 1\n";
	bytes.insert(bytes.end(), signature.begin(), signature.end());
	bytes.insert(bytes.end(), body.begin(), body.end());
	return bytes;
}

TEST(StoreFile, DamagedFilesAreRefusedWithTheirReason)
{
	using namespace std::string_literals;
	struct Case
	{
		std::vector<uint8_t> bytes;
		std::string reason;
	};
	std::string deep = "O\x01\0\0\0\x01\0\0\0k"s;
	for (int level = 0; level < 120; level++)
		deep += "A\x01\0\0\0"s;
	const Case cases[] = {
		{{'x', 'y'}, "not a user-defaults file"},
		{File("A\0\0\0\0"s), "no dictionary of entries"},
		{File("O\x01\0\0\0\x01\0\0\0kZ"s), "an unknown kind of value at byte 27"},
		{File("O\xff\xff\xff\xff"s), "a length runs past the end"},
		{File("O\x01\0\0\0\x01\0\0\0kD\xff\xff\xff\x7f"s), "a length runs past the end"},
		{File("O\x01\0\0\0\x01\0\0\0kA\xff\xff\xff\x0f"s), "a length runs past the end"},
		{File("O\x02\0\0\0\x01\0\0\0kT\x01\0\0\0kF"s), "a key appears twice"},
		{File("O\0\0\0\0!"s), "bytes follow the entries"},
		{File(deep), "values nest too deeply"},
	};
	for (const Case& c : cases)
	{
		std::string error;
		EXPECT_FALSE(DecodeStoreFile(c.bytes, &error)) << c.reason;
		EXPECT_NE(error.find(c.reason), std::string::npos) << error;
	}
}

}
