#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "filesystem/files.h"
#include "utility/engine_errors.h"
#include "objects_support.h"
#include "objects/serializer.h"
#include "objects/serializer_internal.h"

namespace
{

struct FRecord
{
	int count = 0;
	unsigned flags = 0;
	int values[3] = {};
};

void SerializeRecord(FSerializer& arc, FRecord& record, FRecord* defaults)
{
	Serialize(arc, "count", record.count, defaults ? &defaults->count : nullptr);
	Serialize(arc, "flags", record.flags, defaults ? &defaults->flags : nullptr);
	if (arc.BeginArray("values"))
	{
		const unsigned size = arc.isReading() ? arc.ArraySize() : 3;
		for (unsigned i = 0; i < size && i < 3; i++)
			Serialize(arc, nullptr, record.values[i], nullptr);
		arc.EndArray();
	}
}

std::string WriteRecords(FRecord* records, int count, FRecord* defaults)
{
	FSerializer arc;
	arc.OpenWriter();
	EXPECT_TRUE(arc.isWriting());
	if (arc.BeginArray("records"))
	{
		for (int i = 0; i < count; i++)
		{
			if (arc.BeginObject(nullptr))
			{
				SerializeRecord(arc, records[i], defaults);
				arc.EndObject();
			}
		}
		arc.EndArray();
	}
	return arc.GetOutput();
}

TEST(FSerializer, WritesAndReadsNestedArraysAndObjects)
{
	FRecord records[2];
	records[0] = { -5, 0xFFFFFFFFu, { 1, -2, INT_MIN } };
	records[1] = { INT_MAX, 7, { 4, 5, 6 } };
	const std::string json = WriteRecords(records, 2, nullptr);
	EXPECT_EQ(json,
		"{\"records\":[{\"count\":-5,\"flags\":4294967295,\"values\":[1,-2,-2147483648]},"
		"{\"count\":2147483647,\"flags\":7,\"values\":[4,5,6]}]}");

	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
	EXPECT_TRUE(arc.isReading());
	ASSERT_TRUE(arc.BeginArray("records"));
	ASSERT_EQ(arc.ArraySize(), 2u);
	for (int i = 0; i < 2; i++)
	{
		FRecord read;
		ASSERT_TRUE(arc.BeginObject(nullptr));
		SerializeRecord(arc, read, nullptr);
		arc.EndObject();
		EXPECT_EQ(read.count, records[i].count);
		EXPECT_EQ(read.flags, records[i].flags);
		for (int k = 0; k < 3; k++)
			EXPECT_EQ(read.values[k], records[i].values[k]);
	}
	// Past the end of an array there is nothing more.
	EXPECT_FALSE(arc.BeginObject(nullptr));
	arc.EndArray();
	EXPECT_EQ(arc.ArraySize(), 0u);
}

TEST(FSerializer, MissingKeysAndDefaults)
{
	FRecord defaults = { 3, 9, {} };
	FRecord record = { 3, 10, { 0, 0, 0 } };
	const std::string json = WriteRecords(&record, 1, &defaults);
	EXPECT_EQ(json, "{\"records\":[{\"flags\":10,\"values\":[0,0,0]}]}");

	serializeWithoutDefaults = true;
	const std::string full = WriteRecords(&record, 1, &defaults);
	serializeWithoutDefaults = false;
	EXPECT_EQ(full, "{\"records\":[{\"count\":3,\"flags\":10,\"values\":[0,0,0]}]}");

	// Reading: an absent key keeps the value, default or not.
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
	ASSERT_TRUE(arc.BeginArray("records"));
	ASSERT_TRUE(arc.BeginObject(nullptr));
	int withDefault = 100, withoutDefault = 200, defaultCount = 3;
	Serialize(arc, "count", withDefault, &defaultCount);
	Serialize(arc, "count", withoutDefault, nullptr);
	EXPECT_EQ(withDefault, 100);
	EXPECT_EQ(withoutDefault, 200);
	EXPECT_FALSE(arc.BeginArray("nothing"));
	{
		objectstest::PrintCapture capture;
		EXPECT_FALSE(arc.BeginObject("flags"));  // present, but a number
		EXPECT_EQ(capture.Text(), "\x1cGObject expected for 'flags'\n");
	}
	arc.EndObject();
	arc.EndArray();
}

TEST(FSerializer, OperatorFormsAndOtherTypes)
{
	FSerializer writer;
	writer.OpenWriter();
	double real = -0.1;
	bool flag = true;
	int number = 42;
	writer("real", real)("flag", flag)("number", number);
	const std::string json = writer.GetOutput();

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	double readReal = 0;
	bool readFlag = false;
	int readNumber = 0;
	reader("real", readReal)("flag", readFlag)("number", readNumber);
	EXPECT_EQ(readReal, -0.1);
	EXPECT_TRUE(readFlag);
	EXPECT_EQ(readNumber, 42);
}

// Nesting a hostile savegame packs into a few compressed bytes must end in
// the parse error, not in a stack overflow.
std::string Nested(const std::string& open, int depth, const std::string& inner, const std::string& close)
{
	std::string text;
	for (int i = 0; i < depth; i++) text += open;
	text += inner;
	for (int i = 0; i < depth; i++) text += close;
	return text;
}

// Any 64 bits as a double: NaNs, infinities and subnormals included.
double RandomBitPattern(std::mt19937_64& random)
{
	const uint64_t bits = random();
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// The engine's own doubles include NaN and the infinities (an unset cycler,
// a script's division by zero), which plain JSON cannot spell.
TEST(FSerializer, NanAndInfinitiesReadBack)
{
	FSerializer writer;
	writer.OpenWriter();
	double nan = std::numeric_limits<double>::quiet_NaN();
	double up = std::numeric_limits<double>::infinity();
	double down = -up;
	writer("nan", nan)("up", up)("down", down);
	const std::string json = writer.GetOutput();

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size())) << json;
	EXPECT_STREQ(reader.GetError(), "") << json;
	double readNan = 0, readUp = 0, readDown = 0;
	reader("nan", readNan)("up", readUp)("down", readDown);
	EXPECT_TRUE(std::isnan(readNan)) << json;
	EXPECT_EQ(readUp, up) << json;
	EXPECT_EQ(readDown, down) << json;
}

