#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/notify.h"
#include "ui/console_pane.h"
#include "ui/notify_lines.h"
#include "objects/object.h"
#include "objects/class_registry.h"
#include "console/game_state.h"
#include "hud/status_bar.h"
#include "console/sink_fixture.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "support/fake_frame_buffer.h"
#include "scripting/vm/vm.h"
#include "hud/hud_messages.h"

namespace
{

std::vector<std::string> Texts(const FNotifyBufferBase& buffer)
{
	std::vector<std::string> texts;
	for (const FNotifyLine& line : buffer.lines)
	{
		texts.emplace_back(line.text.GetChars());
	}
	return texts;
}

// A status bar whose script virtuals are native fakes that record their
// calls, reached through a fake lookup and call table.
struct FakeStatusBar
{
	struct Call
	{
		std::string function;
		DObject* self;
		int level;
		std::string text;
	};
	static inline std::vector<Call> calls;
	static inline int processNotifyAnswer = 0;
	static inline FakeStatusBar* current = nullptr;

	using NativeCall = int (*)(VMValue* params, int paramCount, VMReturn* returns, int returnCount);

	// A function of the fake table: which fake to run.
	class FakeFunction : public VMFunction
	{
	public:
		FakeFunction(const char* name, NativeCall call) : VMFunction(FName(name)), call(call) {}
		// Functions stay listed after they are gone; these go with the test.
		~FakeFunction() override
		{
			for (unsigned i = 0; i < AllFunctions.Size(); i++)
			{
				if (AllFunctions[i] == this)
				{
					AllFunctions.Delete(i);
					break;
				}
			}
		}
		NativeCall call;
	};

	static int ProcessNotify(VMValue* params, int paramCount, VMReturn* returns, int returnCount)
	{
		EXPECT_EQ(paramCount, 3);
		EXPECT_EQ(returnCount, 1);
		calls.push_back({"ProcessNotify", static_cast<DObject*>(params[0].a), params[1].i,
			static_cast<FString*>(params[2].a)->GetChars()});
		returns[0].SetInt(processNotifyAnswer);
		return 1;
	}

	static int FlushNotify(VMValue* params, int paramCount, VMReturn*, int returnCount)
	{
		EXPECT_EQ(paramCount, 1);
		EXPECT_EQ(returnCount, 0);
		calls.push_back({"FlushNotify", static_cast<DObject*>(params[0].a), 0, ""});
		return 0;
	}

	static int Unexpected(VMValue*, int, VMReturn*, int)
	{
		ADD_FAILURE() << "a virtual the notify lines do not use was called";
		return 0;
	}

	// Only the base class declares the two virtuals, in slots 1 and 2.
	static uint32_t FakeVirtualIndex(PClass* cls, const char* name)
	{
		if (current == nullptr || cls != &current->baseClass || !current->declared)
		{
			return 0xFFFFFFFFu;
		}
		if (strcmp(name, "ProcessNotify") == 0)
		{
			return 1;
		}
		if (strcmp(name, "FlushNotify") == 0)
		{
			return 2;
		}
		return 0xFFFFFFFFu;
	}

	static int FakeCall(VMFunction* func, VMValue* params, int paramCount, VMReturn* returns, int returnCount)
	{
		return static_cast<FakeFunction*>(func)->call(params, paramCount, returns, returnCount);
	}

	// Classes enter the registry when they are made; these leave it with
	// the test.
	static void Unregister(PClass* cls)
	{
		for (unsigned i = 0; i < PClass::AllClasses.Size(); i++)
		{
			if (PClass::AllClasses[i] == cls)
			{
				PClass::AllClasses.Delete(i);
				return;
			}
		}
	}

