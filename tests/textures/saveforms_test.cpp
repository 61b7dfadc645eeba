// Script values of type TextureID in saved data go through the texture
// serializer.
#include <gtest/gtest.h>

#include <string>

#include "../objects/objects_support.h"
#include "objects/serializer.h"
#include "scripting/vm/types.h"

namespace
{

using SaveForms = objectstest::TypeRegistryTest;

TEST_F(SaveForms, IdTypesGoThroughTheSerializersOwnForms)
{
	struct Case
	{
		PType* type;
		int value;
		const char* json;
	};
	const Case cases[] = {
		{ BuiltinTextureID, -1, "{\"k\":null}" },
		{ BuiltinTextureID, 0, "{\"k\":0}" },
		// The plain serializer keeps sprite numbers as numbers; the level
		// serializer turns them into names.
		{ BuiltinSpriteID, 12, "{\"k\":12}" },
		{ BuiltinSound, 0, "{\"k\":\"\"}" },
		{ BuiltinSound, -3, "{\"k\":\"\"}" },
	};
	for (const Case& c : cases)
	{
		const std::string json = WriteOne(c.type, &c.value);
		EXPECT_EQ(json, c.json) << c.type->DescriptiveName() << " " << c.value;
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		int back = 99;
		EXPECT_TRUE(c.type->ReadValue(reader, "k", &back)) << json;
		EXPECT_EQ(back, c.value < 0 && c.type == BuiltinSound ? 0 : c.value) << json;
		reader.Close();
	}

	// Absent keys leave the temporary at 0 for sprites and textures, and read
	// nothing for sounds.
	const char* empty = "{}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(empty, 2));
	int sprite = 5;
	int texture = 5;
	int sound = 5;
	EXPECT_TRUE(BuiltinSpriteID->ReadValue(reader, "k", &sprite));
	EXPECT_TRUE(BuiltinTextureID->ReadValue(reader, "k", &texture));
	EXPECT_FALSE(BuiltinSound->ReadValue(reader, "k", &sound));
	EXPECT_EQ(sprite, 0);
	EXPECT_EQ(texture, 0);
	EXPECT_EQ(sound, 5);
	reader.Close();
}

}