TEST(FSerializer, UnparsableTextIsOneCountedError)
{
	const std::string cases[] = { "", "{", "{\"a\":}", "{\"a\":1} trailing",
		std::string(100000, '['), Nested("[", 100000, "", "]"), Nested("{\"a\":", 100000, "1", "}") };
	for (const std::string& json : cases)
	{
		objectstest::PrintCapture capture;
		FSerializer arc;
		EXPECT_TRUE(arc.OpenReader(json.data(), json.size())) << json;
		EXPECT_STRNE(arc.GetError(), "") << json;
		EXPECT_NE(capture.Text().find("\x1cGJSON parse error at offset "), std::string::npos) << capture.Text();
		// Nothing can be read, and nothing breaks.
		int value = 5;
		EXPECT_FALSE(arc.BeginArray("a"));
		Serialize(arc, "a", value, nullptr);
		EXPECT_EQ(value, 5);
		try
		{
			arc.Close();
			ADD_FAILURE() << "no error for " << json;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.what(), "1 errors parsing JSON") << json;
		}
	}
	// Nesting far beyond what the engine writes still reads.
	const std::string nested = Nested("{\"a\":", 200, "[[[[[[[[[[1]]]]]]]]]]", "}");
	FSerializer deep;
	ASSERT_TRUE(deep.OpenReader(nested.data(), nested.size()));
	EXPECT_STREQ(deep.GetError(), "");
	EXPECT_TRUE(deep.BeginObject("a"));
	deep.EndObject();
	EXPECT_NO_THROW(deep.Close());

	// A document that parses but is no object just has no keys.
	const std::string number = "42";
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(number.data(), number.size()));
	int value = 5;
	Serialize(arc, "a", value, nullptr);
	EXPECT_EQ(value, 5);
	EXPECT_NO_THROW(arc.Close());
}

// A text that parses, or fails with `message` at errorOffset.
struct ParseCase
{
	std::string json;
	size_t errorOffset; // npos where the text parses
};

void ExpectParseResults(const ParseCase* cases, size_t count, const char* message)
{
	for (size_t i = 0; i < count; i++)
	{
		const ParseCase& test = cases[i];
		objectstest::PrintCapture capture;
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(test.json.data(), test.json.size())) << test.json;
		if (test.errorOffset == std::string::npos)
		{
			EXPECT_STREQ(arc.GetError(), "") << test.json;
			EXPECT_NO_THROW(arc.Close()) << test.json;
			continue;
		}
		EXPECT_STREQ(arc.GetError(), message) << test.json;
		EXPECT_NE(capture.Text().find("offset " + std::to_string(test.errorOffset) + ":"), std::string::npos)
			<< test.json << "\n" << capture.Text();
		EXPECT_THROW(arc.Close(), CRecoverableError) << test.json;
	}
}

