#include <gtest/gtest.h>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "game/game_main.h"
#include "utility/arguments.h"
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

TEST(GameMainTest, DebugRestartReplacesTheGameArguments)
{
	const char* words[] = {"velmor", "-iwad", "a.wad", "-skill", "3", "-nomonsters"};
	FArgs arguments(6, const_cast<char**>(words));
	FArgs* saved = Args;
	Args = &arguments;
	wantToRestart = false;
	// During the start-up commands wait for its end; the loop runs them.
	const gamestate_t savedState = gamestate;
	gamestate = GS_FULLCONSOLE;
	C_DoCommand("debug_restart -iwad b.wad");
	gamestate = savedState;
	ASSERT_EQ(Args->NumArgs(), 4);
	EXPECT_STREQ(Args->GetArg(1), "-nomonsters");
	EXPECT_STREQ(Args->GetArg(2), "-iwad");
	EXPECT_STREQ(Args->GetArg(3), "b.wad");
	EXPECT_TRUE(wantToRestart);
	wantToRestart = false;
	Args = saved;
}