	explicit FakeStatusBar(bool withVirtuals) : declared(withVirtuals)
	{
		calls.clear();
		processNotifyAnswer = 0;
		current = this;
		previousCalls = StatusBarScriptCalls;
		StatusBarScriptCalls = {&FakeVirtualIndex, &FakeCall};
		barClass.ParentClass = &baseClass;
		// The subclass's table: an unrelated virtual first, then the two.
		barClass.Virtuals.Push(&tick);
		if (withVirtuals)
		{
			barClass.Virtuals.Push(&processNotify);
			barClass.Virtuals.Push(&flushNotify);
		}
		object = new DBaseStatusBar;
		object->ObjectClass = &barClass;
		previousStatusBar = StatusBar;
		StatusBar = object;
	}
	~FakeStatusBar()
	{
		StatusBar = previousStatusBar;
		StatusBarScriptCalls = previousCalls;
		current = nullptr;
		object->Release();
		delete object;
		Unregister(&barClass);
		Unregister(&baseClass);
	}

	PClass baseClass;
	PClass barClass;
	bool declared;
	FakeFunction tick{"Tick", &Unexpected};
	FakeFunction processNotify{"ProcessNotify", &ProcessNotify};
	FakeFunction flushNotify{"FlushNotify", &FlushNotify};
	DBaseStatusBar* object = nullptr;
	DBaseStatusBar* previousStatusBar = nullptr;
	FStatusBarScriptCalls previousCalls{};
};

class NotifyTest : public testing::Test
{
protected:
	void SetUp() override
	{
		previousSmall = NewSmallFont;
		previousAlternative = AlternativeSmallFont;
		previousDrawer = drawer2D;
		previousScreen = activeFrameBuffer;
		previousGamestate = gamestate;
		NewSmallFont = &font;
		AlternativeSmallFont = &font;
		drawer2D = &drawer;
		activeFrameBuffer = &frame;
		gamestate = GS_LEVEL;
		con_scaletext = 1;
		NotifyLines.Clear();
		NotifyLines.addMode = 0;
		NotifyLines.top = NotifyLines.topGoal = 0;
		NotifyLines.lineHeight = 0;
	}

	void TearDown() override
	{
		NotifyLines.Clear();
		NotifyLines.addMode = 0;
		con_scaletext = 0;
		con_notifylines = 4;
		con_notifytime = 3.f;
		con_centernotify = false;
		show_messages = true;
		NewSmallFont = previousSmall;
		AlternativeSmallFont = previousAlternative;
		drawer2D = previousDrawer;
		activeFrameBuffer = previousScreen;
		gamestate = previousGamestate;
	}

	// The opacities of the lines drawn now.
	std::vector<double> DrawnOpacities()
	{
		drawer.Clear();
		NotifyLines.Draw();
		std::vector<double> opacities;
		for (const F2DCommand& command : drawer.Commands())
		{
			opacities.push_back(command.parms.opacity);
		}
		return opacities;
	}

	// Height 10, every character 8 wide, displacement 2.
	FFont font{"notify", 10, 8, 2};
	F2DDrawer drawer{640, 480};
	testsupport::FakeFrameBuffer frame{640, 480};

private:
	FFont* previousSmall = nullptr;
	FFont* previousAlternative = nullptr;
	F2DDrawer* previousDrawer = nullptr;
	DFrameBuffer* previousScreen = nullptr;
	gamestate_t previousGamestate = GS_STARTUP;
};

}

TEST_F(NotifyTest, KeepsTheNewestLinesAndTrimsAtOnceWhenTheLimitDrops)
{
	for (int i = 1; i <= 6; i++)
	{
		NotifyLines.AddString(2, FString("m") + char('0' + i) + "\n");
	}
	EXPECT_EQ(Texts(NotifyLines), (std::vector<std::string>{"m3", "m4", "m5", "m6"}));

	CallbacksOn callbacks;
	con_notifylines = 2;
	EXPECT_EQ(Texts(NotifyLines), (std::vector<std::string>{"m5", "m6"}));
}

TEST_F(NotifyTest, NoLinesAtALimitOfZero)
{
	con_notifylines = 0;
	NotifyLines.AddString(2, "hidden\n");
	EXPECT_TRUE(NotifyLines.lines.Size() == 0);
}