// A number far longer than any saved double is damage the JSON library's
// number reader must never see; digits inside strings are just text.
TEST(FSerializer, OverlongNumbersOutsideStringsAreParseErrors)
{
	const std::string digits64(64, '7');
	const std::string digits65(65, '7');
	std::string manyShort = "[";
	for (int i = 0; i < 300; i++)
		manyShort += "12.5e-3,-0.25,";
	const ParseCase cases[] = {
		{ "{\"a\":" + digits64 + "}", std::string::npos },
		{ "{\"a\":" + digits65 + "}", 5 },
		{ "[-" + digits64 + "]", 1 },
		{ "[" + digits64 + "." + "]", 1 },
		{ manyShort + digits64 + "]", std::string::npos },
		{ manyShort + digits65 + "]", manyShort.size() },
		{ manyShort + "1e" + digits65 + "]", manyShort.size() },
		{ "[" + digits65, 1 },
		{ "{\"a\":\"" + std::string(300, '5') + "\"}", std::string::npos },
		{ "{\"a\":\"x\\\"" + digits65 + "\"}", std::string::npos },
		{ "{\"a\":\"" + digits65 + "\",\"b\":" + digits65 + "}", 77 },
	};
	ExpectParseResults(cases, std::size(cases), "Number longer than 64 characters");
}

// A non-finite literal running on into a fraction or an exponent is damage
// (the library's grammar takes it for a number); the same letters inside
// strings are just text. Long digit runs with long exponents are numbers.
TEST(FSerializer, NonFiniteLiteralsWithFractionsOrExponentsAreParseErrors)
{
	const ParseCase cases[] = {
		{ "{\"a\":Infe5}", 5 },
		{ "{\"a\":-Infinitye0}", 5 },
		{ "{\"a\":NaN.5}", 5 },
		{ "[1,2,InfE1]", 5 },
		{ "{\"a\":\"Infe5\",\"b\":NaN,\"c\":-Infinity}", std::string::npos },
		{ "{\"a\":\"x\\\"NaN.5\"}", std::string::npos },
		{ "{\"NaN.5\":Inf,\"b\":NaNe1}", 17 },
		{ "[30000000100000000000004e000000000,2.5e-400,-0.0,18446744073709551616]", std::string::npos },
	};
	ExpectParseResults(cases, std::size(cases), "Invalid value.");
}

