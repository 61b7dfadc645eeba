#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dispatch.h"
#include "console_fakes.h"
#include "support/print_capture.h"
#include "console/printf.h"

namespace
{
using ConsoleStateTest = ConsoleTest;

TEST_F(ConsoleStateTest, TitleLoopAsksForTheFullConsole)
{
	gamestate = GS_DEMOSCREEN;
	C_ToggleConsole();
	EXPECT_EQ(HookLog::fullConsoleRequests, 1);
	EXPECT_EQ(HookLog::toggled, std::vector<int>{1});
	EXPECT_EQ(ConsoleState, c_up) << "the pane does not slide";

	// Without hooks nothing is called and nothing breaks.
	SystemHooks.ToggleFullConsole = nullptr;
	SystemHooks.System_ConsoleToggled = nullptr;
	C_ToggleConsole();
	EXPECT_EQ(ConsoleState, c_up);
}

TEST_F(ConsoleStateTest, FullConsoleAndStartupCannotBeClosed)
{
	for (gamestate_t state : {GS_FULLCONSOLE, GS_STARTUP})
	{
		gamestate = GS_DEMOSCREEN;
		C_FullConsole();
		EXPECT_EQ(gamestate, GS_FULLCONSOLE);
		EXPECT_EQ(ConsoleState, c_down);
		EXPECT_EQ(ConsoleBottom, 480);
		gamestate = state;
		C_ToggleConsole();
		C_HideConsole();
		if (state == GS_FULLCONSOLE)
		{
			EXPECT_EQ(ConsoleState, c_down);
			EXPECT_EQ(ConsoleBottom, 480);
		}
		else
		{
			// Start-up refuses the toggle, but hiding works there.
			EXPECT_EQ(ConsoleState, c_up);
			EXPECT_EQ(ConsoleBottom, 0);
		}
	}
	EXPECT_TRUE(HookLog::toggled.empty());
	EXPECT_EQ(notify.clears, 0);
}

TEST_F(ConsoleStateTest, IntroIgnoresTheToggle)
{
	gamestate = GS_INTRO;
	C_ToggleConsole();
	EXPECT_EQ(ConsoleState, c_up);
	EXPECT_EQ(HookLog::fullConsoleRequests, 0);
	EXPECT_TRUE(HookLog::toggled.empty());
}

TEST_F(ConsoleStateTest, PaneSlidesEightPercentPerTic)
{
	drawer.SetSize(1920, 1080);
	C_ToggleConsole();
	EXPECT_EQ(ConsoleState, c_falling);
	std::vector<int> bottoms;
	while (ConsoleState == c_falling && bottoms.size() < 20)
	{
		C_Ticker();
		bottoms.push_back(ConsoleBottom);
	}
	EXPECT_EQ(bottoms, (std::vector<int>{86, 172, 258, 344, 430, 516, 540}));
	EXPECT_EQ(ConsoleState, c_down);

	C_ToggleConsole();
	EXPECT_EQ(ConsoleState, c_rising);
	EXPECT_EQ(notify.clears, 1);
	int tics = 0;
	while (ConsoleState == c_rising && tics < 20)
	{
		C_Ticker();
		tics++;
	}
	EXPECT_EQ(tics, 7);
	EXPECT_EQ(ConsoleBottom, 0);
	EXPECT_EQ(ConsoleState, c_up);
	EXPECT_EQ(HookLog::toggled, (std::vector<int>{2, 3}));
	EXPECT_EQ(notify.ticks, 14);
}

TEST_F(ConsoleStateTest, FallingConsoleCanBeClosedAndRisingReopened)
{
	C_ToggleConsole();
	C_Ticker();
	C_ToggleConsole();
	EXPECT_EQ(ConsoleState, c_rising);
	C_ToggleConsole();
	EXPECT_EQ(ConsoleState, c_falling);
}

TEST_F(ConsoleStateTest, MenuOrChatKeepTheConsoleFromOpening)
{
	menuactive = MENU_On;
	C_ToggleConsole();
	EXPECT_NE(ConsoleState, c_falling);
	menuactive = 0;
	ConsoleState = c_up;
	ChatInputActive = 1;
	C_ToggleConsole();
	EXPECT_NE(ConsoleState, c_falling);
}

TEST_F(ConsoleStateTest, OpeningForgetsTheHistoryPosition)
{
	ConsoleState = c_down;
	ConsoleInput.SetString("first");
	event_t enter;
	enter.type = EV_GUI_Event;
	enter.subtype = EV_GUI_KeyDown;
	enter.data1 = GK_RETURN;
	{
		PrintCapture capture;
		C_Responder(&enter);
	}
	event_t up = enter;
	up.data1 = GK_UP;
	C_Responder(&up);
	EXPECT_STREQ(ConsoleInput.GetText().GetChars(), "first");
	ConsoleState = c_up;
	C_ToggleConsole();
	ConsoleState = c_down;
	ConsoleInput.SetString("");
	C_Responder(&up);
	// Browsing starts over at the newest entry rather than going older.
	EXPECT_STREQ(ConsoleInput.GetText().GetChars(), "first");
}

TEST_F(ConsoleStateTest, AdjustBottomFollowsTheScreen)
{
	struct Case
	{
		gamestate_t state;
		uint8_t console;
		int bottomBefore;
		int bottomAfter;
	};
	const Case cases[] = {
		{GS_FULLCONSOLE, c_down, 100, 480},
		{GS_STARTUP, c_up, 0, 480},
		{GS_LEVEL, c_down, 100, 240},
		{GS_LEVEL, c_falling, 300, 240},
		{GS_LEVEL, c_falling, 100, 100},
		{GS_LEVEL, c_up, 0, 0},
	};
	for (const Case& c : cases)
	{
		gamestate = c.state;
		ConsoleState = c.console;
		ConsoleBottom = c.bottomBefore;
		C_AdjustBottom();
		EXPECT_EQ(ConsoleBottom, c.bottomAfter) << "state " << c.state << " console " << int(c.console);
	}
}

TEST_F(ConsoleStateTest, NewModeSizesTheTextAndTheInputLine)
{
	VideoActive = false;
	frame.SetSize(800, 600);
	delete conbuffer;
	conbuffer = nullptr;
	C_NewModeAdjust();
	EXPECT_TRUE(VideoActive);
	EXPECT_EQ(ConsoleTextWidth, 784);
	EXPECT_EQ(ConsoleInput.columns, 784 / 8);
	EXPECT_NE(conbuffer, nullptr);
	EXPECT_EQ(notify.clears, 1);

	CurrentConsoleFont = nullptr;
	C_NewModeAdjust();
	EXPECT_EQ(ConsoleInput.columns, 784 / 9) << "the console font's 9-pixel cells before the font is made";
}

TEST_F(ConsoleStateTest, BackgroundChoice)
{
	const FTextureID flat = TexMan.AddGameTexture(std::make_unique<FGameTexture>("FLOOR7_2", ETextureType::Flat));

	C_InitConback(flat, true, 0.25);
	EXPECT_EQ(ConsoleBackShade, 0xBF000000u);
	EXPECT_TRUE(ConsoleBottomLine);
	EXPECT_FALSE(ConsoleBackTexture.Exists());
	EXPECT_EQ(ConsoleBackFlat, flat);

	C_InitConback(flat, false, 0.5);
	EXPECT_EQ(ConsoleBackTexture, flat);
	EXPECT_EQ(ConsoleBackShade, 0x7F000000u);

	const FTextureID picture =
		TexMan.AddGameTexture(std::make_unique<FGameTexture>("conback", ETextureType::MiscPatch));
	C_InitConback(flat, true, 0.25);
	EXPECT_EQ(ConsoleBackTexture, picture);
	EXPECT_EQ(ConsoleBackShade, 0u);
	EXPECT_FALSE(ConsoleBottomLine);
}

TEST_F(ConsoleStateTest, ConbackOfAnotherUseTypeIsFoundToo)
{
	const FTextureID picture = TexMan.AddGameTexture(std::make_unique<FGameTexture>("CONBACK", ETextureType::Wall));
	C_InitConback(FTextureID(-1), true, 0.25);
	EXPECT_EQ(ConsoleBackTexture, picture);
}

TEST_F(ConsoleStateTest, ClosedConsoleInPlayAndAtTheTitleDrawsTheNotifyLines)
{
	C_DrawConsole();
	EXPECT_EQ(notify.draws, 1);
	EXPECT_TRUE(drawer.Commands().empty());

	gamestate = GS_DEMOSCREEN;
	C_DrawConsole();
	EXPECT_EQ(notify.draws, 2);

	gamestate = GS_FINALE;
	C_DrawConsole();
	EXPECT_EQ(notify.draws, 2);
}

TEST_F(ConsoleStateTest, DrawsEachKindOfBackground)
{
	ConsoleState = c_down;
	ConsoleBottom = 240;
	const FTextureID flat = TexMan.AddGameTexture(std::make_unique<FGameTexture>("FLAT", ETextureType::Flat));

	// Plain translucent black.
	C_DrawConsole();
	ASSERT_FALSE(drawer.Commands().empty());
	const F2DCommand& quad = drawer.Commands()[0];
	EXPECT_EQ(quad.type, F2DCommand::ColorQuad);
	EXPECT_EQ(quad.right, 640);
	EXPECT_EQ(quad.bottom, 240);
	EXPECT_EQ(quad.color.d, 0xBF000000u);

	// The tiled flat, shaded, with the line under the pane.
	drawer.Clear();
	C_InitConback(flat, true, 0.25);
	C_DrawConsole();
	ASSERT_GE(drawer.Commands().size(), 2u);
	const F2DCommand& fill = drawer.Commands()[0];
	EXPECT_EQ(fill.type, F2DCommand::FlatFill);
	EXPECT_EQ(fill.top, 240 - 480);
	EXPECT_EQ(fill.bottom, 240);
	EXPECT_EQ(fill.style, STYLE_Shaded);
	EXPECT_EQ(fill.color.d, 0xBF404040u);
	EXPECT_EQ(fill.flat, TexMan.GetGameTexture(flat));
	const F2DCommand& line = drawer.Commands()[1];
	EXPECT_EQ(line.type, F2DCommand::ColorQuad);
	EXPECT_EQ(line.top, 240);
	EXPECT_EQ(line.bottom, 241);
	EXPECT_EQ(line.color.d, 0xFF000000u);

	// The picture, stretched over the drawer.
	drawer.Clear();
	const FTextureID picture =
		TexMan.AddGameTexture(std::make_unique<FGameTexture>("CONBACK", ETextureType::MiscPatch));
	C_InitConback(flat, true, 0.25);
	con_alpha = 0.5f;
	C_DrawConsole();
	const F2DCommand& texture = drawer.Commands()[0];
	EXPECT_EQ(texture.type, F2DCommand::Texture);
	EXPECT_EQ(texture.texture, picture);
	EXPECT_EQ(texture.y, 240 - 480);
	EXPECT_EQ(texture.parms.targetWidth, 640);
	EXPECT_EQ(texture.parms.targetHeight, 480);
	EXPECT_DOUBLE_EQ(texture.parms.opacity, 0.5);
	EXPECT_FALSE(texture.parms.masked);

	// The full console draws neither picture nor flat.
	drawer.Clear();
	gamestate = GS_FULLCONSOLE;
	C_DrawConsole();
	EXPECT_EQ(drawer.Commands()[0].type, F2DCommand::ColorQuad);
}

TEST_F(ConsoleStateTest, TextRowsStopAtTheOldestLine)
{
	ConsoleState = c_down;
	ConsoleBottom = 240;
	AddLines(3);
	CursorBlinkTime = UINT64_MAX;
	CursorVisible = false;

	// h 240, F 10: 22 rows would crowd the input line, so 21 rows raised by
	// half a line; the newest line is drawn first, in the bottom row.
	C_DrawConsole();
	std::vector<ConsoleTest::DrawnText> texts = TextsDrawn();
	std::vector<std::pair<std::string, double>> lines;
	for (const auto& text : texts)
	{
		if (text.x == 8 && text.text.rfind("\x1c" "B", 0) == 0)
		{
			lines.emplace_back(text.text, text.y);
			EXPECT_EQ(text.colorRange, CR_TAN);
		}
	}
	EXPECT_EQ(lines, (std::vector<std::pair<std::string, double>>{
		{"\x1c" "Bline 2", 205}, {"\x1c" "Bline 1", 195}, {"\x1c" "Bline 0", 185}}));
	// The input line below the rows, with its prompt.
	EXPECT_EQ(texts.back().y, 240 - 20 - 4);

	// Scrolled back to one line before the oldest: the oldest stands alone.
	drawer.Clear();
	ScrollBackOffset = 2;
	C_DrawConsole();
	texts = TextsDrawn();
	int rowTexts = 0;
	for (const auto& text : texts)
	{
		if (text.x == 8 && text.text.rfind("\x1c" "B", 0) == 0)
		{
			rowTexts++;
			EXPECT_EQ(text.text, "\x1c" "Bline 0");
			EXPECT_EQ(text.y, 205);
		}
	}
	EXPECT_EQ(rowTexts, 1);
	EXPECT_EQ(texts.back().text, "\n") << "the marker of a scrolled view";

	// At the oldest end nothing of the scroll-back shows and the marker
	// changes.
	drawer.Clear();
	ScrollBackOffset = 3;
	C_DrawConsole();
	texts = TextsDrawn();
	for (const auto& text : texts)
	{
		EXPECT_FALSE(text.x == 8 && text.text.rfind("\x1c" "B", 0) == 0) << text.text;
	}
	ASSERT_FALSE(texts.empty());
	EXPECT_EQ(texts.back().text, "\x0c");
	EXPECT_EQ(texts.back().x, 0);
	EXPECT_EQ(texts.back().colorRange, CR_GREEN);
}

TEST_F(ConsoleStateTest, DrawingFormatsOnlyNewOutput)
{
	ConsoleState = c_down;
	ConsoleBottom = 240;
	AddLines(100);
	C_DrawConsole();
	EXPECT_EQ(conbuffer->GetLinesBrokenLastFormat(), 100u);
	C_DrawConsole();
	EXPECT_EQ(conbuffer->GetLinesBrokenLastFormat(), 0u);
	AddLines(1);
	C_DrawConsole();
	EXPECT_EQ(conbuffer->GetLinesBrokenLastFormat(), 1u);
}

TEST_F(ConsoleStateTest, ScaledConsoleDrawsInAVirtualScreen)
{
	ConsoleState = c_down;
	ConsoleBottom = 480;
	gamestate = GS_FULLCONSOLE;
	// The console takes half the setting, as far as a 640x400 layout fits.
	drawer.SetSize(1280, 960);
	con_scale = 4;
	AddLines(1);
	C_DrawConsole();
	const auto texts = TextsDrawn();
	ASSERT_FALSE(texts.empty());
	for (const auto& text : texts)
	{
		EXPECT_EQ(text.parms.virtualWidth, 640);
		EXPECT_EQ(text.parms.virtualHeight, 480);
		EXPECT_TRUE(text.parms.preserveAspect);
	}
	// The version string is right-aligned in the virtual screen.
	const auto& version = texts.front();
	EXPECT_EQ(version.colorRange, CR_ORANGE);
	EXPECT_EQ(version.x + font.StringWidth(version.text.c_str()) + 8, 640);
	// The background stays in real pixels.
	EXPECT_EQ(drawer.Commands()[0].right, 640);

	drawer.Clear();
	con_scale = 1;
	C_DrawConsole();
	for (const auto& text : TextsDrawn())
	{
		EXPECT_EQ(text.parms.virtualWidth, 0);
		EXPECT_FALSE(text.parms.preserveAspect);
	}
}

TEST_F(ConsoleStateTest, OpenMenuHidesTheText)
{
	ConsoleState = c_down;
	ConsoleBottom = 240;
	AddLines(2);
	menuactive = MENU_On;
	C_DrawConsole();
	const auto texts = TextsDrawn();
	// Background and version only.
	ASSERT_EQ(texts.size(), 1u);
	EXPECT_EQ(drawer.Commands()[0].type, F2DCommand::ColorQuad);
}

TEST_F(ConsoleStateTest, ClearAndToggleCommands)
{
	AddLines(5);
	C_DoCommand("clear");
	EXPECT_EQ(conbuffer->GetStoredLines().Size(), 0u);
	EXPECT_EQ(notify.clears, 1);

	C_DoCommand("toggleconsole");
	EXPECT_EQ(ConsoleState, c_falling);
	C_DoCommand("toggleconsole");
	EXPECT_EQ(ConsoleState, c_rising);
}
}
