// Script maps keyed by names or sounds save their keys by name.

#include <gtest/gtest.h>
#include "support/sound_table.h"

#include <functional>
#include <string>

#include "../../../scripting/vm/map_test_support.h"
#include "common/audio/sound/sound_engine.h"
#include "objects/serializer.h"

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
		testsupport::ResetSoundTable();
		MapWorld::TearDown();
	}
};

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

	testsupport::DefineSound("misc/first");
	const int chat = testsupport::DefineSound("misc/chat");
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

}