// Numbers are converted by the serializer itself, not by the JSON library;
// both must agree on every value and on its integer or floating kind.
TEST(FSerializer, NumbersReadAsTheJsonLibraryReadsThem)
{
	std::mt19937_64 random(20261215);
	std::vector<std::string> numbers = { "0", "-0", "0.0", "-0.0", "1e-320", "2147483647", "2147483648", "-2147483648",
		"-2147483649", "4294967295", "4294967296", "9007199254740993", "9223372036854775807", "9223372036854775808",
		"-9223372036854775808", "-9223372036854775809", "18446744073709551615", "18446744073709551616",
		"123456789012345678901234567890", "1.7976931348623157e308", "4.9e-324", "2.2250738585072011e-308",
		"9999999999999999999", "-9999999999999999999", "10000000000000000000", "-10000000000000000000",
		"1234567890.123456789", "-1234567890.1234567891", "9007199254740992.5", "0.0000000000000000000001",
		"0.00000000000000000000001", "-0.000000000000000000000015", "12345678", "-87654321", "1234567812345678",
		"123456789", "0.12345678", "0.1234567890123456", "87654321.12345678", "-1234567.1234567", "99999999.9" };
	char text[64];
	for (int i = 0; i < 6000; i++)
	{
		uint64_t bits = random();
		double value;
		memcpy(&value, &bits, sizeof(value));
		if (std::isfinite(value))
		{
			snprintf(text, sizeof(text), "%.17g", value);
			numbers.push_back(text);
			snprintf(text, sizeof(text), "%.*g", int(1 + random() % 17), value);
			numbers.push_back(text);
		}
		const double scaled = double(int64_t(random() % 2000000) - 1000000) * std::pow(10.0, int(random() % 40) - 20);
		snprintf(text, sizeof(text), "%.*f", int(random() % 12), scaled);
		numbers.push_back(text);
		snprintf(text, sizeof(text), "%lld", (long long)(random()) >> (random() % 64));
		numbers.push_back(text);
	}
	std::string json = "{\"n\":[";
	for (size_t i = 0; i < numbers.size(); i++)
		json += (i > 0 ? "," : "") + numbers[i];
	json += "]}";

	rapidjson::Document library;
	library.Parse<rapidjson::kParseFullPrecisionFlag>(json.c_str());
	ASSERT_FALSE(library.HasParseError());
	const rapidjson::Value& expected = library["n"];

	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
	ASSERT_TRUE(arc.BeginArray("n"));
	ASSERT_EQ(arc.ArraySize(), numbers.size());
	for (size_t i = 0; i < numbers.size(); i++)
	{
		NumericValue read;
		Serialize(arc, nullptr, read, nullptr);
		const rapidjson::Value& want = expected[rapidjson::SizeType(i)];
		if (want.IsUint64())
		{
			EXPECT_EQ(read.type, NumericValue::NM_unsigned) << numbers[i];
			EXPECT_EQ(read.unsignedval, want.GetUint64()) << numbers[i];
		}
		else if (want.IsInt64())
		{
			EXPECT_EQ(read.type, NumericValue::NM_signed) << numbers[i];
			EXPECT_EQ(read.signedval, want.GetInt64()) << numbers[i];
		}
		else
		{
			ASSERT_EQ(read.type, NumericValue::NM_float) << numbers[i];
			const double want_value = want.GetDouble();
			EXPECT_EQ(memcmp(&read.floatval, &want_value, sizeof(double)), 0)
				<< numbers[i] << ": " << read.floatval << " against " << want_value;
		}
	}
	arc.EndArray();
	EXPECT_NO_THROW(arc.Close());
}

namespace
{
struct ParsedText
{
	std::unique_ptr<char[]> text;
	rapidjson::Document document;
	bool read = false;
	std::string message;
	size_t offset = 0;
};

std::unique_ptr<ParsedText> ParseSaved(const std::string& json, bool plainFirst)
{
	auto parsed = std::make_unique<ParsedText>();
	parsed->text = std::make_unique<char[]>(json.size() + 1);
	memcpy(parsed->text.get(), json.data(), json.size());
	parsed->text[json.size()] = 0;
	parsed->read = SerializerDetail::ParseSavedText(parsed->document, parsed->text.get(), json.size(), parsed->message,
		parsed->offset, plainFirst);
	return parsed;
}

// Equal kinds (every integer kind of a number too), bit-equal numbers,
// byte-equal strings, members in the same order.
bool SameValue(const rapidjson::Value& a, const rapidjson::Value& b)
{
	if (a.GetType() != b.GetType())
		return false;
	if (a.IsNumber())
	{
		if (a.IsInt() != b.IsInt() || a.IsUint() != b.IsUint() || a.IsInt64() != b.IsInt64() ||
			a.IsUint64() != b.IsUint64() || a.IsDouble() != b.IsDouble())
			return false;
		if (a.IsDouble())
		{
			const double x = a.GetDouble(), y = b.GetDouble();
			return memcmp(&x, &y, sizeof(x)) == 0;
		}
		return a.IsUint64() ? a.GetUint64() == b.GetUint64() : a.GetInt64() == b.GetInt64();
	}
	if (a.IsString())
		return a.GetStringLength() == b.GetStringLength() && memcmp(a.GetString(), b.GetString(), a.GetStringLength()) == 0;
	if (a.IsArray())
	{
		if (a.Size() != b.Size())
			return false;
		for (rapidjson::SizeType i = 0; i < a.Size(); i++)
		{
			if (!SameValue(a[i], b[i]))
				return false;
		}
		return true;
	}
	if (a.IsObject())
	{
		if (a.MemberCount() != b.MemberCount())
			return false;
		for (auto x = a.MemberBegin(), y = b.MemberBegin(); x != a.MemberEnd(); ++x, ++y)
		{
			if (!SameValue(x->name, y->name) || !SameValue(x->value, y->value))
				return false;
		}
		return true;
	}
	return a == b;
}

// Whether the serializer's own reader and the library's alone agree on the
// text: the same document, or the same failure at the same offset.
::testing::AssertionResult ReadersAgree(const std::string& json)
{
	const auto own = ParseSaved(json, true);
	const auto library = ParseSaved(json, false);
	if (own->read != library->read || own->message != library->message || own->offset != library->offset)
		return ::testing::AssertionFailure() << "own: " << own->read << " '" << own->message << "' at " << own->offset
											 << ", library: " << library->read << " '" << library->message << "' at "
											 << library->offset << " for " << json;
	if (!SameValue(own->document, library->document))
		return ::testing::AssertionFailure() << "different documents for " << json;
	return ::testing::AssertionSuccess();
}
}

