// Savegame forms of script maps: round trips of every layout that can be
// saved on its own, keys of names, sounds and textures by what they stand
// for, and damaged members.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "utility/engine_errors.h"
#include "filesystem/filesystem.h"
#include "map_test_support.h"
#include "common/audio/sound/sound_engine.h"
#include "objects/serializer.h"
#include "textures/textures.h"

namespace
{

using maptest::MapWorld;
using maptest::TypedValue;

std::string Saved(const std::function<void(FSerializer&)>& write)
{
	FSerializer arc;
	EXPECT_TRUE(arc.OpenWriter());
	write(arc);
	std::string text = arc.GetOutput();
	arc.Close();
	return text;
}

// Reads with the map type; the reader's error count stays with the reader.
bool Load(PMap* type, const std::string& json, const char* key, void* map, int* errors = nullptr)
{
	FSerializer reader;
	EXPECT_TRUE(reader.OpenReader(json.data(), json.size()));
	const bool result = type->ReadValue(reader, key, map);
	if (errors != nullptr)
	{
		*errors = reader.mErrors;
	}
	reader.mErrors = 0;
	reader.Close();
	return result;
}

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

class MapSaveKeys : public MapWorld
{
protected:
	void TearDown() override
	{
		TexMan.DeleteAll();
		soundEngine.Clear();
		MapWorld::TearDown();
	}
};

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

TEST_F(MapSaveKeys, NameAndSoundKeysAreSavedByName)
{
	PMap* names = NewMap(BuiltinName, BuiltinInt32);
	TypedValue<FMap_I32_I32> byName(names);
	MapInsert(byName.get(), uint32_t(FName("MapSaveImp").GetIndex()), 3u);
	const std::string nameJson = Saved([&](FSerializer& arc) { names->WriteValue(arc, "m", byName.address()); });
	EXPECT_EQ(nameJson, "{\"m\":{\"MapSaveImp\":3}}");
	TypedValue<FMap_I32_I32> nameLoaded(names);
	ASSERT_TRUE(Load(names, "{\"m\":{\"MapSaveNewName\":5}}", "m", nameLoaded.address()));
	EXPECT_EQ(MapGetIfExists(nameLoaded.get(), uint32_t(FName("MapSaveNewName").GetIndex())), 5u);

	soundEngine.AddSound("misc/first");
	const int chat = soundEngine.AddSound("misc/chat");
	PMap* sounds = NewMap(BuiltinSound, BuiltinInt32);
	TypedValue<FMap_I32_I32> bySound(sounds);
	MapInsert(bySound.get(), uint32_t(chat), 1u);
	const std::string soundJson = Saved([&](FSerializer& arc) { sounds->WriteValue(arc, "m", bySound.address()); });
	EXPECT_EQ(soundJson, "{\"m\":{\"misc/chat\":1}}");
	TypedValue<FMap_I32_I32> soundLoaded(sounds);
	ASSERT_TRUE(Load(sounds, soundJson, "m", soundLoaded.address()));
	EXPECT_EQ(MapGetIfExists(soundLoaded.get(), uint32_t(chat)), 1u);

	TypedValue<FMap_I32_I32> noSound(sounds);
	MapInsert(noSound.get(), 0u, 2u);
	EXPECT_EQ(Saved([&](FSerializer& arc) { sounds->WriteValue(arc, "m", noSound.address()); }), "{\"m\":{\"\":2}}");
}

TEST_F(MapSaveKeys, TextureKeysAreSavedByNameAndUse)
{
	const FTextureID wall = TexMan.AddGameTexture(std::make_unique<FGameTexture>("MAPWALL", ETextureType::Wall));
	const FTextureID flat = TexMan.AddGameTexture(std::make_unique<FGameTexture>("MAPWALL", ETextureType::Flat));
	PMap* type = NewMap(BuiltinTextureID, BuiltinInt32);
	TypedValue<FMap_I32_I32> map(type);
	MapInsert(map.get(), uint32_t(wall.GetIndex()), 1u);
	MapInsert(map.get(), uint32_t(flat.GetIndex()), 2u);
	MapInsert(map.get(), 0u, 3u);
	MapInsert(map.get(), uint32_t(-1), 4u);
	const std::string json = Saved([&](FSerializer& arc) { type->WriteValue(arc, "m", map.address()); });
	for (const char* member : { "\"MAPWALL:1\":1", "\"MAPWALL:2\":2", "\"null\":3", "\"invalid\":4" })
	{
		EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
	}

	TypedValue<FMap_I32_I32> loaded(type);
	ASSERT_TRUE(Load(type, json, "m", loaded.address()));
	EXPECT_EQ(MapCountUsed(loaded.get()), 4u);
	EXPECT_EQ(MapGetIfExists(loaded.get(), uint32_t(wall.GetIndex())), 1u);
	EXPECT_EQ(MapGetIfExists(loaded.get(), uint32_t(flat.GetIndex())), 2u);
	EXPECT_EQ(MapGetIfExists(loaded.get(), 0u), 3u);
	EXPECT_EQ(MapGetIfExists(loaded.get(), uint32_t(-1)), 4u);

	// An id past the table has no texture to name.
	TypedValue<FMap_I32_I32> beyond(type);
	MapInsert(beyond.get(), 9999u, 5u);
	EXPECT_EQ(Saved([&](FSerializer& arc) { type->WriteValue(arc, "m", beyond.address()); }), "{\"m\":{\"null\":5}}");

	// A texture that went away loads as the default texture, with a message.
	symtest::TextCapture capture;
	TypedValue<FMap_I32_I32> gone(type);
	ASSERT_TRUE(Load(type, "{\"m\":{\"GONE:0x1\":6}}", "m", gone.address()));
	EXPECT_EQ(MapGetIfExists(gone.get(), uint32_t(TexMan.GetDefaultTexture().GetIndex())), 6u);
	EXPECT_NE(capture.Text().find("Unknown texture: \"GONE\""), std::string::npos);
}

// A texture made for a lump goes by the lump's name, which finds it again in
// another session; one that merely reads a lump keeps its own name.
TEST_F(MapSaveKeys, LumpTexturesAreSavedByTheLumpsName)
{
	const int lump = fileSystem.AddFromBuffer("MAPLUMP.png", "x", 1, -1, 0);
	ASSERT_GE(lump, 0);
	fileSystem.InitHashChains();
	const char* lumpName = fileSystem.GetFileFullName(lump);
	ASSERT_NE(lumpName, nullptr);
	auto linked = std::make_unique<FGameTexture>(std::make_unique<FTexture>(8, 8, lump), "", ETextureType::Sprite);
	FGameTexture* linkedTexture = linked.get();
	const FTextureID linkedId = TexMan.AddGameTexture(std::move(linked));
	TexMan.SetLinkedTexture(lump, linkedTexture);
	const FTextureID namedId = TexMan.AddGameTexture(
		std::make_unique<FGameTexture>(std::make_unique<FTexture>(8, 8, lump), "OWNNAME", ETextureType::Wall));

	PMap* type = NewMap(BuiltinTextureID, BuiltinInt32);
	TypedValue<FMap_I32_I32> map(type);
	MapInsert(map.get(), uint32_t(linkedId.GetIndex()), 1u);
	MapInsert(map.get(), uint32_t(namedId.GetIndex()), 2u);
	const std::string json = Saved([&](FSerializer& arc) { type->WriteValue(arc, "m", map.address()); });
	EXPECT_NE(json.find("\"" + std::string(lumpName) + ":3\":1"), std::string::npos) << json;
	EXPECT_NE(json.find("\"OWNNAME:1\":2"), std::string::npos) << json;
	TexMan.DeleteAll();
	fileSystem.DeleteAll();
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
