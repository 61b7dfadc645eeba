// Typed values, lookups and the dictionary text of the JSON serializer.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <utility>

#include "utility/cmdlib.h"
#include "scripting/vm/dictionary.h"
#include "utility/engine_errors.h"
#include "objects_support.h"
#include "utility/render_style.h"
#include "objects/serializer.h"

namespace
{

using objectstest::Finish;
using objectstest::PrintCapture;
using objectstest::ReadOne;

TEST(FSerializerValues, NumbersAreCheckedByTheirJsonKind)
{
	int i = 5;
	EXPECT_EQ(ReadOne("1.0", i), "\x1cGinteger type expected for 'k'\n#1");
	EXPECT_EQ(i, 5);
	EXPECT_EQ(ReadOne("2147483648", i), "\x1cGinteger type expected for 'k'\n#1");
	EXPECT_EQ(ReadOne("-2147483648", i), "");
	EXPECT_EQ(i, INT32_MIN);

	double d = 0;
	EXPECT_EQ(ReadOne("7", d), "");
	EXPECT_EQ(d, 7.0);
	EXPECT_EQ(ReadOne("\"7\"", d), "\x1cGfloat type expected for 'k'\n#1");

	unsigned char byte = 1;
	EXPECT_EQ(ReadOne("300", byte), "");
	EXPECT_EQ(byte, 44);
	EXPECT_EQ(ReadOne("-1", byte), "\x1cGinteger type expected for 'k'\n#1");

	short s = 0;
	EXPECT_EQ(ReadOne("65537", s), "");
	EXPECT_EQ(s, 1);

	long long big = 0;
	EXPECT_EQ(ReadOne("-9223372036854775808", big), "");
	EXPECT_EQ(big, INT64_MIN);
	unsigned long long ubig = 0;
	EXPECT_EQ(ReadOne("18446744073709551615", ubig), "");
	EXPECT_EQ(ubig, UINT64_MAX);

	bool b = true;
	EXPECT_EQ(ReadOne("0", b), "\x1cGboolean type expected for 'k'\n#1");
	EXPECT_TRUE(b);

	float f = 0;
	EXPECT_EQ(ReadOne("0.1", f), "");
	EXPECT_EQ(f, 0.1f);
}

TEST(FSerializerValues, DefaultsAreLeftOutOnlyInsideObjects)
{
	float big = 3.0e9f, same = 3.0e9f;
	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "elided", big, &same);
	Serialize(arc, "always", big, nullptr);
	arc.BeginArray("list");
	Serialize(arc, nullptr, big, &same);
	arc.EndArray();
	serializeWithoutDefaults = true;
	Serialize(arc, "forced", big, &same);
	serializeWithoutDefaults = false;
	EXPECT_EQ(Finish(arc), "{\"always\":3000000000.0,\"list\":[3000000000.0],\"forced\":3000000000.0}");
}

TEST(FSerializerValues, EngineTextIsLatin1AndJsonIsUtf8)
{
	FString text = "caf\xE9";
	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "s", text, nullptr);
	const std::string json = Finish(arc);
	EXPECT_EQ(json, "{\"s\":\"caf\xC3\xA9\"}");

	struct Case { const char* jsonText; const char* engineText; };
	const Case cases[] = {
		{ "\"caf\xC3\xA9\"", "caf\xE9" },
		{ "\"\xE2\x82\xAC!\"", "?!" },            // U+20AC has no engine byte
		{ "\"\\u00ff\"", "\xFF" },
		{ "\"\xF0\x9F\x98\x80\"", "?" },          // beyond the BMP
		{ "null", "" },
	};
	for (const Case& c : cases)
	{
		FString read = "old";
		EXPECT_EQ(ReadOne(c.jsonText, read), "") << c.jsonText;
		EXPECT_STREQ(read.GetChars(), c.engineText) << c.jsonText;
	}
	FString wrong = "old";
	EXPECT_EQ(ReadOne("1", wrong), "\x1cGstring expected for 'k'\n#1");
	EXPECT_STREQ(wrong.GetChars(), "");

	// Invalid UTF-8 bytes turn into one "?" each.
	EXPECT_STREQ(UnicodeToString("a\xC3(\xFF"), "a?(?");
	EXPECT_STREQ(UnicodeToString("\xC0\xAF"), "??");  // overlong
	const char* plain = "plain";
	EXPECT_EQ(StringToUnicode(plain), plain);
}

