#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fakes.h"
#include "console/printf.h"

namespace
{
std::vector<std::string> Stored(const FConsoleBuffer& buffer)
{
	std::vector<std::string> lines;
	for (const FString& line : buffer.GetStoredLines())
	{
		lines.emplace_back(line.GetChars());
	}
	return lines;
}

std::vector<std::string> Shown(const FConsoleBuffer& buffer)
{
	std::vector<std::string> lines;
	for (const FBrokenLines& line : buffer.GetLines())
	{
		lines.emplace_back(line.Text.GetChars());
	}
	return lines;
}

std::string Escape(char letter)
{
	return std::string("\x1c") + letter;
}

using ConsoleBufferTest = ConsoleTest;

TEST_F(ConsoleBufferTest, PiecesJoinUntilALineFeed)
{
	FConsoleBuffer buffer;
	buffer.AddText(PRINT_HIGH, "abc");
	buffer.AddText(PRINT_HIGH, "def\n");
	buffer.AddText(PRINT_BOLD, "x\n");
	EXPECT_EQ(Stored(buffer), (std::vector<std::string>{Escape('B') + "abcdef", Escape('D') + "x"}));
}

TEST_F(ConsoleBufferTest, CarriageReturnLineIsReplacedByTheNextText)
{
	FConsoleBuffer buffer;
	buffer.AddText(PRINT_HIGH, "loading 10%\r");
	buffer.AddText(PRINT_HIGH, "loading 90%\r");
	buffer.AddText(PRINT_HIGH, "done\n");
	buffer.AddText(PRINT_HIGH, "\n");
	EXPECT_EQ(Stored(buffer), (std::vector<std::string>{Escape('B') + "done", Escape('B')}));
}

TEST_F(ConsoleBufferTest, ContinuationKeepsTheColourOfTheFirstPiece)
{
	FConsoleBuffer buffer;
	buffer.AddText(PRINT_LOW, "low ");
	buffer.AddText(PRINT_MEDIUM, "then medium\n");
	ASSERT_EQ(buffer.GetStoredLines().Size(), 1u);
	EXPECT_EQ(Stored(buffer)[0], Escape(char('A' + PrintColors[PRINT_LOW])) + "low then medium");
}

TEST_F(ConsoleBufferTest, LevelChoosesTheColourPrefix)
{
	struct Case
	{
		int level;
		std::string prefix;
	};
	const Case cases[] = {
		{PRINT_LOW, Escape(char('A' + PrintColors[0]))},
		{PRINT_MEDIUM, Escape(char('A' + PrintColors[1]))},
		{PRINT_HIGH, Escape('B')},
		{PRINT_CHAT, Escape(char('A' + PrintColors[3]))},
		{PRINT_TEAMCHAT, Escape(char('A' + PrintColors[4]))},
		{PRINT_LOG, Escape('B')},
		{PRINT_ECHO, Escape('B')},
		{PRINT_BOLD, Escape('D')},
	};
	for (const Case& c : cases)
	{
		FConsoleBuffer buffer;
		buffer.AddText(c.level, "text\n");
		EXPECT_EQ(Stored(buffer)[0], c.prefix + "text") << "level " << c.level;
	}
}

TEST_F(ConsoleBufferTest, FormattingIsIncremental)
{
	FConsoleBuffer buffer;
	buffer.AddText(PRINT_HIGH, "one\n");
	buffer.AddText(PRINT_HIGH, "two\n");
	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 2u);
	EXPECT_EQ(Shown(buffer), (std::vector<std::string>{Escape('B') + "one", Escape('B') + "two"}));

	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 0u);

	buffer.AddText(PRINT_HIGH, "three");
	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 1u);
	// The open line grows: only it is broken again.
	buffer.AddText(PRINT_HIGH, " more\n");
	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 1u);
	EXPECT_EQ(Shown(buffer).back(), Escape('B') + "three more");
	EXPECT_EQ(buffer.GetFormattedLineCount(), 3u);

	// Another width or font breaks everything again.
	buffer.FormatText(&font, 100);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 3u);
	FakeFont other(10, 4);
	buffer.FormatText(&other, 100);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 3u);
}

TEST_F(ConsoleBufferTest, LongLinesBreakAtBlanksAndKeepTheirColour)
{
	FConsoleBuffer buffer;
	// 8 pixels a character, 48 pixels wide: six characters a display line.
	buffer.AddText(PRINT_BOLD, "abc def ghijklmnop\nnext\n");
	buffer.FormatText(&font, 48);
	const std::vector<std::string> shown = Shown(buffer);
	ASSERT_EQ(shown.size(), 5u);
	EXPECT_EQ(shown[0], Escape('D') + "abc");
	EXPECT_EQ(shown[1], Escape('D') + "def");
	EXPECT_EQ(shown[2], Escape('D') + "ghijkl");
	EXPECT_EQ(shown[3], Escape('D') + "mnop");
	EXPECT_EQ(shown[4], Escape('D') + "next");
	EXPECT_EQ(buffer.GetLines()[2].Width, 48u);
}

TEST_F(ConsoleBufferTest, EmptyLineStillTakesADisplayLine)
{
	FConsoleBuffer buffer;
	buffer.AddText(PRINT_HIGH, "\n");
	buffer.AddText(PRINT_HIGH, "after\n");
	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetFormattedLineCount(), 2u);
	EXPECT_EQ(buffer.GetLines()[0].Width, 0u);
}