// The serializer reads the common shapes of text itself and leaves the rest
// to the JSON library's reader: both must build the same document from
// every text, and fail the same way where it is damaged, every truncation
// and single-byte change of a text with every construct included.
TEST(FSerializer, OwnReaderAgreesWithTheLibrarysReader)
{
	const std::string whole =
		"{\"n\":[1,-2,0,-0,3.25,-0.5,1e5,2.5E-3,-1e+2,12345678901234567890,-9223372036854775809,0.1234567890123,"
		"1234567812345678.5,18446744073709551616,1e308,1e-400],\"s\":\"short\",\"a key longer than inline\":"
		"\"a string longer than the inline ones\",\"\":\"\",\"raw\":\"caf\xC3\xA9\",\"lit\":[true,false,null],"
		"\"e\":{},\"ea\":[],\"deep\":{\"x\":{\"y\":[[],{},[{\"z\":1}]]}},"
		"\"nan\":[NaN,-NaN,Infinity,-Infinity,Inf,-Inf],\"dup\":1,\"dup\":2, \"w\" :\t[ 1 ,\r\n2 ] ,"
		"\"esc\\u00e9\":\"a\\\"b\\\\c\\/d\\be\\ff\\ng\\rh\\ti\\u00e9j\\u20AC\\ud83d\\ude00k\\udc00\",\"e\\n\":\"\\u0000\"}";
	ASSERT_TRUE(ParseSaved(whole, true)->read);
	std::vector<std::string> texts = { whole, "\xEF\xBB\xBF" + whole, "", " \t\r\n", "5", "\"x\"", "null", "[1] x",
		std::string("{}\0{", 4), "[1e309]", "[0.5e309]", "[1e0000000000000000400]", "[1e-99999999999]", "[-]", "[01]",
		"[1.]", "[.5]", "[1e]", "[+1]", "[-a]", "[NaN.5]", "[Infinit]", "[Infinityx]", "[-Infe1]", "[nul]", "[tru]",
		"[falsy]", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[\"a\tb\"]", "[\"abc",
		"[\"escapes \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\ud83d\\ude00\"]", "[\"\\ud83d\"]", "[\"\\x\"]",
		"[" + std::string(65, '7') + "]", "{\"a long key of twenty\":\"another long string value\",\"x\":tru}" };
	for (int depth : { 1000, 1001 })
		texts.push_back(std::string(size_t(depth), '[') + std::string(size_t(depth), ']'));
	for (size_t length = 0; length < whole.size(); length++)
		texts.push_back(whole.substr(0, length));
	for (size_t at = 0; at < whole.size(); at++)
	{
		for (char byte : { '\0', ' ', '"', '\\', ',', ':', '[', ']', '{', '}', '0', '9', '-', '.', 'e', 'N', 'x', '\x01',
				 '\xC3' })
		{
			std::string damaged = whole;
			damaged[at] = byte;
			texts.push_back(damaged);
		}
	}
	for (const std::string& text : texts)
		EXPECT_TRUE(ReadersAgree(text));
}

// The serializer spells its text as the JSON library's compact writer does,
// so saves stay byte-identical: the library, reading the text and writing it
// again, gives back the same bytes. Texts with every escape, keys that need
// them, doubles of every shape, the non-finite ones and both integer kinds.
TEST(FSerializer, TextIsSpelledAsTheJsonLibraryWritesIt)
{
	FSerializer writer;
	writer.OpenWriter();
	FString texts[] = { "plain", "", "quote \" and backslash \\ and slash /", "\x01\x08\t\n\x0b\x0c\r\x1f\x7f",
		"Latin-1 \xe9\xff" };
	for (FString& text : texts)
		writer("text", text);
	int negative = INT_MIN;
	unsigned large = UINT_MAX;
	long long wide = LLONG_MIN;
	unsigned long long widest = ULLONG_MAX;
	bool yes = true, no = false;
	writer("a \"key\"\n", negative)("large", large)("wide", wide)("widest", widest)("yes", yes)("no", no);
	TArray<double> doubles;
	const double shapes[] = { 0.0, -0.0, 1.0, -1.5, 0.1, 1e20, 1e21, 123456789012345678e3, 1e-6, 1e-7, 1.25e-5,
		5e-324, DBL_MAX, -DBL_MIN, 1.0 / 3, 100, 1e100, 1.5e-100, std::numeric_limits<double>::quiet_NaN(),
		std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
	for (double shape : shapes)
		doubles.Push(shape);
	std::mt19937_64 random(1217);
	for (int i = 0; i < 2000; i++)
		doubles.Push(RandomBitPattern(random));
	writer("doubles", doubles);
	if (writer.BeginArray("nested"))
	{
		writer.BeginObject(nullptr);
		writer.EndObject();
		writer.BeginArray(nullptr);
		writer.EndArray();
		writer.AddString(nullptr, "added");
		writer.EndArray();
	}
	writer.BeginObject("object");
	writer("count", negative);
	writer.EndObject();
	const std::string json = writer.GetOutput();

	rapidjson::Document document;
	document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(json.c_str(), json.size());
	ASSERT_FALSE(document.HasParseError()) << json;
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
		rapidjson::kWriteNanAndInfFlag>
		library(buffer);
	document.Accept(library);
	EXPECT_EQ(json, std::string(buffer.GetString(), buffer.GetSize()));
	EXPECT_NE(json.find("\"\\u0001\\b\\t\\n\\u000B\\f\\r\\u001F\x7f\""), std::string::npos) << json;
	EXPECT_NE(json.find("\"a \\\"key\\\"\\n\":-2147483648"), std::string::npos) << json;
	EXPECT_NE(json.find("\"nested\":[{},[],\"added\"]"), std::string::npos) << json;

	// The pretty form, for texts people read, holds the same document.
	FSerializer pretty;
	pretty.OpenWriter(true);
	pretty("text", texts[3])("a \"key\"\n", negative)("widest", widest)("yes", yes);
	TArray<double> finite;
	finite.Push(0.1);
	finite.Push(-1e21);
	pretty("doubles", finite);
	const std::string prettyJson = pretty.GetOutput();
	EXPECT_NE(prettyJson.find("\n    \"yes\": true"), std::string::npos) << prettyJson;
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(prettyJson.data(), prettyJson.size()));
	EXPECT_STREQ(reader.GetError(), "");
	FString text;
	int readNegative = 0;
	TArray<double> readFinite;
	reader("text", text)("a \"key\"\n", readNegative)("doubles", readFinite);
	EXPECT_STREQ(text.GetChars(), texts[3].GetChars());
	EXPECT_EQ(readNegative, INT_MIN);
	ASSERT_EQ(readFinite.Size(), 2u);
	EXPECT_EQ(readFinite[1], -1e21);
}

// Numbers past the double's range go to its limits, as the library reads
// them; those the grammar refuses, and spellings of NaN that are no JSON,
// fail with the parser's message.
TEST(FSerializer, HostileNumbersReadAsLimitsOrFail)
{
	const double infinity = std::numeric_limits<double>::infinity();
	struct Case { std::string json; double expected; const char* error; };
	const Case cases[] = {
		{ "[1e-400]", 0.0, "" },
		{ "[-1e-400]", -0.0, "" },
		{ "[1.8e308]", infinity, "" },
		{ "[-17976931348623159e292]", -infinity, "" },
		{ "[4.9e-324]", 4.9e-324, "" },
		{ "[0.0000000000000000000000000000000000000000000000000000000000001]", 1e-61, "" },
		{ "[1e400]", 0, "Number too big to be stored in double." },
		{ "[1e99999999999999999999999]", 0, "Number too big to be stored in double." },
		{ "[nan]", 0, "Invalid value." },
		{ "[NaN1]", 0, "Missing a comma or ']' after an array element." },
		{ "[-Inf.0]", 0, "Invalid value." },
		{ "[1." + std::string(70, '5') + "]", 0, "Number longer than 64 characters" },
	};
	for (const Case& c : cases)
	{
		objectstest::PrintCapture capture;
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(c.json.data(), c.json.size())) << c.json;
		EXPECT_STREQ(arc.GetError(), c.error) << c.json;
		if (c.error[0] != 0)
		{
			EXPECT_THROW(arc.Close(), CRecoverableError) << c.json;
			continue;
		}
		double value = 1;
		Serialize(arc, nullptr, value, nullptr);
		EXPECT_EQ(memcmp(&value, &c.expected, sizeof(double)), 0) << c.json << " read as " << value;
		EXPECT_NO_THROW(arc.Close()) << c.json;
	}
}