TEST(FSerializerLookups, GetKeyWalksMembersInOrder)
{
	const std::string json = "{\"b\":1,\"a\":2,\"c\":3}";
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
	std::string order;
	int sum = 0;
	while (const char* key = arc.GetKey())
	{
		int value = 0;
		Serialize(arc, nullptr, value, nullptr);
		order += key;
		sum = sum * 10 + value;
	}
	EXPECT_EQ(order, "bac");
	EXPECT_EQ(sum, 123);
	// The pending value is used once.
	int again = -1;
	Serialize(arc, nullptr, again, nullptr);
	EXPECT_EQ(again, -1);
}

// Keys are found in any order, in objects small and large (the reader
// indexes the larger ones), the first of two equal keys wins, and an inner
// object's keys do not leak into the outer one after it closes.
TEST(FSerializerLookups, KeysAreFoundInAnyOrder)
{
	std::string json = "{\"inner\":{\"q\":7,\"aXb\":70,\"aYb\":71,\"aXXb\":72,\"m1\":1,\"m2\":2},";
	const int memberCount = 40;
	for (int i = 0; i < memberCount; i++)
		json += "\"key" + std::to_string(i) + "\":" + std::to_string(i * 3) + ",";
	json += "\"key5\":-1,\"x\":100}";
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));

	const struct
	{
		const char* key;
		int expected; // -2: absent
	} outerReads[] = {
		{ "x", 100 }, { "key39", 117 }, { "key5", 15 }, { "key0", 0 }, { "key5", 15 }, { "key6", 18 }, { "key7", 21 },
		{ "key", -2 }, { "key40", -2 }, { "q", -2 }, { "key20", 60 }, { "key20", 60 }, { "", -2 }, { "X", -2 },
	};
	for (const auto& read : outerReads)
	{
		int value = -2;
		Serialize(arc, read.key, value, nullptr);
		EXPECT_EQ(value, read.expected) << read.key;
	}

	ASSERT_TRUE(arc.BeginObject("inner"));
	const struct
	{
		const char* key;
		int expected;
	} innerReads[] = {
		{ "m2", 2 }, { "aXXb", 72 }, { "aYb", 71 }, { "aXb", 70 }, { "q", 7 }, { "m1", 1 }, { "key1", -2 }, { "m3", -2 },
	};
	for (const auto& read : innerReads)
	{
		int value = -2;
		Serialize(arc, read.key, value, nullptr);
		EXPECT_EQ(value, read.expected) << read.key;
	}
	arc.EndObject();

	int value = -2;
	Serialize(arc, "key33", value, nullptr);
	EXPECT_EQ(value, 99);
	value = -2;
	Serialize(arc, "m1", value, nullptr);
	EXPECT_EQ(value, -2);
	EXPECT_EQ(arc.mErrors, 0);

	// Reads in the members' own order reach a repeated name before any
	// lookup out of order: the first of the two still wins.
	const std::string repeatedJson = "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"a\":5,\"e\":6}";
	FSerializer repeated;
	ASSERT_TRUE(repeated.OpenReader(repeatedJson.data(), repeatedJson.size()));
	const std::pair<const char*, int> repeatedReads[] = { { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 }, { "a", 1 },
		{ "e", 6 } };
	for (const auto& read : repeatedReads)
	{
		value = -2;
		Serialize(repeated, read.first, value, nullptr);
		EXPECT_EQ(value, read.second) << read.first;
	}
	EXPECT_NO_THROW(repeated.Close());

	// A saved name with a zero byte inside is no key a reader asks for, in
	// objects scanned and indexed alike.
	const std::string zeros =
		"{\"small\":{\"a\\u0000\":1,\"a\":2},\"large\":{\"b\\u0000\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5}}";
	FSerializer named;
	ASSERT_TRUE(named.OpenReader(zeros.data(), zeros.size()));
	for (const char* scope : { "small", "large" })
	{
		ASSERT_TRUE(named.BeginObject(scope));
		value = -2;
		Serialize(named, scope[0] == 's' ? "a" : "b", value, nullptr);
		EXPECT_EQ(value, 2) << scope;
		named.EndObject();
	}
	EXPECT_NO_THROW(named.Close());
}

