// Script maps keyed by texture ids save their keys by the texture's name and
// use.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../scripting/vm/map_test_support.h"
#include "filesystem/filesystem.h"
#include "objects/serializer.h"
#include "textures/textures.h"

namespace
{

using maptest::MapWorld;
using maptest::TypedValue;
using maptest::Load;
using maptest::Saved;

class MapSaveKeys : public MapWorld
{
protected:
	void TearDown() override
	{
		TexMan.DeleteAll();
		MapWorld::TearDown();
	}
};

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

}
