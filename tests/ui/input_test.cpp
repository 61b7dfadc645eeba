#include "console/bindings.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dispatch.h"
#include "console/command_recorder.h"
#include "console_fakes.h"
#include "platform/clipboard.h"
#include "support/print_capture.h"
#include "console/printf.h"
#include "ui/console_input.h"

namespace
{
class InputTest : public ConsoleTest
{
protected:
	void SetUp() override
	{
		ConsoleTest::SetUp();
		ConsoleState = c_down;
		ConsoleBottom = 240;
		savedCtrlD = *con_ctrl_d;
		con_ctrl_d = "";
	}
	void TearDown() override
	{
		con_ctrl_d = savedCtrlD.c_str();
		ConsoleTest::TearDown();
	}

	static event_t Gui(uint8_t subtype, int data1, int modifiers = 0)
	{
		event_t event;
		event.type = EV_GUI_Event;
		event.subtype = subtype;
		event.data1 = int16_t(data1);
		event.data3 = int16_t(modifiers);
		return event;
	}
	bool Key(int key, int modifiers = 0)
	{
		event_t event = Gui(EV_GUI_KeyDown, key, modifiers);
		return C_Responder(&event);
	}
	bool Ctrl(char letter) { return Key(letter, GKM_CTRL); }
	void Type(const char* text)
	{
		for (const char* c = text; *c != 0; c++)
		{
			event_t event = Gui(EV_GUI_Char, *c);
			C_Responder(&event);
		}
	}
	void Submit(const char* line)
	{
		ConsoleInput.SetString(line);
		Key(GK_RETURN);
	}
	std::string Line() const { return ConsoleInput.GetText().GetChars(); }
	std::string Yank() const { return ToUTF8(ConsoleInput.yankBuffer); }
	std::vector<std::string> History() const
	{
		std::vector<std::string> lines;
		for (const FString& line : C_GetHistory())
		{
			lines.emplace_back(line.GetChars());
		}
		return lines;
	}

