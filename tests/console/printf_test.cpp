#include <cstdlib>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "console/terminal.h"
#include "support/print_capture.h"
#include "sink_fixture.h"
#include "console/printf.h"

namespace
{

void RunConsoleCommand(const char* text)
{
	FCommandLine line(text);
	FConsoleCommand* command = FConsoleCommand::FindByName(line[0]);
	ASSERT_NE(command, nullptr) << text;
	command->Run(line, 0);
}

}

// ---------------------------------------------------------------------------
// The sink and its destinations.

TEST_F(SinkTest, CountsEveryCharacterOfTheConvertedTextAndReachesTerminalAndBuffer)
{
	EXPECT_EQ(PrintString(2, "abc\n"), 4);
	EXPECT_EQ(Terminal(), "abc\n");
	EXPECT_EQ(Stored(), std::vector<std::string>{"\x1c" "Babc"});
}

TEST_F(SinkTest, EmptyTextIsDropped)
{
	EXPECT_EQ(PrintString(2, ""), 0);
	EXPECT_EQ(Printf("%s", ""), 0);
	EXPECT_EQ(Terminal(), "");
	EXPECT_TRUE(Stored().empty());
}

TEST_F(SinkTest, LogOnlyLevelNeedsAnOpenLogAndReachesNothingElse)
{
	EXPECT_EQ(PrintString(PRINT_LOG, "xy"), 0);

	OpenLog();
	EXPECT_EQ(PrintString(PRINT_LOG, "xy"), 2);
	EXPECT_EQ(LogText(), "xy");
	EXPECT_EQ(Terminal(), "");
	EXPECT_TRUE(Stored().empty());
	EXPECT_TRUE(notify.added.empty());
}

TEST_F(SinkTest, LevelWordChoosesTheDestinations)
{
	struct Case
	{
		int word;
		bool terminalAndBuffer;
		bool notifyLine;
		bool logged;
	};
	const Case cases[] = {
		{0x002, true, true, true},
		{0x802, true, true, false},
		{0x402, true, false, true},
		{0xC02, true, false, false},
		{0x4C8, true, false, true},
		{0x005, false, false, true},
		{0x805, false, false, false},
	};
	OpenLog();
	std::string expectedTerminal;
	std::string expectedLog;
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.word);
		const std::string text = "w" + std::to_string(test.word) + "\n";
		notify.added.clear();
		conbuffer->Clear();
		PrintString(test.word, text.c_str());
		EXPECT_EQ(Stored().size(), test.terminalAndBuffer ? 1u : 0u);
		EXPECT_EQ(notify.added.size(), test.notifyLine ? 1u : 0u);
		if (test.notifyLine)
		{
			EXPECT_EQ(notify.added[0].level, test.word);
			EXPECT_EQ(notify.added[0].text, text);
		}
		if (test.terminalAndBuffer)
		{
			expectedTerminal += text;
		}
		if (test.logged)
		{
			expectedLog += text;
		}
		EXPECT_EQ(LogText(), expectedLog);
	}
	EXPECT_EQ(Terminal(), expectedTerminal);
}