// Doubles come back with every bit: the writer's shortest digits and the
// reader's conversion, its short decimals by one exact operation included,
// which must round as the C library does at the edges of that operation.
TEST(FSerializer, DoublesRoundTripExactly)
{
	const double edges[] = { 0.1, 0.1 + 0.2, 1.0 / 3, 1e22, 1e23, 9007199254740992.0, 9007199254740994.0,
		4503599627370497.5, 5e-324, std::numeric_limits<double>::max(), -0.0, 123456.789e-20, 0.000001, 1e21, 1e-7 };
	TArray<double> values;
	for (double edge : edges)
		values.Push(edge);
	std::mt19937_64 random(20261217);
	for (int i = 0; i < 20000; i++)
	{
		const double value = RandomBitPattern(random);
		if (std::isfinite(value))
			values.Push(value);
		// Few digits and small powers of ten, the shape of most saved numbers.
		values.Push(double(int64_t(random() % 20000001) - 10000000) / std::pow(10.0, int(random() % 12)));
	}
	FSerializer writer;
	writer.OpenWriter();
	writer("values", values);
	const std::string json = writer.GetOutput();
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	TArray<double> read;
	reader("values", read);
	ASSERT_EQ(read.Size(), values.Size());
	for (unsigned i = 0; i < values.Size(); i++)
		EXPECT_EQ(memcmp(&read[i], &values[i], sizeof(double)), 0) << values[i] << " read as " << read[i];
	EXPECT_NO_THROW(reader.Close());

	// Texts at the edges of the exact operation, against the C library.
	const char* texts[] = { "9007199254740992e-22", "9007199254740993e-22", "9007199254740991e22", "1e22", "1e23",
		"123456789012345.6", "0.0000000000000000000001", "8.98846567431158e307", "-2.5e-22", "7.0e+22", "1E-5" };
	for (const char* text : texts)
	{
		const std::string document = std::string("[") + text + "]";
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(document.data(), document.size()));
		double value = 0;
		Serialize(arc, nullptr, value, nullptr);
		const double expected = strtod(text, nullptr);
		EXPECT_EQ(memcmp(&value, &expected, sizeof(double)), 0) << text << " read as " << value;
		arc.Close();
	}
}