TEST(FSerializerLookups, LookupsInsideArraysUseUpElements)
{
	const std::string json = "{\"list\":[10,null,{},20],\"o\":{\"x\":null},\"n\":5}";
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
	EXPECT_EQ(arc.GetSize("list"), 4);
	EXPECT_EQ(arc.GetSize("n"), -1);
	EXPECT_EQ(arc.GetSize("none"), 0);
	ASSERT_TRUE(arc.BeginArray("list"));
	EXPECT_TRUE(arc.HasKey("ignored"));    // uses up 10
	EXPECT_TRUE(arc.IsKeyNull(nullptr));   // uses up null
	EXPECT_TRUE(arc.HasObject("x"));       // uses up {}
	int value = 0;
	Serialize(arc, "whatever", value, nullptr);
	EXPECT_EQ(value, 20);
	EXPECT_FALSE(arc.HasKey(nullptr));
	arc.EndArray();
	EXPECT_TRUE(arc.HasObject("o"));
	EXPECT_FALSE(arc.HasKey("O"));         // case matters
	int optional = 0;
	EXPECT_TRUE(arc.ReadOptionalInt("n", optional));
	EXPECT_EQ(optional, 5);
	EXPECT_FALSE(arc.ReadOptionalInt("o", optional));
}

TEST(FSerializerValues, CloseNamesTheLump)
{
	struct Case { const char* lump; const char* message; };
	const Case cases[] = { { "X", "2 errors parsing JSON lump X" }, { "", "2 errors parsing JSON" } };
	for (const Case& c : cases)
	{
		PrintCapture capture;
		const std::string json = "{\"a\":\"1\",\"b\":[]}";
		FSerializer arc;
		arc.mLumpName = c.lump;
		ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
		int a = 0;
		bool b = false;
		Serialize(arc, "a", a, nullptr);
		Serialize(arc, "b", b, nullptr);
		try
		{
			arc.Close();
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.what(), c.message);
		}
		EXPECT_NO_THROW(arc.Close());
	}
}

TEST(FSerializerValues, ArraysRenderStylesAndScriptNumbers)
{
	TArray<int> list;
	list.Push(1);
	list.Push(-2);
	TArray<int> empty;
	FRenderStyle style;
	style.AsDWORD = 0;
	style.operation = 1; style.sourceFactor = 2; style.destFactor = 3; style.flags = 4;
	int scriptName = -FName("Hello").GetIndex();
	int scriptNumber = 12;
	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "list", list, (TArray<int>*)nullptr);
	Serialize(arc, "empty", empty, (TArray<int>*)nullptr);
	Serialize(arc, "style", style, nullptr);
	arc.ScriptNum("name", scriptName);
	arc.ScriptNum("number", scriptNumber);
	EXPECT_EQ(Finish(arc), "{\"list\":[1,-2],\"style\":[1,2,3,4],\"name\":\"Hello\",\"number\":12}");

	const std::string json = "{\"list\":[5],\"style\":[9,8],\"name\":\"Hello\",\"bad\":\"x\"}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	TArray<int> read;
	read.Push(7);
	read.Push(7);
	Serialize(reader, "list", read, (TArray<int>*)nullptr);
	ASSERT_EQ(read.Size(), 1u);
	EXPECT_EQ(read[0], 5);
	Serialize(reader, "absent", read, (TArray<int>*)nullptr);
	EXPECT_EQ(read.Size(), 0u);
	Serialize(reader, "style", style, nullptr);
	EXPECT_EQ(style.operation, 9);
	EXPECT_EQ(style.sourceFactor, 8);
	EXPECT_EQ(style.destFactor, 3);
	EXPECT_EQ(style.flags, 4);
	int number = 0;
	reader.ScriptNum("name", number);
	EXPECT_EQ(number, scriptName);
}

