// Script font pointers in saved data travel by the font's name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../objects/objects_support.h"
#include "draw2d/font.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"

namespace
{

using SaveForms = objectstest::TypeRegistryTest;

TEST_F(SaveForms, FontPointersTravelByName)
{
	InitImports();
	const PType* fontPointer = NewPointer(NewStruct("Font", nullptr, true), false);
	FFont small("SaveFormsSmall", 8, 8);
	struct Case { FFont* font; const char* json; FFont* readBack; };
	const Case cases[] = {
		{ &small, "{\"k\":\"SaveFormsSmall\"}", &small },
		{ nullptr, "{\"k\":\"None\"}", nullptr },
	};
	for (const Case& c : cases)
	{
		FFont* value = c.font;
		const std::string json = WriteOne(fontPointer, &value);
		EXPECT_EQ(json, c.json);
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		FFont* read = &small;
		fontPointer->ReadValue(reader, "k", &read);
		EXPECT_EQ(read, c.readBack) << c.json;
		reader.Close();
	}
	// A font that no longer exists reads back as none.
	const char* text = "{\"k\":\"SaveFormsGone\"}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(text, strlen(text)));
	FFont* read = &small;
	fontPointer->ReadValue(reader, "k", &read);
	EXPECT_EQ(read, nullptr);
	reader.Close();
}

}
