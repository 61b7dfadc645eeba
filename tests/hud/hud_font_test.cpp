#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "hud/status_bar_core.h"
#include "hud_world.h"
#include "objects/serializer.h"

using sbartest::FixedFont;

namespace
{

class HUDFontSaves : public nativetest::NativeWorld
{
};

TEST_F(HUDFontSaves, TheFontTravelsByName)
{
	FixedFont font;
	auto* saved = new DHUDFont(&font, 4, Mono_CellRight, 1, 2);
	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	saved->Serialize(writer);
	const std::string json = writer.GetOutput();
	// Names keep the spelling they were first entered with.
	std::string lowered = json;
	for (char& c : lowered)
	{
		c = char(tolower(uint8_t(c)));
	}
	const size_t namePos = lowered.find("\"font\":\"sbartestfont\"");
	ASSERT_NE(namePos, std::string::npos) << json;

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	auto* loaded = new DHUDFont;
	loaded->Serialize(reader);
	reader.Close();
	EXPECT_EQ(loaded->mFont, &font);
	EXPECT_EQ(loaded->mCharSpacing, 4);
	EXPECT_EQ(loaded->mMonoMode, Mono_CellRight);
	EXPECT_EQ(loaded->mShadowOffsetX, 1);
	EXPECT_EQ(loaded->mShadowOffsetY, 2);

	// A font that is gone by the time the game is loaded reads as none.
	std::string renamed = json;
	renamed.replace(namePos + 8, 12, "SbarGoneFont");
	FSerializer second;
	ASSERT_TRUE(second.OpenReader(renamed.data(), renamed.size()));
	auto* orphan = new DHUDFont(&font, 0, Mono_Off, 0, 0);
	orphan->Serialize(second);
	second.Close();
	EXPECT_EQ(orphan->mFont, nullptr);
}


}