TEST_F(NotifyTest, UnterminatedTextJoinsTheNextOfTheSameLevelWithAFreshLifetime)
{
	struct Case
	{
		int secondLevel;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{2, {"abcdef"}},
		{3, {"abc", "def"}},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.secondLevel);
		NotifyLines.Clear();
		NotifyLines.addMode = 0;
		NotifyLines.AddString(2, "abc");
		for (int i = 0; i < 10; i++)
		{
			NotifyLines.Tick();
		}
		NotifyLines.AddString(test.secondLevel, "def\n");
		EXPECT_EQ(Texts(NotifyLines), test.lines);
		EXPECT_EQ(NotifyLines.lines.Last().ticker, 0);
		EXPECT_EQ(NotifyLines.lines.Last().timeOut, 105);
		EXPECT_EQ(NotifyLines.addMode, 0);
	}
}

TEST_F(NotifyTest, CarriageReturnLetsTheNextTextReplaceTheLine)
{
	NotifyLines.AddString(2, "10%\r");
	NotifyLines.AddString(2, "60%\r");
	NotifyLines.AddString(2, "done\n");
	NotifyLines.AddString(2, "next\n");
	EXPECT_EQ(Texts(NotifyLines), (std::vector<std::string>{"done", "next"}));
}

TEST_F(NotifyTest, LongMessageBreaksIntoLinesWithOneLifetimeAndLevel)
{
	std::string text;
	for (int i = 0; i < 30; i++)
	{
		text += "word" + std::to_string(10 + i) + " ";
	}
	text += "\n";
	con_notifylines = 10;
	NotifyLines.AddString(0x403, text.c_str());
	ASSERT_GE(NotifyLines.lines.Size(), 3u);
	for (const FNotifyLine& line : NotifyLines.lines)
	{
		// 640 pixels of 8-pixel characters.
		EXPECT_LE(line.text.Len(), 80u);
		EXPECT_EQ(line.printLevel, 3);
		EXPECT_EQ(line.timeOut, 105);
	}
}

TEST_F(NotifyTest, ScaleNarrowsTheLines)
{
	con_scaletext = 2;
	NotifyLines.AddString(2, FString(std::string(50, 'x').c_str()) + "\n");
	// 320 virtual pixels hold 40 characters.
	EXPECT_EQ(Texts(NotifyLines), (std::vector<std::string>{std::string(40, 'x'), std::string(10, 'x')}));
}

// The title shows messages as a level does, among them what a command of
// the command line says when it fails ("+map MAP99"): the start runs those
// as at the full console, which is not on the screen then. The start's own
// progress, a full console on the screen and switched-off messages add no
// line; the console prints every one.
TEST_F(NotifyTest, TheStartTheFullConsoleAndSwitchedOffMessagesAddNoLineButTheConsoleStillPrints)
{
	struct Case
	{
		const char* name;
		gamestate_t state;
		uint8_t console;
		bool showMessages;
		size_t lines;
	};
	const Case cases[] = {
		{"level", GS_LEVEL, c_up, true, 1},
		{"title loop", GS_DEMOSCREEN, c_up, true, 1},
		{"the start's commands", GS_FULLCONSOLE, c_up, true, 1},
		{"full console", GS_FULLCONSOLE, c_down, true, 0},
		{"start-up", GS_STARTUP, c_up, true, 0},
		{"messages off", GS_LEVEL, c_up, false, 0},
	};
	const uint8_t previousConsole = ConsoleState;
	C_InitConsole(640, 200, false);
	const bool previousVideo = VideoActive;
	VideoActive = true;
	FNotifyBufferBase* previousBuffer = C_GetNotifyBuffer();
	SetConsoleNotifyBuffer();
	testing::internal::CaptureStdout();
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		NotifyLines.Clear();
		conbuffer->Clear();
		gamestate = test.state;
		ConsoleState = test.console;
		show_messages = test.showMessages;
		PrintString(PRINT_HIGH | PRINT_NOLOG, "shown\n");
		EXPECT_EQ(NotifyLines.lines.Size(), test.lines);
		EXPECT_EQ(conbuffer->GetStoredLines().Size(), 1u);
	}
	ConsoleState = previousConsole;
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown\nshown\nshown\nshown\nshown\nshown\n");
	C_SetNotifyBuffer(previousBuffer);
	VideoActive = previousVideo;
	conbuffer->Clear();
}