TEST(FSerializerValues, FunctionPointers)
{
	FunctionPointerValue record;
	struct Case { const char* json; const char* warning; bool kept; };
	const Case cases[] = {
		{ "{\"Class\":\"A\",\"Function\":\"F\"}", "", true },
		{ "{\"Function\":\"F\"}", "\x1cGFunction Pointer missing Class Field in Object\n#1", false },
		{ "{\"Class\":\"A\"}", "\x1cGFunction Pointer missing Function Field in Object\n#1", false },
		{ "{}", "\x1cGFunction Pointer missing Class and Function Fields in Object\n#1", false },
		{ "3", "\x1cGFunction Pointer is not an Object\n#1", false },
		{ "null", "", false },
	};
	for (const Case& c : cases)
	{
		const std::string json = std::string("{\"k\":") + c.json + "}";
		PrintCapture capture;
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
		FunctionPointerValue* pointer = &record;
		SerializeFunctionPointer(arc, "k", pointer);
		EXPECT_EQ(capture.Text() + (arc.mErrors ? "#" + std::to_string(arc.mErrors) : ""), c.warning) << c.json;
		EXPECT_EQ(pointer == &record, c.kept) << c.json;
		arc.mErrors = 0;
	}
	EXPECT_STREQ(record.ClassName.GetChars(), "A");
	EXPECT_STREQ(record.FunctionName.GetChars(), "F");
}

using FSerializerDictionary = objectstest::RegistryTest;

TEST_F(FSerializerDictionary, TextForm)
{
	Dictionary* empty = DictionaryFromString("");
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(empty->Map.CountUsed(), 0u);
	EXPECT_STREQ(DictionaryToString(*empty).GetChars(), "{}");
	EXPECT_EQ(DictionaryFromString("null"), nullptr);

	Dictionary* repeated = DictionaryFromString("{\"a\":\"1\",\"a\":\"2\"}");
	ASSERT_NE(repeated, nullptr);
	EXPECT_EQ(repeated->Map.CountUsed(), 1u);
	EXPECT_STREQ(repeated->Map.CheckKey("a")->GetChars(), "2");

	// Nesting deep enough to overflow a recursive parser is a parse error.
	const std::string deepArray(100000, '[');
	std::string deepObject = "{\"a\":";
	for (int i = 0; i < 100000; i++) deepObject += "{\"a\":";
	struct Case { const char* text; const char* message; };
	const Case cases[] = {
		{ "[]", "Dictionary is expected to be a JSON object." },
		{ "{", "Dictionary is expected to be a JSON object." },
		{ "{\"a\":1}", "Dictionary value is expected to be a JSON string." },
		{ deepArray.c_str(), "Dictionary is expected to be a JSON object." },
		{ deepObject.c_str(), "Dictionary is expected to be a JSON object." },
	};
	for (const Case& c : cases)
	{
		try
		{
			DictionaryFromString(c.text);
			ADD_FAILURE() << std::string(c.text).substr(0, 20);
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.what(), c.message) << std::string(c.text).substr(0, 20);
		}
	}

	// Saved as a string value holding the object text.
	Dictionary* saved = repeated;
	saved->Map.Insert("b", "x\"y");
	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "d", saved, nullptr);
	const std::string json = Finish(arc);
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	Dictionary* read = nullptr;
	Serialize(reader, "d", read, nullptr);
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->Map.CountUsed(), 2u);
	EXPECT_STREQ(read->Map.CheckKey("b")->GetChars(), "x\"y");
	Dictionary* absent = nullptr;
	Serialize(reader, "absent", absent, nullptr);
	ASSERT_NE(absent, nullptr);
	EXPECT_EQ(absent->Map.CountUsed(), 0u);
	GC::FullGC();
}

} // namespace

