// Savegame forms of script maps: round trips of every layout that can be
// saved on its own, keys of names, sounds and textures by what they stand
// for, and damaged members.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "utility/engine_errors.h"
#include "map_test_support.h"
#include "objects/serializer.h"

namespace
{

using maptest::Call;
using maptest::CallFor;
using maptest::CallForSample;
using maptest::LayoutValue;
using maptest::MapWorld;
using maptest::Sample;
using maptest::TypedValue;
using maptest::Load;
using maptest::Saved;
using vmtest::Address;

TEST_F(MapWorld, MapsOfClassesComeBackWhole)
{
	PClass* classes[] = { RUNTIME_CLASS(DObject), nullptr, RUNTIME_CLASS(DObject) };
	PMap* type = NewMap(BuiltinInt32, NewClassPointer(RUNTIME_CLASS(DObject)));
	TypedValue<FMap_I32_Ptr> map(type);
	for (int i = 0; i < 3; i++)
	{
		MapInsert(map.get(), uint32_t(i), static_cast<void*>(classes[i]));
	}
	const std::string json = Saved([&](FSerializer& arc) { type->WriteValue(arc, "map", map.address()); });

	TypedValue<FMap_I32_Ptr> loaded(type);
	ASSERT_TRUE(Load(type, json, "map", loaded.address())) << json;
	ASSERT_EQ(MapCountUsed(loaded.get()), 3u) << json;
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(MapGet(loaded.get(), uint32_t(i)), static_cast<void*>(classes[i])) << i;
	}
}

// The body runs once per layout through the layout's plain description, so
// it is compiled once; the typed suite below only hands it its layout.
class MapSaveChecks : public MapWorld
{
protected:
	explicit MapSaveChecks(const maptest::LayoutCase& layout) : layout(layout) {}

	VMFunction* MapMethod(const char* name) { return Native(layout.MapName().c_str(), name); }
	VMFunction* IteratorMethod(const char* name) { return Native(layout.IteratorName().c_str(), name); }

	void Insert(void* map, const Sample& key, const Sample& value)
	{
		Call(MapMethod("Insert"), { Address(map), key.Arg(), value.Arg() });
	}
	unsigned Count(void* map) { return CallFor<unsigned>(MapMethod("CountUsed"), { Address(map) }); }

	void RunEveryEntryComesBackIntoAFreshMap();

	const maptest::LayoutCase& layout;
};

void MapSaveChecks::RunEveryEntryComesBackIntoAFreshMap()
{
	if (layout.ValueForm == maptest::SampleForm::Pointer)
	{
		GTEST_SKIP() << "pointer values are saved through the object graph";
	}
	PMap* type = layout.NewMapType();
	LayoutValue map(type);
	for (int i = 0; i < 4; i++)
	{
		Insert(map.get(), layout.SampleKey(i), layout.SampleValue(i));
	}
	const std::string json = Saved([&](FSerializer& arc) { type->WriteValue(arc, "map", map.address()); });

	LayoutValue loaded(type);
	Insert(loaded.get(), layout.SampleKey(9), layout.SampleValue(0));
	LayoutValue stale(layout.NewIteratorType());
	ASSERT_EQ(CallFor<int>(IteratorMethod("Init"), { Address(stale.get()), Address(loaded.get()) }), 1);
	ASSERT_TRUE(Load(type, json, "map", loaded.address()));
	EXPECT_EQ(Count(loaded.get()), 4u);
	const Sample replaced = layout.SampleKey(9);
	EXPECT_EQ(CallFor<int>(MapMethod("CheckKey"), { Address(loaded.get()), replaced.Arg() }), 0)
		<< "loading replaces the contents";
	for (int i = 0; i < 4; i++)
	{
		const Sample key = layout.SampleKey(i);
		EXPECT_EQ(CallForSample(MapMethod("GetIfExists"), layout.ValueForm, { Address(loaded.get()), key.Arg() }),
			layout.SampleValue(i));
	}
	EXPECT_EQ(layout.Info(loaded.get())->Owner, loaded.address());
	EXPECT_EQ(CallFor<int>(IteratorMethod("Valid"), { Address(stale.get()) }), 0);
	EXPECT_EQ(CallFor<int>(IteratorMethod("ReInit"), { Address(stale.get()) }), 0) << "the map it walked was replaced";

	LayoutValue absent(type);
	Insert(absent.get(), layout.SampleKey(1), layout.SampleValue(1));
	EXPECT_FALSE(Load(type, json, "other", absent.address()));
	EXPECT_EQ(Count(absent.get()), 0u) << "a missing map loads empty";
}