TEST_F(NotifyTest, StatusBarMayTakeTheMessage)
{
	FakeStatusBar statusBar(true);
	statusBar.processNotifyAnswer = 1;
	NotifyLines.AddString(0x1402, "taken\n");
	EXPECT_EQ(NotifyLines.lines.Size(), 0u);
	ASSERT_EQ(FakeStatusBar::calls.size(), 1u);
	EXPECT_EQ(FakeStatusBar::calls[0].function, "ProcessNotify");
	EXPECT_EQ(FakeStatusBar::calls[0].self, statusBar.object);
	EXPECT_EQ(FakeStatusBar::calls[0].level, 0x1402);
	EXPECT_EQ(FakeStatusBar::calls[0].text, "taken\n");

	statusBar.processNotifyAnswer = 0;
	NotifyLines.AddString(2, "left\n");
	EXPECT_EQ(Texts(NotifyLines), std::vector<std::string>{"left"});

	FakeStatusBar::calls.clear();
	NotifyLines.Clear();
	ASSERT_EQ(FakeStatusBar::calls.size(), 1u);
	EXPECT_EQ(FakeStatusBar::calls[0].function, "FlushNotify");
	EXPECT_EQ(FakeStatusBar::calls[0].self, statusBar.object);
}

TEST_F(NotifyTest, StatusBarWithoutTheVirtualsLeavesTheMessageToTheLines)
{
	FakeStatusBar statusBar(false);
	NotifyLines.AddString(2, "mine\n");
	NotifyLines.Clear();
	NotifyLines.AddString(2, "again\n");
	EXPECT_EQ(Texts(NotifyLines), std::vector<std::string>{"again"});
	EXPECT_TRUE(FakeStatusBar::calls.empty());
}

TEST_F(NotifyTest, DestroyedStatusBarIsNotAsked)
{
	FakeStatusBar statusBar(true);
	statusBar.processNotifyAnswer = 1;
	statusBar.object->Flags |= FlagDestroyed;
	NotifyLines.AddString(2, "shown\n");
	EXPECT_EQ(NotifyLines.lines.Size(), 1u);
	EXPECT_TRUE(FakeStatusBar::calls.empty());
}

TEST_F(NotifyTest, LinesFadeOverTheirLastFiveTicsAndLeaveAtTheEnd)
{
	NotifyLines.AddString(2, "fading\n");
	for (int i = 0; i < 99; i++)
	{
		NotifyLines.Tick();
	}
	EXPECT_EQ(DrawnOpacities(), std::vector<double>{1.0});
	NotifyLines.Tick();
	for (int left = 5; left >= 1; left--)
	{
		const std::vector<double> opacities = DrawnOpacities();
		ASSERT_EQ(opacities.size(), 1u);
		EXPECT_DOUBLE_EQ(opacities[0], left / 6.0);
		NotifyLines.Tick();
	}
	EXPECT_EQ(NotifyLines.lines.Size(), 0u);
	// The block moves down by a line and glides back a pixel per tic.
	EXPECT_EQ(NotifyLines.top, 10);
	NotifyLines.Tick();
	EXPECT_EQ(NotifyLines.top, 9);
}

TEST_F(NotifyTest, ZeroLifetimeLineIsNeverDrawnAndLeavesAtTheNextTic)
{
	con_notifytime = 0.f;
	NotifyLines.AddString(2, "never\n");
	ASSERT_EQ(NotifyLines.lines.Size(), 1u);
	EXPECT_TRUE(DrawnOpacities().empty());
	NotifyLines.Tick();
	EXPECT_EQ(NotifyLines.lines.Size(), 0u);
}