namespace
{

using FSerializerMore = objectstest::RegistryTest;

TEST_F(FSerializerMore, NamesClassesTextsAndNumbers)
{
	FName name = "SomeName";
	PClass* cls = RUNTIME_CLASS(DObject);
	PClass* noClass = nullptr;
	char* owned = copystring("t\xE9xt");
	char* noText = nullptr;
	NumericValue numbers[3];
	numbers[0].type = NumericValue::NM_signed;
	numbers[0].signedval = -5;
	numbers[1].type = NumericValue::NM_unsigned;
	numbers[1].unsignedval = UINT64_MAX;
	numbers[2].type = NumericValue::NM_float;
	numbers[2].floatval = 0.5;
	uint8_t block[5] = { 1, 2, 3, 250, 0 };
	const char* pointer = "ptr\xE9";
	VMFunction* noFunction = nullptr;

	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "name", name, nullptr);
	Serialize(arc, "cls", cls, nullptr);
	Serialize(arc, "nocls", noClass, nullptr);
	Serialize(arc, "owned", owned, nullptr);
	Serialize(arc, "notext", noText, nullptr);
	arc.BeginArray("numbers");
	for (NumericValue& number : numbers)
		Serialize(arc, nullptr, number, nullptr);
	arc.EndArray();
	arc.SerializeMemory("block", block, sizeof(block));
	arc.StringPtr("ptr", pointer);
	Serialize(arc, "func", noFunction, nullptr);
	arc.AddString("added", "\x80");
	const std::string json = arc.GetOutput();
	EXPECT_EQ(json,
		"{\"name\":\"SomeName\",\"cls\":\"Object\",\"nocls\":null,\"owned\":\"t\xC3\xA9xt\",\"notext\":null,"
		"\"numbers\":[-5,18446744073709551615,0.5],\"block\":\"AQID+gA=\",\"ptr\":\"ptr\xC3\xA9\",\"func\":null,"
		"\"added\":\"\xE2\x82\xAC\"}");

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	FName readName;
	PClass* readClass = nullptr;
	PClass* readNoClass = cls;
	char* readOwned = nullptr;
	char* readNoText = copystring("x");
	NumericValue readNumbers[3];
	uint8_t readBlock[5] = {};
	const char* readPointer = nullptr;
	Serialize(reader, "name", readName, nullptr);
	Serialize(reader, "cls", readClass, nullptr);
	Serialize(reader, "nocls", readNoClass, nullptr);
	Serialize(reader, "owned", readOwned, nullptr);
	Serialize(reader, "notext", readNoText, nullptr);
	ASSERT_TRUE(reader.BeginArray("numbers"));
	for (NumericValue& number : readNumbers)
		Serialize(reader, nullptr, number, nullptr);
	reader.EndArray();
	reader.SerializeMemory("block", readBlock, sizeof(readBlock));
	reader.StringPtr("ptr", readPointer);
	EXPECT_EQ(readName, name);
	EXPECT_EQ(readClass, cls);
	EXPECT_EQ(readNoClass, nullptr);
	ASSERT_NE(readOwned, nullptr);
	EXPECT_STREQ(readOwned, "t\xE9xt");
	EXPECT_EQ(readNoText, nullptr);
	for (int i = 0; i < 3; i++)
		EXPECT_TRUE(readNumbers[i] == numbers[i]) << i;
	EXPECT_EQ(memcmp(readBlock, block, sizeof(block)), 0);
	EXPECT_STREQ(readPointer, "ptr\xE9");
	delete[] owned;
	delete[] readOwned;

	// Unknown class names and malformed function texts read as null.
	for (const char* text : { "\"NoDot\"", "\".Destroy\"", "\"NoSuchClassAtAll.Destroy\"", "5" })
	{
		const std::string doc = std::string("{\"k\":") + text + "}";
		FSerializer one;
		ASSERT_TRUE(one.OpenReader(doc.data(), doc.size()));
		VMFunction* function = reinterpret_cast<VMFunction*>(&one);
		Serialize(one, "k", function, nullptr);
		EXPECT_EQ(function, nullptr) << text;
		EXPECT_EQ(one.mErrors, 0) << text;
	}
	PrintCapture capture;
	const std::string bad = "{\"k\":[]}";
	FSerializer wrong;
	ASSERT_TRUE(wrong.OpenReader(bad.data(), bad.size()));
	PClass* wrongClass = cls;
	Serialize(wrong, "k", wrongClass, nullptr);
	EXPECT_EQ(wrongClass, nullptr);
	EXPECT_EQ(capture.Text(), "\x1cGstring type expected for 'k'\n");
	wrong.mErrors = 0;
}

} // namespace