TEST_F(SinkTest, NotifyLinesGetTheWholeWordAndOnlyWhileVideoIsActive)
{
	PrintString(0x12002, "flags\n");
	ASSERT_EQ(notify.added.size(), 1u);
	EXPECT_EQ(notify.added[0].level, 0x12002);

	VideoActive = false;
	PrintString(2, "no video\n");
	VideoActive = true;
	screenUp = false;
	PrintString(2, "no screen\n");
	EXPECT_EQ(notify.added.size(), 1u);
	EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(SinkTest, MsgFiltersNotifyLinesByLevel)
{
	msg = 3;
	PrintString(2, "plain\n");
	PrintString(200, "bold\n");
	msg = 0;
	ASSERT_EQ(notify.added.size(), 1u);
	EXPECT_EQ(notify.added[0].text, "bold\n");
	EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(SinkTest, ClosedOutputDropsEverythingEvenTheLog)
{
	OpenLog();
	ConsoleOutputClosed = true;
	const int count = PrintString(2, "late\n");
	ConsoleOutputClosed = false;
	EXPECT_EQ(count, 0);
	EXPECT_EQ(LogText(), "");
	EXPECT_EQ(Terminal(), "");
}

TEST_F(SinkTest, StrayBytesAreWindows1252AndLatin1CharactersCountedOnce)
{
	OpenLog();
	EXPECT_EQ(PrintString(2, "\x80\x9f\xe9x"), 4);
	const std::string converted = "\xe2\x82\xac\xc5\xb8\xc3\xa9x";
	EXPECT_EQ(LogText(), converted);
	EXPECT_EQ(Terminal(), converted);
}

TEST_F(SinkTest, AddToConsoleFeedsOnlyTheBuffer)
{
	OpenLog();
	AddToConsole(2, "quiet\xe9\n");
	EXPECT_EQ(Stored(), std::vector<std::string>{"\x1c" "Bquiet\xc3\xa9"});
	EXPECT_EQ(Terminal(), "");
	EXPECT_EQ(LogText(), "");
	EXPECT_TRUE(notify.added.empty());
}

TEST_F(SinkTest, LogLosesColourEscapes)
{
	struct Case
	{
		const char* printed;
		const char* logged;
	};
	const Case cases[] = {
		{"a\x1c" "Db\n", "ab\n"},
		{"\x1c[Gold]gold\x1c-\n", "gold\n"},
		{"cut\x1c", "cut"},
		{"open\x1c[Name", "open"},
		{"plain\n", "plain\n"},
	};
	OpenLog();
	std::string expected;
	for (const Case& test : cases)
	{
		PrintString(2, test.printed);
		expected += test.logged;
		EXPECT_EQ(LogText(), expected) << test.printed;
	}
	// The terminal, not being one, loses them too.
	EXPECT_EQ(Terminal(), "ab\ngold\ncutopenplain\n");
}

TEST_F(SinkTest, DeveloperMessagesNeedTheirLevelAndPrintAtLevelTwo)
{
	PrintCapture capture;
	developer = 0;
	EXPECT_EQ(DPrintf(1, "dev %d\n", 1), 0);
	EXPECT_EQ(DPrintf(0, "dev %d\n", 0), 6);
	developer = 2;
	EXPECT_EQ(DPrintf(2, "dev %d\n", 2), 6);
	EXPECT_EQ(DPrintf(3, "dev %d\n", 3), 0);
	developer = 0;
	EXPECT_EQ(capture.text, "dev 0\ndev 2\n");
	EXPECT_EQ(capture.levels, (std::vector<int>{2, 2}));
}

TEST_F(SinkTest, DeveloperCallbackFeedsScriptMessages)
{
	CallbacksOn callbacks;
	developer = 3;
	EXPECT_EQ(DeveloperLevel, 3);
	developer = 0;
	EXPECT_EQ(DeveloperLevel, 0);
}

TEST_F(SinkTest, ColourVariablesFillTheTableWithOutOfRangeValuesAsZero)
{
	CallbacksOn callbacks;
	struct Case
	{
		int value;
		int entry;
	};
	const Case cases[] = {{30, 0}, {-1, 0}, {25, 25}, {0, 0}, {7, 7}};
	for (const Case& test : cases)
	{
		msg0color = test.value;
		EXPECT_EQ(*msg0color, test.value);
		EXPECT_EQ(PrintColors[0], test.entry) << test.value;
	}
	msgmidcolor2 = 26;
	EXPECT_EQ(PrintColors[6], 0);
	msgmidcolor2 = 4;
	EXPECT_EQ(PrintColors[6], 4);
	msg0color = 11;
	EXPECT_EQ(PrintColors[0], 11);
}

// ---------------------------------------------------------------------------
// Texts from other threads.

TEST_F(SinkTest, OtherThreadsTextsWaitForTheConsoleThreadAndKeepTheirOrder)
{
	OpenLog();
	int counts[2] = {};
	std::thread worker([&counts] {
		counts[0] = PrintString(2, "t1\n");
		counts[1] = Printf("t%d\n", 2);
	});
	worker.join();
	EXPECT_EQ(counts[0], 3);
	EXPECT_EQ(counts[1], 3);
	// Nothing reached a destination from the other thread.
	EXPECT_EQ(LogText(), "");
	EXPECT_TRUE(Stored().empty());

	PrintString(2, "main\n");
	EXPECT_EQ(LogText(), "t1\nt2\nmain\n");
	EXPECT_EQ(Stored(), (std::vector<std::string>{"\x1c" "Bt1", "\x1c" "Bt2", "\x1c" "Bmain"}));
	EXPECT_EQ(Terminal(), "t1\nt2\nmain\n");
}

TEST_F(SinkTest, ManyThreadsLoseNothingAndEachKeepsItsOrder)
{
	OpenLog();
	constexpr int threadCount = 4;
	constexpr int linesPerThread = 200;
	std::vector<std::thread> workers;
	for (int t = 0; t < threadCount; t++)
	{
		workers.emplace_back([t] {
			for (int i = 0; i < linesPerThread; i++)
			{
				Printf("%d %d\n", t, i);
			}
		});
	}
	for (std::thread& worker : workers)
	{
		worker.join();
	}
	C_DeliverQueuedPrints();

	std::vector<int> next(threadCount, 0);
	const std::string log = LogText();
	size_t position = 0;
	int lines = 0;
	while (position < log.size())
	{
		const size_t end = log.find('\n', position);
		ASSERT_NE(end, std::string::npos);
		int thread = -1;
		int index = -1;
		ASSERT_EQ(sscanf(log.c_str() + position, "%d %d", &thread, &index), 2);
		ASSERT_GE(thread, 0);
		ASSERT_LT(thread, threadCount);
		EXPECT_EQ(index, next[thread]++);
		position = end + 1;
		lines++;
	}
	EXPECT_EQ(lines, threadCount * linesPerThread);
	EXPECT_EQ(Stored().size(), size_t(threadCount * linesPerThread));
}

// ---------------------------------------------------------------------------
// Commands.

TEST_F(SinkTest, EchoPrintsEachArgumentWithItsSeparatorAndEscapes)
{
	PrintCapture capture;
	RunConsoleCommand("echo a\\nb c");
	EXPECT_EQ(capture.text, "a\nb c\n");
	EXPECT_EQ(capture.levels.size(), 2u);

	capture.Take();
	RunConsoleCommand("echo");
	EXPECT_EQ(capture.text, "");
}

TEST(ConsoleLifecycle, NothingIsPrintedBeforeInitAndAtexitRunsNewestFirstAtShutdown)
{
	// Shutting the console down clears process-wide registries, so the whole
	// life runs in a child process.
	EXPECT_EXIT(
		{
			testsupport::TempDir folder;
			const std::string path = (folder.path() / "early.log").string();
			// Commands run at once only after start-up.
			gamestate = GS_LEVEL;
			C_DeinitConsole();
			Logfile = fopen(path.c_str(), "w");
			const int early = Printf("early\n");
			C_InitConsole(640, 200, false);
			Printf("listed\n");

			PrintCapture capture;
			RunConsoleCommand("atexit");
			const std::string emptyListing = capture.Take();
			RunConsoleCommand("atexit \"echo a\" \"echo b\"");
			RunConsoleCommand("atexit");
			const std::string listing = capture.Take();
			SetPrintStringHook(nullptr, nullptr);

			C_DeinitConsole();
			const int late = Printf("late\n");
			fclose(Logfile);
			Logfile = nullptr;
			std::vector<uint8_t> bytes = testsupport::readFile(path);
			const std::string log(bytes.begin(), bytes.end());

			fprintf(stderr, "early=%d late=%d\n[%s][%s][%s]\n", early, late, emptyListing.c_str(), listing.c_str(),
				log.c_str());
			// Without the exit-time leak check, which would judge the whole test
			// program rather than this child.
			fflush(stderr);
			_exit(0);
		},
		testing::ExitedWithCode(0),
		"early=0 late=0\n"
		"\\[Registered atexit commands:\n\\]"
		"\\[Registered atexit commands:\necho b\necho a\n\\]"
		"\\[listed\nb\na\n\\]");
}

// ---------------------------------------------------------------------------
// The terminal printer.

TEST(TerminalPrinter, ColourEscapesBecomeSequencesOnATerminalAndVanishOtherwise)
{
	struct Case
	{
		const char* text;
		const char* plain;
		const char* terminal;
	};
	const Case cases[] = {
		{"a\x1c" "Gred", "ared", "a\x1b[38;2;255;48;48mred"},
		{"\x1c[Gold]x", "x", "x"},
		{"end\x1c", "end", "end"},
		{"\x1d" "1y", "y", "y"},
		{"\x1c" "jlow", "low", "\x1b[38;2;255;255;255mlow"},
	};
	for (const Case& test : cases)
	{
		EXPECT_STREQ(I_TerminalText(test.text, false).GetChars(), test.plain) << test.text;
		EXPECT_STREQ(I_TerminalText(test.text, true).GetChars(), test.terminal) << test.text;
	}
}