TEST_F(ConsoleBufferTest, ResizeAndClearDropLinesAndFormatAgain)
{
	FConsoleBuffer buffer;
	for (int i = 0; i < 10; i++)
	{
		buffer.AddText(PRINT_HIGH, (std::to_string(i) + "\n").c_str());
	}
	buffer.FormatText(&font, 200);
	buffer.ResizeBuffer(20);
	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 0u) << "nothing trimmed, nothing to redo";

	buffer.ResizeBuffer(4);
	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetLinesBrokenLastFormat(), 4u);
	EXPECT_EQ(Stored(buffer).front(), Escape('B') + "6");

	buffer.Clear();
	buffer.FormatText(&font, 200);
	EXPECT_EQ(buffer.GetFormattedLineCount(), 0u);
}

TEST_F(ConsoleBufferTest, TickerTrimsToTheBufferSize)
{
	FBaseCVar::m_UseCallback = true;
	con_buffersize = 200;
	AddLines(250);
	conbuffer->FormatText(&font, 600);
	C_Ticker();
	ASSERT_EQ(conbuffer->GetStoredLines().Size(), 200u);
	EXPECT_EQ(Stored(*conbuffer).front(), Escape('B') + "line 50");
	conbuffer->FormatText(&font, 600);
	EXPECT_EQ(conbuffer->GetLinesBrokenLastFormat(), 200u);
}

TEST_F(ConsoleBufferTest, BufferSizeAndAlphaAreKeptInRange)
{
	FBaseCVar::m_UseCallback = true;
	struct IntCase
	{
		int set;
		int read;
	};
	for (const IntCase& c : {IntCase{50, 128}, IntCase{0, 128}, IntCase{127, 128}, IntCase{128, 128},
			 IntCase{5000, 5000}, IntCase{-5, -5}})
	{
		con_buffersize = c.set;
		EXPECT_EQ(*con_buffersize, c.read) << "set " << c.set;
	}
	struct FloatCase
	{
		float set;
		float read;
	};
	for (const FloatCase& c : {FloatCase{1.5f, 1.f}, FloatCase{-1.f, 0.f}, FloatCase{0.5f, 0.5f}})
	{
		con_alpha = c.set;
		EXPECT_FLOAT_EQ(*con_alpha, c.read) << "set " << c.set;
	}
}

TEST_F(ConsoleBufferTest, NegativeBufferSizeTrimsNothing)
{
	FBaseCVar::m_UseCallback = true;
	con_buffersize = -5;
	AddLines(300);
	C_Ticker();
	EXPECT_EQ(conbuffer->GetStoredLines().Size(), 300u);
}

TEST_F(ConsoleBufferTest, StrayBytesShowAsSingleCharacters)
{
	FConsoleBuffer buffer;
	// 0x80 and 0x9F are Windows-1252 characters, 0xE9 Latin-1.
	buffer.AddText(PRINT_HIGH, "\x80\x9f\xe9!\n");
	buffer.FormatText(&font, 600);
	ASSERT_EQ(buffer.GetFormattedLineCount(), 1u);
	const FBrokenLines& line = buffer.GetLines()[0];
	EXPECT_EQ(line.Width, 4u * 8u) << "four characters of eight pixels";
	EXPECT_EQ(std::string(line.Text.GetChars()), Escape('B') + "\u20ac\u0178\u00e9!");
	EXPECT_EQ(font.StringWidth("\x80\x9f\xe9!"), 32);
}

TEST_F(ConsoleBufferTest, MegabyteLineStaysOneStoredLine)
{
	FConsoleBuffer buffer;
	const std::string huge(1 << 20, 'a');
	buffer.AddText(PRINT_HIGH, huge.c_str());
	buffer.AddText(PRINT_HIGH, "bb");
	buffer.AddText(PRINT_HIGH, "cc\n");
	ASSERT_EQ(buffer.GetStoredLines().Size(), 1u);
	EXPECT_EQ(buffer.GetStoredLines()[0].Len(), huge.size() + 2 + 4);

	// 600 pixels hold 75 characters.
	buffer.FormatText(&font, 600);
	const unsigned characters = unsigned(huge.size()) + 4;
	EXPECT_EQ(buffer.GetFormattedLineCount(), (characters + 74) / 75);
	EXPECT_EQ(buffer.GetLines()[0].Width, 600u);
	EXPECT_EQ(std::string(buffer.GetLines().Last().Text.GetChars()).substr(2).back(), 'c');
}

TEST(BreakLines, EdgeCases)
{
	FakeFont font(10, 8);
	EXPECT_EQ(V_BreakLines(&font, 100, "").Size(), 0u);
	EXPECT_EQ(V_BreakLines(nullptr, 100, "abc").Size(), 0u);
	// Narrower than one character: one character a line, never an endless loop.
	auto narrow = V_BreakLines(&font, 1, "abc");
	ASSERT_EQ(narrow.Size(), 3u);
	EXPECT_STREQ(narrow[2].Text.GetChars(), "c");
	// A line cut for width keeps its colour even without colour preservation;
	// only a line feed ends it then.
	auto plain = V_BreakLines(&font, 24, "\x1c" "Dabc def", false);
	ASSERT_EQ(plain.Size(), 2u);
	EXPECT_STREQ(plain[1].Text.GetChars(), "\x1c" "Ddef");
	auto fed = V_BreakLines(&font, 240, "\x1c" "Dabc\ndef", false);
	ASSERT_EQ(fed.Size(), 2u);
	EXPECT_STREQ(fed[1].Text.GetChars(), "def");
	auto kept = V_BreakLines(&font, 24, "\x1c[Gold]abc def", true);
	ASSERT_EQ(kept.Size(), 2u);
	EXPECT_STREQ(kept[1].Text.GetChars(), "\x1c[Gold]def");
	// Double-width characters count double.
	auto wide = V_BreakLines(&font, 32, "\u4e00\u4e00\u4e00");
	ASSERT_EQ(wide.Size(), 2u);
	EXPECT_EQ(wide[0].Width, 32u);
}
}
