#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engineerrors.h"
#include "serializer.h"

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

	// Reading: an absent key takes the default, or keeps the value without one.
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(json.data(), json.size()));
	ASSERT_TRUE(arc.BeginArray("records"));
	ASSERT_TRUE(arc.BeginObject(nullptr));
	int withDefault = 100, withoutDefault = 200, defaultCount = 3;
	Serialize(arc, "count", withDefault, &defaultCount);
	Serialize(arc, "count", withoutDefault, nullptr);
	EXPECT_EQ(withDefault, 3);
	EXPECT_EQ(withoutDefault, 200);
	EXPECT_FALSE(arc.BeginArray("nothing"));
	EXPECT_FALSE(arc.BeginObject("flags"));  // present, but a number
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

TEST(FSerializer, BadDocumentsAreRefused)
{
	const std::string cases[] = { "", "{", "[1,2]", "42", "{\"a\":}", "{\"a\":1} trailing" };
	for (const std::string& json : cases)
	{
		FSerializer arc;
		EXPECT_FALSE(arc.OpenReader(json.data(), json.size())) << json;
		EXPECT_STRNE(arc.GetError(), "") << json;
		// Nothing can be read, and nothing breaks.
		int value = 5;
		EXPECT_FALSE(arc.BeginArray("a"));
		Serialize(arc, "a", value, nullptr);
		EXPECT_EQ(value, 5);
	}
}

TEST(FSerializer, WrongTypesNameThePath)
{
	struct Case { std::string json; const char* message; };
	const Case cases[] = {
		{ "{\"rec\":{\"count\":\"x\"}}", "\"rec.count\" is not an integer" },
		{ "{\"rec\":{\"count\":4294967296}}", "\"rec.count\" is not a 32-bit integer" },
		{ "{\"rec\":{\"flags\":-1}}", "\"rec.flags\" is not an unsigned integer" },
		{ "{\"rec\":{\"flags\":4294967296}}", "\"rec.flags\" is not a 32-bit unsigned integer" },
		{ "{\"rec\":{\"values\":[1,true]}}", "\"rec.values[1]\" is not an integer" },
	};
	for (const Case& c : cases)
	{
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(c.json.data(), c.json.size()));
		ASSERT_TRUE(arc.BeginObject("rec"));
		try
		{
			FRecord record;
			SerializeRecord(arc, record, nullptr);
			ADD_FAILURE() << "no error for " << c.json;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
		}
	}
}

TEST(FSerializer, MisnestedCallsAreErrors)
{
	FSerializer writer;
	writer.OpenWriter();
	EXPECT_THROW(writer.EndArray(), CRecoverableError);
	EXPECT_THROW(writer.EndObject(), CRecoverableError);
	writer.BeginArray("list");
	EXPECT_THROW(writer.EndObject(), CRecoverableError);
	EXPECT_THROW(writer.GetOutput(), CRecoverableError);
	writer.EndArray();
	int value = 1;
	EXPECT_THROW(Serialize(writer, nullptr, value, nullptr), CRecoverableError);
	EXPECT_STREQ(writer.GetOutput(), "{\"list\":[]}");
	EXPECT_THROW(Serialize(writer, "late", value, nullptr), CRecoverableError);

	const std::string json = "{\"list\":[]}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	EXPECT_THROW(reader.EndArray(), CRecoverableError);
	ASSERT_TRUE(reader.BeginArray("list"));
	EXPECT_THROW(reader.EndObject(), CRecoverableError);
}

} // namespace