TEST_F(NotifyTest, ExpiredLineBehindALiveOneStays)
{
	FNotifyBuffer& buffer = NotifyLines;
	buffer.FNotifyBufferBase::AddString(2, &font, "long\n", 640, 3.f, 4);
	buffer.FNotifyBufferBase::AddString(2, &font, "short\n", 640, 0.1f, 4);
	for (int i = 0; i < 10; i++)
	{
		buffer.Tick();
	}
	EXPECT_EQ(Texts(buffer), (std::vector<std::string>{"long", "short"}));
	EXPECT_EQ(DrawnOpacities(), std::vector<double>{1.0});
}

TEST_F(NotifyTest, DrawUsesTheLevelColourThePositionAndTheVirtualScreen)
{
	con_notifylines = 10;
	const int levels[] = {0, 1, 2, 3, 4, 200, 127};
	for (int level : levels)
	{
		NotifyLines.AddString(level, "abcd\n");
	}
	drawer.Clear();
	NotifyLines.Draw();
	const std::vector<F2DCommand>& commands = drawer.Commands();
	ASSERT_EQ(commands.size(), 7u);
	const int expectedColors[] = {PrintColors[0], PrintColors[1], PrintColors[2], PrintColors[3], PrintColors[4],
		CR_UNTRANSLATED, CR_UNTRANSLATED};
	for (size_t i = 0; i < commands.size(); i++)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(commands[i].colorRange, expectedColors[i]);
		EXPECT_EQ(commands[i].x, 0);
		EXPECT_EQ(commands[i].y, 2 + 10 * int(i));
		EXPECT_EQ(commands[i].text, U"abcd");
		EXPECT_EQ(commands[i].parms.virtualWidth, 640);
		EXPECT_EQ(commands[i].parms.virtualHeight, 480);
		EXPECT_TRUE(commands[i].parms.preserveAspect);
	}

	con_centernotify = true;
	con_scaletext = 2;
	drawer.Clear();
	NotifyLines.Draw();
	ASSERT_FALSE(drawer.Commands().empty());
	// ((640 - 32 * 2) / 2) / 2
	EXPECT_EQ(drawer.Commands()[0].x, 144);
	EXPECT_EQ(drawer.Commands()[0].parms.virtualWidth, 320);
	EXPECT_EQ(drawer.Commands()[0].parms.virtualHeight, 240);
}

// What else the top of the screen holds (the automap's statistics) starts
// where the lines drawn now end, at the text's scale too, and at the top
// once they are gone.
TEST_F(NotifyTest, TheShownBottomIsWhereTheDrawnLinesEnd)
{
	EXPECT_EQ(NotifyLines.ShownBottom(), 0) << "no line";
	con_notifytime = 0.1f;
	for (const int scale : {1, 2})
	{
		SCOPED_TRACE(scale);
		con_scaletext = scale;
		NotifyLines.Clear();
		NotifyLines.AddString(2, "Added map bookmark. 0\n");
		NotifyLines.AddString(2, "second\n");
		drawer.Clear();
		NotifyLines.Draw();
		const std::vector<F2DCommand>& commands = drawer.Commands();
		ASSERT_EQ(commands.size(), 2u);
		const F2DCommand& last = commands.back();
		const double drawnBottom = (last.y + font.GetHeight()) * drawer.GetHeight() / last.parms.virtualHeight;
		EXPECT_EQ(NotifyLines.ShownBottom(), int(drawnBottom));
	}
	for (int tic = 0; tic < 4; tic++)
	{
		NotifyLines.Tick();
	}
	EXPECT_EQ(NotifyLines.ShownBottom(), 0) << "the lines are gone";
}

TEST_F(NotifyTest, NothingWithoutAFont)
{
	NotifyLines.FNotifyBufferBase::AddString(2, nullptr, "lost\n", 640, 3.f, 4);
	EXPECT_EQ(NotifyLines.lines.Size(), 0u);
	EXPECT_EQ(NotifyLines.lineHeight, 0);

	NotifyLines.AddString(2, "kept\n");
	AlternativeSmallFont = nullptr;
	drawer.Clear();
	NotifyLines.Draw();
	EXPECT_TRUE(drawer.Commands().empty());
}
