// Script values that stand for sounds, textures and fonts, saved through the
// owners' entries of ScriptResourceHooks: fakes stand in for the sound engine,
// the texture manager and the 2D drawer, which this program does not link.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "map_test_support.h"
#include "objects/serializer.h"
#include "scripting/vm/resource_hooks.h"

namespace
{

using maptest::MapWorld;
using maptest::Saved;
using maptest::TypedValue;

// Reads the member "k" (or "m") of a document with the type.
void Read(const PType* type, const std::string& json, const char* key, void* value)
{
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	type->ReadValue(reader, key, value);
	reader.mErrors = 0;
	reader.Close();
}

// The fake owners' tables: sound 2 is "misc/chat", texture 7 is "WALL" of use
// 1, and one font.
const char* const FakeSounds[] = { "", "misc/first", "misc/chat" };
alignas(8) uint8_t FakeFontBytes[128];
FFont* const FakeFont = reinterpret_cast<FFont*>(FakeFontBytes);

void InstallFakeOwners()
{
	ScriptResourceHooks.SoundName = [](int id) {
		return id >= 1 && id < 3 ? FName(FakeSounds[id]) : FName(NAME_None);
	};
	ScriptResourceHooks.FindSound = [](const char* name) {
		for (int id = 1; id < 3; id++)
		{
			if (strcmp(name, FakeSounds[id]) == 0)
			{
				return id;
			}
		}
		return 0;
	};
	ScriptResourceHooks.NumSounds = [] { return 3; };
	// Saved as the id plus 1000, so that the hook's form is told apart from
	// the plain number.
	ScriptResourceHooks.SerializeTexture = [](FSerializer& arc, const char* key, int& index) {
		int stored = index + 1000;
		arc(key, stored);
		index = stored - 1000;
	};
	ScriptResourceHooks.TextureKeyText = [](int index, FString& text) {
		if (index != 7)
		{
			return false;
		}
		text = "WALL:1";
		return true;
	};
	ScriptResourceHooks.TextureKeyFromText = [](const FString& text, uint32_t& key) {
		if (text.Compare("WALL:1") != 0)
		{
			return false;
		}
		key = 7;
		return true;
	};
	ScriptResourceHooks.FontName = [](const FFont*) { return FName("FakeFont"); };
	ScriptResourceHooks.FindFont = [](const char* name) { return strcmp(name, "FakeFont") == 0 ? FakeFont : nullptr; };
}

class ScriptResources : public MapWorld
{
protected:
	void SetUp() override
	{
		MapWorld::SetUp();
		saved = ScriptResourceHooks;
		ScriptResourceHooks = ScriptResourceCallbacks();
	}

	void TearDown() override
	{
		ScriptResourceHooks = saved;
		MapWorld::TearDown();
	}

	ScriptResourceCallbacks saved;
};

TEST_F(ScriptResources, ValuesGoThroughTheirOwnersOrNameNothing)
{
	const PType* font = NewPointer(NewStruct("Font", nullptr, true), false);
	struct Case
	{
		const char* what;
		bool owners;
		const PType* type;
		int value;
		const char* json;
		int readBack;
	};
	const Case cases[] = {
		{ "a sound by name", true, BuiltinSound, 2, "{\"k\":\"misc/chat\"}", 2 },
		{ "no sound", true, BuiltinSound, 0, "{\"k\":\"\"}", 0 },
		{ "a sound past the table", true, BuiltinSound, 9, "{\"k\":\"None\"}", 0 },
		{ "a sound without the sound engine", false, BuiltinSound, 2, "{\"k\":\"None\"}", 0 },
		{ "a texture in the owner's form", true, BuiltinTextureID, 7, "{\"k\":1007}", 7 },
		{ "a texture without the texture manager", false, BuiltinTextureID, 7, "{}", 0 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		ScriptResourceHooks = ScriptResourceCallbacks();
		if (c.owners)
		{
			InstallFakeOwners();
		}
		const std::string json = Saved([&](FSerializer& arc) { c.type->WriteValue(arc, "k", &c.value); });
		EXPECT_EQ(json, c.json);
		int back = -5;
		Read(c.type, json, "k", &back);
		EXPECT_EQ(back, c.readBack);
	}

	struct FontCase
	{
		bool owners;
		FFont* value;
		const char* json;
		FFont* readBack;
	};
	const FontCase fontCases[] = {
		{ true, FakeFont, "{\"k\":\"FakeFont\"}", FakeFont },
		{ true, nullptr, "{\"k\":\"None\"}", nullptr },
		{ false, FakeFont, "{\"k\":\"None\"}", nullptr },
	};
	for (const FontCase& c : fontCases)
	{
		ScriptResourceHooks = ScriptResourceCallbacks();
		if (c.owners)
		{
			InstallFakeOwners();
		}
		const std::string json = Saved([&](FSerializer& arc) { font->WriteValue(arc, "k", &c.value); });
		EXPECT_EQ(json, c.json);
		FFont* back = FakeFont;
		Read(font, json, "k", &back);
		EXPECT_EQ(back, c.readBack) << json;
	}
}

TEST_F(ScriptResources, SoundAndTextureMapKeysAreSavedByTheOwnersNames)
{
	PMap* sounds = NewMap(BuiltinSound, BuiltinInt32);
	PMap* textures = NewMap(BuiltinTextureID, BuiltinInt32);
	struct Case
	{
		const char* what;
		bool owners;
		PMap* type;
		uint32_t key;
		const char* json;
		bool readable;
	};
	const Case cases[] = {
		{ "a sound key", true, sounds, 2, "{\"m\":{\"misc/chat\":1}}", true },
		{ "a texture key", true, textures, 7, "{\"m\":{\"WALL:1\":1}}", true },
		{ "a texture id without a texture", true, textures, 5, "{\"m\":{\"null\":1}}", false },
		// The map keeps these two forms itself, texture manager or not.
		{ "the null texture", false, textures, 0, "{\"m\":{\"null\":1}}", true },
		{ "an invalid texture", false, textures, uint32_t(-1), "{\"m\":{\"invalid\":1}}", true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		ScriptResourceHooks = ScriptResourceCallbacks();
		if (c.owners)
		{
			InstallFakeOwners();
		}
		TypedValue<FMap_I32_I32> map(c.type);
		MapInsert(map.get(), c.key, 1u);
		const std::string json = Saved([&](FSerializer& arc) { c.type->WriteValue(arc, "m", map.address()); });
		EXPECT_EQ(json, c.json);
		TypedValue<FMap_I32_I32> loaded(c.type);
		Read(c.type, json, "m", loaded.address());
		if (c.readable)
		{
			EXPECT_EQ(MapGetIfExists(loaded.get(), c.key), 1u);
		}
	}

	// Without the texture manager a named texture key cannot be read back.
	ScriptResourceHooks = ScriptResourceCallbacks();
	TypedValue<FMap_I32_I32> unread(textures);
	Read(textures, "{\"m\":{\"WALL:1\":1}}", "m", unread.address());
	EXPECT_EQ(MapCountUsed(unread.get()), 0u);
}

} // namespace
