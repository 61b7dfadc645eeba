#include <gtest/gtest.h>

#include "game/game_main.h"
#include "game/window_title.h"

TEST(GameMainTest, WarpChoosesTheStartMap)
{
	struct Case
	{
		bool mapsNamedMAPxx;
		const char* first;
		const char* second;
		const char* expected;
	};
	const Case cases[] = {
		{false, "3", nullptr, "E1M3"},
		{false, "2", "4", "E2M4"},
		// A map number outside 1..9 means the single value named the map.
		{false, "2", "12", "E1M2"},
		{true, "7", nullptr, "MAP07"},
		{true, "7", "3", "MAP07"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(D_WarpMapName(c.mapsNamedMAPxx, c.first, c.second).GetChars(), c.expected)
			<< c.first << " " << (c.second ? c.second : "");
}

TEST(GameMainTest, WindowTitleLosesColourEscapes)
{
	struct Case
	{
		const char* text;
		const char* expected;
	};
	const Case cases[] = {
		{"Free\x1c[Red]doom", "Freedoom"},
		{"\x1c" "APlain", "Plain"},
		{"Open\x1c[Red", "Open"},
		{"Tail\x1c", "Tail"},
		{"No escapes", "No escapes"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(StripColorEscapes(c.text).GetChars(), c.expected) << c.text;
}
