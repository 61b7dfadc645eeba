// Sound ids in saved data: numbers, or names where sound tables may differ.
#include <gtest/gtest.h>
#include "support/sound_table.h"

#include <string>

#include "../../../objects/objects_support.h"
#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_serializer.h"
#include "objects/serializer.h"

namespace
{

using objectstest::Finish;
using objectstest::PrintCapture;

TEST(FSerializerValues, SoundIdsAsNumbersOrAsPortableNames)
{
	testsupport::ResetSoundTable();
	const FSoundID pistol(testsupport::DefineSound("weapons/pistol"));
	const FSoundID none;

	// Plain serializers write the id itself, even when it equals the default.
	FSerializer numeric;
	numeric.OpenWriter();
	FSoundID value = pistol, defaultValue = pistol;
	Serialize(numeric, "s", value, &defaultValue);
	EXPECT_EQ(Finish(numeric), "{\"s\":" + std::to_string(pistol.index()) + "}");

	// Savegames write names, so a different sound table reads them right.
	FSerializer portable;
	portable.soundNamesAreUnique = true;
	portable.OpenWriter();
	FSoundID named = pistol, empty = none;
	Serialize(portable, "a", named, (FSoundID*)nullptr);
	Serialize(portable, "b", empty, (FSoundID*)nullptr);
	const std::string json = Finish(portable);
	EXPECT_EQ(json, "{\"a\":\"weapons/pistol\",\"b\":\"\"}");

	testsupport::ResetSoundTable();
	testsupport::DefineSound("misc/other");
	const int reloaded = testsupport::DefineSound("weapons/pistol");
	FSerializer reader;
	reader.soundNamesAreUnique = true;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	FSoundID a(99), b(99);
	Serialize(reader, "a", a, (FSoundID*)nullptr);
	Serialize(reader, "b", b, (FSoundID*)nullptr);
	EXPECT_EQ(a.index(), reloaded);
	EXPECT_EQ(b.index(), 0);
	EXPECT_EQ(reader.mErrors, 0);

	// A number where a name belongs is a counted warning and no sound.
	FSoundID wrong(5);
	{
		const std::string bad = "{\"k\":7}";
		PrintCapture capture;
		FSerializer badReader;
		badReader.soundNamesAreUnique = true;
		ASSERT_TRUE(badReader.OpenReader(bad.data(), bad.size()));
		Serialize(badReader, "k", wrong, (FSoundID*)nullptr);
		EXPECT_EQ(capture.Text(), "\x1cGstring type expected for 'k'\n");
		EXPECT_EQ(badReader.mErrors, 1);
		badReader.mErrors = 0;
	}
	EXPECT_EQ(wrong.index(), 0);
	testsupport::ResetSoundTable();
}

}