// A block handed over is parsed where it lies: the document's longer strings
// point into it. A block the serializer may not write, or one without the
// end mark, is copied and left as it was.
TEST(FSerializer, TakesTextBlocksOver)
{
	const std::string json = "{\"name\":\"a text longer than a short string\",\"n\":[1.5,2]}";
	auto expectDocument = [&](FSerializer& arc) {
		EXPECT_STREQ(arc.GetError(), "");
		const char* name = arc.GetString("name");
		EXPECT_STREQ(name, "a text longer than a short string");
		TArray<double> numbers;
		arc("n", numbers);
		EXPECT_EQ(numbers.Size(), 2u);
		EXPECT_EQ(numbers.Size() == 2 ? numbers[0] + 10 * numbers[1] : 0, 21.5);
		return name;
	};

	char* block = static_cast<char*>(malloc(json.size() + 1));
	memcpy(block, json.c_str(), json.size() + 1);
	{
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(FileSys::FileData(block, json.size() + 1, true)));
		const char* name = expectDocument(arc);
		EXPECT_TRUE(name >= block && name < block + json.size()) << "the block was copied";
		arc.Close();
	}

	std::string borrowed = json;
	{
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(FileSys::FileData(borrowed.data(), borrowed.size(), false)));
		const char* name = expectDocument(arc);
		EXPECT_FALSE(name >= borrowed.data() && name < borrowed.data() + borrowed.size());
	}
	EXPECT_EQ(borrowed, json);

	char* unmarked = static_cast<char*>(malloc(json.size()));
	memcpy(unmarked, json.data(), json.size());
	{
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(FileSys::FileData(unmarked, json.size(), true)));
		expectDocument(arc);
	}

	FileSys::FileReader file;
	ASSERT_TRUE(file.OpenMemory(borrowed.data(), int64_t(borrowed.size())));
	{
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(file));
		expectDocument(arc);
	}
	EXPECT_EQ(borrowed, json);

	FSerializer empty;
	EXPECT_FALSE(empty.OpenReader(FileSys::FileData()));
	FileSys::FileReader nothing;
	EXPECT_FALSE(empty.OpenReader(nothing));
	EXPECT_FALSE(empty.isReading());
}

