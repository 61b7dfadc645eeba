#include <vector>

#include <gtest/gtest.h>

#include "console/command_buffer.h"
#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/stat_display.h"
#include "draw2d/video.h"
#include "support/fake_frame_buffer.h"
#include "utility/stats.h"

namespace
{

class TextStat : public FStat
{
public:
	TextStat(const char* name, const char* text) : FStat(name), text(text) {}
	FString GetStats() override { return text; }
	FString text;
};

class StatsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		previousFont = NewConsoleFont;
		previousScreen = activeFrameBuffer;
		NewConsoleFont = &font;
		activeFrameBuffer = &frame;
	}
	void TearDown() override
	{
		NewConsoleFont = previousFont;
		activeFrameBuffer = previousScreen;
		con_scale = 4;
	}

	// Height 9, so a line takes 10.
	FFont font{"console", 9, 8};
	testsupport::FakeFrameBuffer frame{640, 480};
	F2DDrawer drawer{640, 480};

private:
	FFont* previousFont = nullptr;
	DFrameBuffer* previousScreen = nullptr;
};

}

TEST_F(StatsTest, ActiveStatisticsStackUpFromTheBottomLeft)
{
	struct Case
	{
		int scale;
		double x;
		int virtualWidth;
		int virtualHeight;
		int drawerWidth;
		int drawerHeight;
	};
	// The console scale is half the setting, as far as the drawer holds a
	// 640x400 layout; the virtual screen is the real screen's.
	const Case cases[] = {
		{4, 5, 640, 480, 640, 480},
		{4, 2, 320, 240, 1280, 960},
		{6, 1, 213, 160, 2560, 1920},
	};
	TextStat older("older", "one\n");
	TextStat empty("empty", "");
	TextStat inactive("inactive", "never");
	TextStat newest("newest", "a\nb\nc");
	older.ToggleStat();
	empty.ToggleStat();
	newest.ToggleStat();
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.scale);
		con_scale = test.scale;
		drawer.SetSize(test.drawerWidth, test.drawerHeight);
		drawer.Clear();
		PrintStat(&drawer);
		const std::vector<F2DCommand>& commands = drawer.Commands();
		ASSERT_EQ(commands.size(), 2u);
		// Registry order, newest first, from the bottom edge up.
		const int bottom = test.drawerHeight / (640 / test.virtualWidth);
		EXPECT_EQ(commands[0].text, U"a\nb\nc");
		EXPECT_EQ(commands[0].y, bottom - 30);
		EXPECT_EQ(commands[1].text, U"one\n");
		EXPECT_EQ(commands[1].y, bottom - 40);
		for (const F2DCommand& command : commands)
		{
			EXPECT_EQ(command.x, test.x);
			EXPECT_EQ(command.colorRange, CR_GREEN);
			EXPECT_EQ(command.parms.virtualWidth, test.virtualWidth);
			EXPECT_EQ(command.parms.virtualHeight, test.virtualHeight);
			EXPECT_TRUE(command.parms.preserveAspect);
		}
	}
}

TEST_F(StatsTest, NothingIsDrawnWithoutDrawerOrFont)
{
	TextStat shown("shown", "text");
	shown.ToggleStat();
	PrintStat(nullptr);
	NewConsoleFont = nullptr;
	PrintStat(&drawer);
	EXPECT_TRUE(drawer.Commands().empty());
}
