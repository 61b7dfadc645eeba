// Dictionaries and their iterators: the script natives, walking in node
// order while the dictionary changes, collection and savegames.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scripting/vm/dictionary.h"
#include "objects/garbage_collector.h"
#include "dynarray_support.h"
#include "utility/engine_errors.h"
#include "objects/serializer.h"

namespace
{

using vmtest::CatchAbort;
using vmtest::Null;

class Dictionaries : public arraytest::NativeWorld
{
protected:
	void TearDown() override
	{
		Rooted = nullptr;
		GC::DelMarkerFunc(&MarkRooted);
		NativeWorld::TearDown();
	}

	static Dictionary* NewDictionary() { return static_cast<Dictionary*>(CallPointer(Native("Dictionary", "Create"), {})); }

	static void Insert(Dictionary* dict, const char* key, const char* value)
	{
		FString k = key;
		FString v = value;
		Call(Native("Dictionary", "Insert"), { VMValue(dict), VMValue(&k), VMValue(&v) });
	}

	static void Remove(Dictionary* dict, const char* key)
	{
		FString k = key;
		Call(Native("Dictionary", "Remove"), { VMValue(dict), VMValue(&k) });
	}

	static std::string At(Dictionary* dict, const char* key)
	{
		FString k = key;
		return CallString(Native("Dictionary", "At"), { VMValue(dict), VMValue(&k) });
	}

	static std::string Text(Dictionary* dict) { return CallString(Native("Dictionary", "ToString"), { VMValue(dict) }); }

	static DictionaryIterator* Iterate(Dictionary* dict)
	{
		return static_cast<DictionaryIterator*>(CallPointer(Native("DictionaryIterator", "Create"), { VMValue(dict) }));
	}

	static bool Next(DictionaryIterator* it) { return CallInt(Native("DictionaryIterator", "Next"), { VMValue(it) }) != 0; }
	static std::string Key(DictionaryIterator* it) { return CallString(Native("DictionaryIterator", "Key"), { VMValue(it) }); }
	static std::string Value(DictionaryIterator* it) { return CallString(Native("DictionaryIterator", "Value"), { VMValue(it) }); }

	static std::vector<std::string> Walk(DictionaryIterator* it)
	{
		std::vector<std::string> seen;
		while (Next(it))
		{
			seen.push_back(Key(it) + "=" + Value(it));
		}
		return seen;
	}

	static void MarkRooted()
	{
		if (Rooted != nullptr)
		{
			GC::Mark(Rooted);
		}
	}