	std::string savedCtrlD;
};

TEST_F(InputTest, WordMovesStopAtBlanks)
{
	ConsoleInput.SetString("abc def");
	std::vector<unsigned> positions;
	ConsoleInput.CursorWordLeft();
	positions.push_back(ConsoleInput.cursorPos);
	ConsoleInput.CursorWordLeft();
	positions.push_back(ConsoleInput.cursorPos);
	ConsoleInput.CursorWordLeft();
	positions.push_back(ConsoleInput.cursorPos);
	ConsoleInput.CursorWordRight();
	positions.push_back(ConsoleInput.cursorPos);
	ConsoleInput.CursorWordRight();
	positions.push_back(ConsoleInput.cursorPos);
	ConsoleInput.CursorWordRight();
	positions.push_back(ConsoleInput.cursorPos);
	EXPECT_EQ(positions, (std::vector<unsigned>{4, 0, 0, 3, 7, 7}));
}

TEST_F(InputTest, TypingInsertsAtTheCursor)
{
	Type("ab");
	EXPECT_TRUE(Key(GK_LEFT));
	Type("c");
	EXPECT_EQ(Line(), "acb");
	EXPECT_EQ(ConsoleInput.cursorPos, 2u);

	// Moving or deleting past either end does nothing.
	Key(GK_END);
	Key(GK_RIGHT);
	Key(GK_DEL);
	EXPECT_EQ(Line(), "acb");
	Key(GK_HOME);
	Key(GK_LEFT);
	Key(GK_BACKSPACE);
	EXPECT_EQ(Line(), "acb");
	Key(GK_DEL);
	EXPECT_EQ(Line(), "cb");
	Ctrl('E');
	Key(GK_BACKSPACE);
	EXPECT_EQ(Line(), "c");
	Ctrl('X');
	EXPECT_EQ(Line(), "");
}

TEST_F(InputTest, AltLettersMoveByWords)
{
	ConsoleInput.SetString("abc def");
	event_t altB = Gui(EV_GUI_Char, 'b');
	altB.data2 = 1;
	C_Responder(&altB);
	EXPECT_EQ(ConsoleInput.cursorPos, 4u);
	event_t altF = Gui(EV_GUI_Char, 'f');
	altF.data2 = 1;
	ConsoleInput.CursorStart();
	C_Responder(&altF);
	EXPECT_EQ(ConsoleInput.cursorPos, 3u);
	event_t altX = Gui(EV_GUI_Char, 'x');
	altX.data2 = 1;
	C_Responder(&altX);
	EXPECT_EQ(Line(), "abcx def");
}

TEST_F(InputTest, KillsAndYank)
{
	ConsoleInput.SetString("abc def");
	Ctrl('W');
	EXPECT_EQ(Line(), "abc ");
	EXPECT_EQ(Yank(), "def");
	Ctrl('W');
	EXPECT_EQ(Line(), "");
	EXPECT_EQ(Yank(), "abc def") << "consecutive kills to the left join in front";
	Ctrl('Y');
	EXPECT_EQ(Line(), "abc def");
}

TEST_F(InputTest, EmptyKillStillJoinsTheNextKill)
{
	ConsoleInput.SetString("xyz");
	ConsoleInput.CursorEnd();
	Ctrl('W');
	ASSERT_EQ(Yank(), "xyz");
	ConsoleInput.SetString("abc");
	Key(GK_HOME);
	Ctrl('U');
	EXPECT_EQ(Yank(), "xyz") << "nothing before the cursor, nothing killed";
	Ctrl('K');
	EXPECT_EQ(Yank(), "xyzabc");
	EXPECT_EQ(Line(), "");
}

TEST_F(InputTest, AnyOtherKeyEndsTheKillRun)
{
	ConsoleInput.SetString("abcd");
	Key(GK_HOME);
	Key(GK_RIGHT);
	Key(GK_RIGHT);
	Ctrl('K');
	EXPECT_EQ(Yank(), "cd");
	Key(GK_LEFT);
	Ctrl('K');
	EXPECT_EQ(Yank(), "b");
	EXPECT_EQ(Line(), "a");
}

TEST_F(InputTest, SubmittingEchoesStoresAndRuns)
{
	CommandRecorder recorder;
	CommandSpy spy("say", recorder);
	PrintCapture capture;
	Submit("  say hi  ");
	EXPECT_EQ(capture.text, "\x1cJ]say hi\n");
	ASSERT_EQ(capture.levels.size(), 1u);
	EXPECT_EQ(capture.levels[0], 127);
	EXPECT_EQ(History(), std::vector<std::string>{"say hi"});
	ASSERT_EQ(recorder.runs.size(), 1u);
	EXPECT_EQ(recorder.runs[0].args, (std::vector<std::string>{"say", "hi"}));
	EXPECT_EQ(recorder.runs[0].key, 0);
	EXPECT_EQ(Line(), "");

	// An empty line is echoed but not stored.
	capture.Take();
	Submit("   ");
	EXPECT_EQ(capture.text, "\x1cJ]\n");
	EXPECT_EQ(History().size(), 1u);
}

TEST_F(InputTest, HistoryKeepsTheNewestFiftyWithoutRepeats)
{
	PrintCapture capture;
	Submit("a");
	Submit("A");
	EXPECT_EQ(History(), std::vector<std::string>{"a"});
	Submit("b");
	Submit("a");
	EXPECT_EQ(History(), (std::vector<std::string>{"a", "b", "a"})) << "earlier duplicates are allowed";

	C_ClearHistory();
	for (int i = 0; i < 51; i++)
	{
		Submit(("echo " + std::to_string(i)).c_str());
	}
	const std::vector<std::string> history = History();
	ASSERT_EQ(history.size(), 50u);
	EXPECT_EQ(history.front(), "echo 1");
	EXPECT_EQ(history.back(), "echo 50");

	capture.Take();
	C_DoCommand("history");
	EXPECT_EQ(capture.text.substr(0, 20), "   echo 1\n   echo 2\n");
}

TEST_F(InputTest, BrowsingTheHistory)
{
	EXPECT_TRUE(Key(GK_UP));
	EXPECT_EQ(Line(), "") << "nothing to browse";
	ConsoleInput.SetString("typed");
	Key(GK_DOWN);
	EXPECT_EQ(Line(), "") << "Down while not browsing empties the line";

	PrintCapture capture;
	Submit("first");
	Submit("second");
	Key(GK_UP);
	EXPECT_EQ(Line(), "second");
	Key(GK_UP);
	EXPECT_EQ(Line(), "first");
	Key(GK_UP);
	EXPECT_EQ(Line(), "first") << "the oldest entry stays";
	Key(GK_DOWN);
	EXPECT_EQ(Line(), "second");
	Key(GK_DOWN);
	EXPECT_EQ(Line(), "");
}

TEST_F(InputTest, EscapeDependsOnTheGameState)
{
	CommandRecorder recorder;
	CommandSpy spy("menu_main", recorder);

	gamestate = GS_STARTUP;
	EXPECT_FALSE(Key(GK_ESCAPE));

	gamestate = GS_FULLCONSOLE;
	ConsoleInput.SetString("keep");
	EXPECT_TRUE(Key(GK_ESCAPE));
	EXPECT_EQ(recorder.runs.size(), 1u);
	EXPECT_EQ(ConsoleState, c_down);
	EXPECT_EQ(Line(), "keep");

	gamestate = GS_LEVEL;
	ApplicationActive = false;
	EXPECT_FALSE(Key(GK_ESCAPE));
	EXPECT_EQ(ConsoleState, c_down);

	ApplicationActive = true;
	EXPECT_TRUE(Key(GK_ESCAPE));
	EXPECT_EQ(ConsoleState, c_rising);
	EXPECT_EQ(Line(), "");
	EXPECT_EQ(recorder.runs.size(), 1u);
}

TEST_F(InputTest, BackquoteClosesOnlyWhileBoundToToggleConsole)
{
	gamestate = GS_LEVEL;
	ApplicationActive = true;
	Bindings.UnbindAll();
	ConsoleState = c_down;
	Key('`');
	EXPECT_EQ(ConsoleState, c_down);

	Bindings.SetBind(41, "ToggleConsole");
	EXPECT_TRUE(Key('`'));
	EXPECT_EQ(ConsoleState, c_rising);
	Bindings.UnbindAll();
}

TEST_F(InputTest, MainMenuOpensOverTheFullConsole)
{
	gamestate = GS_FULLCONSOLE;
	PrintCapture capture;
	Key(GK_ESCAPE);
	EXPECT_EQ(gamestate, GS_DEMOSCREEN) << "menu_main ran and left the full console";
	// This program reads no MENUDEF, so no menu opens; with one open the
	// console lets every event through.
	menuactive = MENU_On;
	EXPECT_FALSE(Key('A'));
	menuactive = MENU_Off;
}

TEST_F(InputTest, CtrlDSubmitsTheConfiguredCommandOnAnEmptyLine)
{
	CommandRecorder recorder;
	CommandSpy spy("quit", recorder);
	PrintCapture capture;

	Ctrl('D');
	EXPECT_TRUE(recorder.runs.empty()) << "no command configured";

	con_ctrl_d = "quit";
	ConsoleInput.SetString("x");
	Ctrl('D');
	EXPECT_TRUE(recorder.runs.empty());
	EXPECT_EQ(capture.text, "");

	ConsoleInput.SetString("");
	Ctrl('D');
	EXPECT_EQ(capture.text, "\x1cJ]quit\n");
	EXPECT_EQ(recorder.runs.size(), 1u);
}

TEST_F(InputTest, PasteTakesTheFirstLineAndCopyNeedsText)
{
	I_PutInClipboard("ab\ncd");
	ConsoleInput.SetString("[]");
	Key(GK_LEFT);
	Key('V', GKM_META);
	EXPECT_EQ(Line(), "[ab]");
	EXPECT_EQ(ConsoleInput.cursorPos, 3u);

	// Without the modifier it is just a letter key, swallowed.
	Key('V', GKM_CTRL);
	EXPECT_EQ(Line(), "[ab]");

	Key('C', GKM_META);
	EXPECT_EQ(std::string(I_GetFromClipboard(false).GetChars()), "[ab]");
	ConsoleInput.SetString("");
	Key('C', GKM_META);
	EXPECT_EQ(std::string(I_GetFromClipboard(false).GetChars()), "[ab]") << "copying an empty line does nothing";

	// Invalid UTF-8 in a paste is read leniently.
	I_PutInClipboard("\xe9t\xe9");
	Key('V', GKM_META);
	EXPECT_EQ(Line(), "\u00e9t\u00e9");
}

TEST_F(InputTest, WheelScrollsOrBrowses)
{
	AddLines(40);
	conbuffer->FormatText(&font, ConsoleTextWidth);
	event_t up = Gui(EV_GUI_WheelUp, 0);
	event_t down = Gui(EV_GUI_WheelDown, 0);
	EXPECT_TRUE(C_Responder(&up));
	EXPECT_EQ(ScrollBackOffset, 3);
	C_Responder(&up);
	EXPECT_EQ(ScrollBackOffset, 6);
	C_Responder(&down);
	C_Responder(&down);
	C_Responder(&down);
	EXPECT_EQ(ScrollBackOffset, 0);

	PrintCapture capture;
	Submit("one");
	Submit("two");
	up.data3 = GKM_SHIFT;
	down.data3 = GKM_SHIFT;
	C_Responder(&up);
	C_Responder(&up);
	EXPECT_EQ(Line(), "one");
	C_Responder(&down);
	EXPECT_EQ(Line(), "two");
	EXPECT_EQ(ScrollBackOffset, 0);
}

TEST_F(InputTest, ScrollKeysStayWithinTheScrollBack)
{
	AddLines(100);
	conbuffer->FormatText(&font, ConsoleTextWidth);
	// Page: ((480 - 4) / 1) / (10 * 2) - 3 = 20 lines on the half pane.
	Key(GK_PGUP, GKM_SHIFT);
	EXPECT_EQ(ScrollBackOffset, 20);
	Key(GK_PGUP);
	EXPECT_EQ(ScrollBackOffset, 21);
	Key(GK_PGDN, GKM_CTRL);
	EXPECT_EQ(ScrollBackOffset, 1);
	Key(GK_PGDN, GKM_CTRL);
	EXPECT_EQ(ScrollBackOffset, 0);
	Key(GK_PGDN);
	EXPECT_EQ(ScrollBackOffset, 0);
	Key(GK_HOME, GKM_CTRL);
	EXPECT_EQ(ScrollBackOffset, 100);
	Key(GK_PGUP);
	Key(GK_PGUP, GKM_SHIFT);
	EXPECT_EQ(ScrollBackOffset, 100);
	Key(GK_END, GKM_CTRL);
	EXPECT_EQ(ScrollBackOffset, 0);

	// The full console pages by twice as many lines.
	gamestate = GS_FULLCONSOLE;
	Key(GK_PGUP, GKM_SHIFT);
	EXPECT_EQ(ScrollBackOffset, 44);
}

TEST_F(InputTest, OnlyGuiEventsOfAnOpenConsoleAreTaken)
{
	event_t keyDown;
	keyDown.type = EV_KeyDown;
	keyDown.data1 = 30;
	EXPECT_FALSE(C_Responder(&keyDown));
	EXPECT_FALSE(C_Responder(nullptr));

	event_t keyUp = Gui(EV_GUI_KeyUp, 'A');
	EXPECT_FALSE(C_Responder(&keyUp));

	struct Case
	{
		uint8_t state;
		bool taken;
	};
	for (const Case& c : {Case{c_up, false}, Case{c_down, true}, Case{c_falling, true}, Case{c_rising, false}})
	{
		ConsoleState = c.state;
		EXPECT_EQ(Key('Q'), c.taken) << "console state " << int(c.state);
	}
	// An open console swallows keys it has no use for.
	ConsoleState = c_down;
	EXPECT_TRUE(Key(GK_F1));
	EXPECT_EQ(Line(), "");
}

TEST_F(InputTest, EventsRestartTheCursorBlink)
{
	CursorVisible = false;
	CursorBlinkTime = 0;
	Type("x");
	EXPECT_TRUE(CursorVisible);
	EXPECT_GT(CursorBlinkTime, 0u);
}

TEST_F(InputTest, LongLineKeepsTheCursorInView)
{
	ConsoleInput.columns = 20;
	for (int i = 0; i < 40; i++)
	{
		Type("x");
		const unsigned shown = ConsoleInput.cursorCells - ConsoleInput.startCells;
		EXPECT_LE(shown, 18u) << "after " << i + 1 << " characters";
	}
	EXPECT_EQ(ConsoleInput.startPos, 40u - 18u);
	Key(GK_HOME);
	EXPECT_EQ(ConsoleInput.startPos, 0u);
	Key(GK_END);
	EXPECT_EQ(ConsoleInput.cursorCells - ConsoleInput.startCells, 18u);
}

TEST_F(InputTest, WideCharactersTakeTwoCells)
{
	ConsoleInput.SetString("a\u4e00b");
	EXPECT_EQ(ConsoleInput.CalcCellSize(3), 4u);
	bool overflow = false;
	EXPECT_EQ(ConsoleInput.CharsForCells(2, &overflow), 2u);
	EXPECT_TRUE(overflow) << "the wide character straddles the second cell";
	EXPECT_EQ(ConsoleInput.CharsForCells(3, &overflow), 2u);
	EXPECT_FALSE(overflow);
}

TEST_F(InputTest, DrawShowsPromptTextAndCursor)
{
	ConsoleInput.SetString("abc");
	ConsoleInput.CursorLeft();
	ConsoleInput.Draw(8, 100, 1, true);
	const auto texts = TextsDrawn();
	ASSERT_EQ(texts.size(), 3u);
	EXPECT_EQ(texts[0].text, "\x1c");
	EXPECT_EQ(texts[0].x, 8);
	EXPECT_EQ(texts[0].colorRange, CR_ORANGE);
	EXPECT_EQ(texts[1].text, "abc");
	EXPECT_EQ(texts[1].x, 16);
	EXPECT_EQ(texts[2].text, "\x0b");
	EXPECT_EQ(texts[2].x, 16 + 2 * 8);
	EXPECT_EQ(texts[2].colorRange, CR_YELLOW);

	drawer.Clear();
	ConsoleInput.Draw(8, 100, 2, false);
	const auto scaled = TextsDrawn();
	ASSERT_EQ(scaled.size(), 2u);
	EXPECT_EQ(scaled[0].parms.virtualWidth, 320);
	EXPECT_TRUE(scaled[1].parms.preserveAspect);
}

TEST_F(InputTest, CopiesTakeTextAndPositionsOnly)
{
	ConsoleInput.SetString("abc def");
	Ctrl('W');
	FCommandBuffer copy(ConsoleInput);
	EXPECT_EQ(ToUTF8(copy.text), "abc ");
	EXPECT_EQ(copy.cursorPos, ConsoleInput.cursorPos);
	EXPECT_TRUE(copy.yankBuffer.empty());
	EXPECT_EQ(copy.cursorCells, 0u);
}
}