TEST(FSerializer, WrongTypesWarnAndCount)
{
	struct Case { std::string json; const char* message; };
	const Case cases[] = {
		{ "{\"rec\":{\"count\":\"x\"}}", "\x1cGinteger type expected for 'count'\n" },
		{ "{\"rec\":{\"count\":4294967296}}", "\x1cGinteger type expected for 'count'\n" },
		{ "{\"rec\":{\"flags\":-1}}", "\x1cGinteger type expected for 'flags'\n" },
		{ "{\"rec\":{\"flags\":4294967296}}", "\x1cGinteger type expected for 'flags'\n" },
		{ "{\"rec\":{\"values\":[1,true]}}", "\x1cGinteger type expected for ''\n" },
	};
	for (const Case& c : cases)
	{
		objectstest::PrintCapture capture;
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(c.json.data(), c.json.size()));
		ASSERT_TRUE(arc.BeginObject("rec"));
		FRecord record;
		record.count = 77;
		record.flags = 88;
		SerializeRecord(arc, record, nullptr);
		EXPECT_EQ(capture.Text(), c.message) << c.json;
		EXPECT_EQ(record.count, 77) << c.json;  // wrong or absent: unchanged
		EXPECT_EQ(arc.mErrors, 1) << c.json;
		arc.EndObject();
		EXPECT_THROW(arc.Close(), CRecoverableError) << c.json;
	}
}

TEST(FSerializer, MisnestedCallsAreErrors)
{
	FSerializer writer;
	writer.OpenWriter();
	EXPECT_FALSE(writer.OpenWriter());
	try { writer.EndArray(); ADD_FAILURE(); }
	catch (const CRecoverableError& error) { EXPECT_STREQ(error.what(), "EndArray call not inside an array"); }
	writer.BeginArray("list");
	try { writer.EndObject(); ADD_FAILURE(); }
	catch (const CRecoverableError& error) { EXPECT_STREQ(error.what(), "EndObject call not inside an object"); }
	EXPECT_THROW(writer.GetOutput(), CRecoverableError);
	writer.EndArray();
	int value = 1;
	try { Serialize(writer, nullptr, value, nullptr); ADD_FAILURE(); }
	catch (const CRecoverableError& error) { EXPECT_STREQ(error.what(), "missing element name"); }
	EXPECT_STREQ(writer.GetOutput(), "{\"list\":[]}");
	EXPECT_THROW(Serialize(writer, "late", value, nullptr), CRecoverableError);
	EXPECT_THROW(writer.EndObject(), CRecoverableError);

	// A reader only pops; it never raises for structure.
	const std::string json = "{\"list\":[]}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	EXPECT_FALSE(reader.OpenReader(json.data(), json.size()));
	EXPECT_NO_THROW(reader.EndArray());
	EXPECT_NO_THROW(reader.EndObject());
}

TEST(FSerializer, DestroyingAnOpenSerializerNeverRaises)
{
	objectstest::PrintCapture capture;
	const std::string json = "{\"a\":\"x\",\"b\":\"y\"}";
	auto* arc = new FSerializer;
	ASSERT_TRUE(arc->OpenReader(json.data(), json.size()));
	int a = 0, b = 0;
	Serialize(*arc, "a", a, nullptr);
	Serialize(*arc, "b", b, nullptr);
	EXPECT_EQ(arc->mErrors, 2);
	EXPECT_NO_THROW(delete arc);

	auto* writer = new FSerializer;
	writer->OpenWriter();
	writer->BeginArray("open");
	EXPECT_NO_THROW(delete writer);
}

} // namespace
