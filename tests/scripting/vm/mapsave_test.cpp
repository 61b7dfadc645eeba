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

using maptest::MapWorld;
using maptest::TypedValue;
using maptest::Load;
using maptest::Saved;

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

template<class L>
class MapSaveLayouts : public MapWorld
{
};
TYPED_TEST_SUITE(MapSaveLayouts, maptest::AllLayouts, maptest::LayoutNameGenerator);

TYPED_TEST(MapSaveLayouts, EveryEntryComesBackIntoAFreshMap)
{
	using L = TypeParam;
	using M = typename L::Map;
	if constexpr (M::ObjectValues || std::is_same_v<typename M::ValueType, void*>)
	{
		GTEST_SKIP() << "pointer values are saved through the object graph";
	}
	else
	{
		PMap* type = NewMap(L::KeyType(), L::ValueType());
		TypedValue<M> map(type);
		for (int i = 0; i < 4; i++)
		{
			MapInsert(map.get(), L::SampleKey(i), L::SampleValue(i));
		}
		const std::string json = Saved([&](FSerializer& arc) { type->WriteValue(arc, "map", map.address()); });

		TypedValue<M> loaded(type);
		MapInsert(loaded.get(), L::SampleKey(9), L::SampleValue(0));
		typename L::Iterator stale;
		ASSERT_EQ(MapIteratorInit(&stale, loaded.get()), 1);
		ASSERT_TRUE(Load(type, json, "map", loaded.address()));
		EXPECT_EQ(MapCountUsed(loaded.get()), 4u);
		EXPECT_EQ(MapCheckKey(loaded.get(), L::SampleKey(9)), 0) << "loading replaces the contents";
		for (int i = 0; i < 4; i++)
		{
			if constexpr (M::StringValues)
			{
				FString value;
				MapGetIfExistsString(loaded.get(), L::SampleKey(i), value);
				EXPECT_EQ(value, L::SampleValue(i));
			}
			else
			{
				EXPECT_EQ(MapGetIfExists(loaded.get(), L::SampleKey(i)), L::SampleValue(i));
			}
		}
		EXPECT_EQ(loaded->Info->Owner, loaded.get());
		EXPECT_EQ(MapIteratorValid(&stale), 0);
		EXPECT_EQ(MapIteratorReInit(&stale), 0) << "the map it walked was replaced";

		TypedValue<M> absent(type);
		MapInsert(absent.get(), L::SampleKey(1), L::SampleValue(1));
		EXPECT_FALSE(Load(type, json, "other", absent.address()));
		EXPECT_EQ(MapCountUsed(absent.get()), 0u) << "a missing map loads empty";
	}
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