	static inline DObject* Rooted = nullptr;
};

TEST_F(Dictionaries, RegisteredUnderTheirOwnNames)
{
	EXPECT_EQ(PClass::FindClass("Dictionary"), RUNTIME_CLASS(Dictionary));
	EXPECT_EQ(PClass::FindClass("DictionaryIterator"), RUNTIME_CLASS(DictionaryIterator));
	EXPECT_EQ(PClass::FindClass("ictionary"), nullptr);
	EXPECT_EQ(RUNTIME_CLASS(Dictionary)->ParentClass, RUNTIME_CLASS(DObject));
	EXPECT_EQ(RUNTIME_CLASS(DictionaryIterator)->ParentClass, RUNTIME_CLASS(DObject));
	const size_t* pointers = RUNTIME_CLASS(DictionaryIterator)->NativePointers;
	ASSERT_NE(pointers, nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
	EXPECT_EQ(pointers[0], offsetof(DictionaryIterator, Dict));
#pragma GCC diagnostic pop
	EXPECT_EQ(pointers[1], ~size_t(0));

	struct Case
	{
		const char* cls;
		const char* method;
	};
	const Case cases[] = {
		{ "Dictionary", "Create" }, { "Dictionary", "Insert" }, { "Dictionary", "At" }, { "Dictionary", "ToString" },
		{ "Dictionary", "FromString" }, { "Dictionary", "Remove" }, { "DictionaryIterator", "Create" },
		{ "DictionaryIterator", "Next" }, { "DictionaryIterator", "Key" }, { "DictionaryIterator", "Value" },
	};
	for (const Case& c : cases)
	{
		const NativeFunctionRecord* record = Record(c.cls, c.method);
		ASSERT_NE(record, nullptr) << c.cls << "." << c.method;
		EXPECT_EQ(std::string(record->ClassName), std::string("_") + c.cls);
		EXPECT_NE(record->DirectEntry, nullptr) << c.cls << "." << c.method;
	}
}

TEST_F(Dictionaries, InsertAtRemoveAndText)
{
	Dictionary* dict = NewDictionary();
	ASSERT_NE(dict, nullptr);
	EXPECT_EQ(dict->GetClass(), RUNTIME_CLASS(Dictionary));
	EXPECT_EQ(Text(dict), "{}");

	Insert(dict, "key", "old");
	Insert(dict, "key", "new");
	Insert(dict, "A", "upper");
	Insert(dict, "a", "lower");
	EXPECT_EQ(dict->Map.CountUsed(), 3u);
	EXPECT_EQ(At(dict, "key"), "new");
	EXPECT_EQ(At(dict, "A"), "upper");
	EXPECT_EQ(At(dict, "a"), "lower");

	EXPECT_EQ(At(dict, "absent"), "");
	const std::string text = Text(dict);
	EXPECT_EQ(text.find("absent"), std::string::npos) << text;
	EXPECT_EQ(dict->Map.CountUsed(), 3u) << "At adds nothing";
	EXPECT_NE(text.find("\"key\":\"new\""), std::string::npos) << text;
	EXPECT_EQ(text.find("old"), std::string::npos) << "the key is shown once, with its new value";

	Remove(dict, "A");
	Remove(dict, "never there");
	EXPECT_EQ(At(dict, "A"), "");
	EXPECT_EQ(dict->Map.CountUsed(), 2u);

	// At the size limit a new key ends the script; a held one still changes.
	vmtest::GrowthLimits limits(1024, 2);
	EXPECT_EQ(vmtest::CatchAbort([&] { Insert(dict, "third", "x"); }).Message,
		"VM execution aborted: Map too large (3 entries, the limit is 2)");
	Insert(dict, "key", "newer");
	EXPECT_EQ(At(dict, "key"), "newer");
	EXPECT_EQ(dict->Map.CountUsed(), 2u);
}

TEST_F(Dictionaries, FromStringGivesNullEmptyOrFilled)
{
	VMFunction* fromString = Native("Dictionary", "FromString");
	FString null = "null";
	FString empty = "";
	FString json = "{\"x\":\"1\",\"y\":\"2\"}";
	EXPECT_EQ(CallPointer(fromString, { VMValue(&null) }), nullptr);
	auto* none = static_cast<Dictionary*>(CallPointer(fromString, { VMValue(&empty) }));
	ASSERT_NE(none, nullptr);
	EXPECT_EQ(none->Map.CountUsed(), 0u);
	auto* filled = static_cast<Dictionary*>(CallPointer(fromString, { VMValue(&json) }));
	ASSERT_NE(filled, nullptr);
	EXPECT_EQ(At(filled, "y"), "2");

	FString broken = "{\"x\":1}";
	EXPECT_THROW(CallPointer(fromString, { VMValue(&broken) }), CRecoverableError);
}

TEST_F(Dictionaries, NullSelfAbortsAndChangesNothing)
{
	Dictionary* dict = NewDictionary();
	Insert(dict, "k", "v");
	FString key = "k";
	FString value = "changed";
	struct Case
	{
		const char* cls;
		const char* method;
	};
	const Case cases[] = {
		{ "Dictionary", "Insert" }, { "Dictionary", "At" }, { "Dictionary", "ToString" }, { "Dictionary", "Remove" },
		{ "DictionaryIterator", "Next" }, { "DictionaryIterator", "Key" }, { "DictionaryIterator", "Value" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.cls) + "." + c.method);
		FString result = "unset";
		VMReturn ret(&result);
		VMValue params[] = { Null, VMValue(&key), VMValue(&value) };
		const auto outcome = CatchAbort([&] { VMCall(Native(c.cls, c.method), params, 3, &ret, 1); });
		EXPECT_TRUE(outcome.Aborted);
		EXPECT_EQ(outcome.Message, arraytest::NullSelfMessage);
		EXPECT_STREQ(result.GetChars(), "unset");
	}
	EXPECT_EQ(At(dict, "k"), "v");
}

TEST_F(Dictionaries, IteratorWalksInNodeOrderAndKeepsItsLastEntry)
{
	Dictionary* dict = NewDictionary();
	const char* keys[] = { "one", "two", "three", "four", "five", "six", "seven" };
	for (const char* key : keys)
	{
		Insert(dict, key, (std::string(key) + "!").c_str());
	}
	std::vector<std::string> nodeOrder;
	for (const auto& pair : dict->Map)
	{
		nodeOrder.push_back(std::string(pair.Key.GetChars()) + "=" + pair.Value.GetChars());
	}

	DictionaryIterator* it = Iterate(dict);
	ASSERT_NE(it, nullptr);
	EXPECT_EQ(it->GetClass(), RUNTIME_CLASS(DictionaryIterator));
	EXPECT_EQ(it->Dict, dict);
	EXPECT_EQ(Key(it), "") << "before the first Next";
	EXPECT_EQ(Value(it), "");
	EXPECT_EQ(Walk(it), nodeOrder);
	EXPECT_EQ(nodeOrder.size(), std::size(keys));

	// Exhausted: Next stays false, the last entry stays readable.
	EXPECT_FALSE(Next(it));
	EXPECT_EQ(Key(it) + "=" + Value(it), nodeOrder.back());

	DictionaryIterator* overEmpty = Iterate(NewDictionary());
	EXPECT_FALSE(Next(overEmpty));
	EXPECT_EQ(Key(overEmpty), "");
	EXPECT_EQ(Value(overEmpty), "");
}

TEST_F(Dictionaries, NullDictionaryIteratesAsEmpty)
{
	DictionaryIterator* it = Iterate(nullptr);
	ASSERT_NE(it, nullptr);
	EXPECT_FALSE(Next(it));
	EXPECT_EQ(Key(it), "");
	EXPECT_EQ(Value(it), "");
}

TEST_F(Dictionaries, EntriesAreReadAgainAfterTheDictionaryChanged)
{
	// Removing the entry just found frees its node.
	Dictionary* single = NewDictionary();
	Insert(single, "only", "1");
	DictionaryIterator* over = Iterate(single);
	ASSERT_TRUE(Next(over));
	Remove(single, "only");
	EXPECT_EQ(Key(over), "");
	EXPECT_EQ(Value(over), "");
	EXPECT_FALSE(Next(over));

	Dictionary* dict = NewDictionary();
	Insert(dict, "first", "1");
	DictionaryIterator* it = Iterate(dict);
	ASSERT_TRUE(Next(it));
	EXPECT_EQ(Key(it), "first");

	// Growing reallocates the nodes the entry was found in.
	for (int i = 0; i < 64; i++)
	{
		Insert(dict, ("grow" + std::to_string(i)).c_str(), "x");
	}
	const std::string key = Key(it);
	const std::string value = Value(it);
	if (!key.empty())
	{
		EXPECT_EQ(At(dict, key.c_str()), value) << "whatever the node holds now is a live entry";
	}

	// Emptying the dictionary leaves the stored node free or past the table.
	std::vector<std::string> all;
	for (const auto& pair : dict->Map)
	{
		all.emplace_back(pair.Key.GetChars());
	}
	for (const std::string& k : all)
	{
		Remove(dict, k.c_str());
	}
	EXPECT_EQ(Key(it), "");
	EXPECT_EQ(Value(it), "");

	Insert(dict, "later", "L");
	// The walk goes on from its position in the grown table: it meets the
	// new entry only when that lies ahead, and nothing else.
	const std::vector<std::string> rest = Walk(it);
	EXPECT_TRUE(rest.empty() || rest == std::vector<std::string>{ "later=L" });
	DictionaryIterator* fresh = Iterate(dict);
	EXPECT_EQ(Walk(fresh), std::vector<std::string>{ "later=L" });

	// Taking over a new map (as loading does) leaves a one-node table.
	dict->Map.Clear();
	EXPECT_FALSE(Next(fresh));
	EXPECT_EQ(Key(fresh), "");
}

TEST_F(Dictionaries, IteratorKeepsItsDictionaryAlive)
{
	GC::AddMarkerFunc(&MarkRooted);
	Dictionary* dict = NewDictionary();
	Insert(dict, "k", "v");
	DictionaryIterator* it = Iterate(dict);
	Rooted = it;
	GC::FullGC();
	EXPECT_FALSE(dict->Flags & FlagDestroyed);
	ASSERT_TRUE(Next(it));
	EXPECT_EQ(Value(it), "v");

	// A destroyed dictionary walks as empty.
	dict->Destroy();
	DictionaryIterator* after = Iterate(dict);
	EXPECT_FALSE(Next(after));
	EXPECT_EQ(Key(it), "");
	Rooted = nullptr;
}

// ---------------------------------------------------------------------------
// Savegames

std::string WriteGraph(DObject* object)
{
	FSerializer arc;
	EXPECT_TRUE(arc.OpenWriter());
	Serialize(arc, "d", object, nullptr);
	std::string text = arc.GetOutput();
	arc.Close();
	return text;
}

Dictionary* ReadGraph(const std::string& json)
{
	FSerializer reader;
	EXPECT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* object = nullptr;
	Serialize(reader, "d", object, nullptr);
	reader.Close();
	return dynamic_cast<Dictionary*>(object);
}

TEST_F(Dictionaries, SavedUnderTheirClassType)
{
	Dictionary* dict = NewDictionary();
	Insert(dict, "name", "value \"quoted\"");
	Insert(dict, "other", "");
	const std::string json = WriteGraph(dict);
	EXPECT_NE(json.find("\"classtype\":\"Dictionary\""), std::string::npos) << json;
	EXPECT_NE(json.find("\"dictionary\":\"{"), std::string::npos) << json;

	Dictionary* read = ReadGraph(json);
	ASSERT_NE(read, nullptr);
	EXPECT_NE(read, dict);
	EXPECT_EQ(read->Map.CountUsed(), 2u);
	EXPECT_EQ(At(read, "name"), "value \"quoted\"");
	EXPECT_EQ(At(read, "other"), "");
	EXPECT_EQ(PClass::FindClass("Dictionary"), read->GetClass());
}

TEST_F(Dictionaries, ASavedNullReadsAsAnEmptyDictionary)
{
	const std::string json = "{\"d\":0,\"objects\":[{\"classtype\":\"Dictionary\",\"dictionary\":\"null\"}]}";
	Dictionary* read = ReadGraph(json);
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->Map.CountUsed(), 0u);
	EXPECT_EQ(Text(read), "{}");
	Insert(read, "usable", "yes");
	EXPECT_EQ(At(read, "usable"), "yes");
}

TEST_F(Dictionaries, SavingAnIteratorIsRefused)
{
	DictionaryIterator* it = Iterate(NewDictionary());
	FSerializer arc;
	ASSERT_TRUE(arc.OpenWriter());
	try
	{
		DObject* object = it;
		Serialize(arc, "it", object, nullptr);
		arc.GetOutput();
		ADD_FAILURE() << "saved";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.what(), "Attempt to save pointer to unhandled type DictionaryIterator");
	}
}

}