template<class L>
class MapSaveLayouts : public MapSaveChecks
{
protected:
	MapSaveLayouts() : MapSaveChecks(maptest::CaseOf<L>()) {}
};
TYPED_TEST_SUITE(MapSaveLayouts, maptest::AllLayouts, maptest::LayoutNameGenerator);

TYPED_TEST(MapSaveLayouts, EveryEntryComesBackIntoAFreshMap)
{
	this->RunEveryEntryComesBackIntoAFreshMap();
}

// ---------------------------------------------------------------------------
// Keys by what they stand for

using MapSaveKeys = MapWorld;

TEST_F(MapSaveKeys, IntegerKeysAreDecimalText)
{
	PMap* type = NewMap(BuiltinInt32, BuiltinInt32);
	TypedValue<FMap_I32_I32> map(type);
	MapInsert(map.get(), uint32_t(-1), 7u);
	const std::string json = Saved([&](FSerializer& arc) { type->WriteValue(arc, "m", map.address()); });
	EXPECT_EQ(json, "{\"m\":{\"4294967295\":7}}");

	TypedValue<FMap_I32_I32> loaded(type);
	ASSERT_TRUE(Load(type, "{\"m\":{\"4294967295\":7,\"0x10\":3,\"-2\":4}}", "m", loaded.address()));
	EXPECT_EQ(MapGetIfExists(loaded.get(), uint32_t(-1)), 7u);
	EXPECT_EQ(MapGetIfExists(loaded.get(), 16u), 3u) << "numbers are read with their base prefix";
	EXPECT_EQ(MapGetIfExists(loaded.get(), uint32_t(-2)), 4u);
}

// ---------------------------------------------------------------------------
// Damaged members

using MapSaveDamage = MapSaveKeys;

TEST_F(MapSaveDamage, AMemberThatCannotBeReadEndsTheMapKeepingWhatCameBefore)
{
	PMap* numbers = NewMap(BuiltinInt32, BuiltinInt32);
	PMap* textures = NewMap(BuiltinTextureID, BuiltinInt32);
	PMap* strings = NewMap(BuiltinString, BuiltinString);
	struct Case
	{
		const char* what;
		PMap* type;
		const char* json;
	};
	const Case cases[] = {
		{ "a key that is not a whole number", numbers, "{\"m\":{\"1\":10,\"12abc\":5,\"3\":30},\"after\":1}" },
		{ "a texture key without a use", textures, "{\"m\":{\"null\":10,\"MAPWALL\":5,\"invalid\":30},\"after\":1}" },
		{ "a number that is text", numbers, "{\"m\":{\"1\":10,\"2\":\"text\",\"3\":30},\"after\":1}" },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.what);
		TypedValue<FMap_I32_I32> map(test.type);
		FSerializer reader;
		const std::string json = test.json;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		EXPECT_FALSE(test.type->ReadValue(reader, "m", map.address()));
		const uint32_t firstKey = test.type == textures ? 0u : 1u;
		EXPECT_EQ(MapGetIfExists(map.get(), firstKey), 10u);
		EXPECT_EQ(MapCheckKey(map.get(), test.type == textures ? uint32_t(-1) : 3u), 0) << "nothing after the damage";
		int after = 0;
		reader("after", after);
		EXPECT_EQ(after, 1) << "the reader is back in the enclosing object";
		reader.mErrors = 0;
		reader.Close();
	}

	TypedValue<FMap_Str_Str> map(strings);
	int errors = 0;
	EXPECT_FALSE(Load(strings, "{\"m\":{\"a\":\"one\",\"b\":2,\"c\":\"three\"}}", "m", map.address(), &errors));
	FString value;
	MapGetIfExistsString(map.get(), FString("a"), value);
	EXPECT_EQ(value, FString("one"));
	EXPECT_EQ(MapCheckKey(map.get(), FString("c")), 0);
}

}
