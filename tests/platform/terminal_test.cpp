// Console output on a terminal: colour sequences and the progress bar, with
// standard output put on a pseudo-terminal of a known size.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/cvars.h"
#include "console/terminal.h"
#include "draw2d/font.h"

namespace
{

// Standard output goes to the slave side of a pseudo-terminal (raw, so the
// bytes arrive unchanged) or to a pipe until Finish returns what was written.
class CapturedStdout
{
public:
	static CapturedStdout Terminal(unsigned short columns, unsigned short rows)
	{
		CapturedStdout capture;
		capture.reader = posix_openpt(O_RDWR | O_NOCTTY);
		EXPECT_GE(capture.reader, 0);
		EXPECT_EQ(grantpt(capture.reader), 0);
		EXPECT_EQ(unlockpt(capture.reader), 0);
		capture.writer = open(ptsname(capture.reader), O_RDWR | O_NOCTTY);
		EXPECT_GE(capture.writer, 0);
		termios mode {};
		tcgetattr(capture.writer, &mode);
		cfmakeraw(&mode);
		tcsetattr(capture.writer, TCSANOW, &mode);
		winsize size {};
		size.ws_col = columns;
		size.ws_row = rows;
		ioctl(capture.writer, TIOCSWINSZ, &size);
		capture.Redirect();
		return capture;
	}

	static CapturedStdout Pipe()
	{
		CapturedStdout capture;
		int ends[2];
		EXPECT_EQ(pipe(ends), 0);
		capture.reader = ends[0];
		capture.writer = ends[1];
		capture.Redirect();
		return capture;
	}

	std::string Finish()
	{
		fflush(stdout);
		dup2(saved, STDOUT_FILENO);
		close(saved);
		close(writer);
		fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) | O_NONBLOCK);
		std::string text;
		char buffer[4096];
		for (;;)
		{
			const ssize_t count = read(reader, buffer, sizeof(buffer));
			if (count <= 0) break;
			text.append(buffer, size_t(count));
		}
		close(reader);
		return text;
	}

private:
	void Redirect()
	{
		fflush(stdout);
		saved = dup(STDOUT_FILENO);
		dup2(writer, STDOUT_FILENO);
	}

	int reader = -1;
	int writer = -1;
	int saved = -1;
};

std::string Erase(int rows)
{
	return "\x1b" "7\x1b[" + std::to_string(rows) + ";0H\x1b[0J\x1b" "8";
}

class TerminalOutput : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedFourBit = con_4bitansi;
		savedAnsi = con_printansi;
		con_4bitansi = false;
		con_printansi = true;
	}
	void TearDown() override
	{
		con_4bitansi = savedFourBit;
		con_printansi = savedAnsi;
		StartScreenShowsProgress = false;
	}
	bool savedFourBit = false;
	bool savedAnsi = true;
};

TEST_F(TerminalOutput, ProgressBarFillsItsShareOfTheLastLine)
{
	CapturedStdout terminal = CapturedStdout::Terminal(80, 24);
	RedrawProgressBar(1, 4);
	const std::string written = terminal.Finish();
	const std::string bar = std::string(20, '=') + std::string(59, '.');
	EXPECT_EQ(written, Erase(24) + "\x1b" "7\x1b[24;0H\x1b[2K[" + bar + "\x1b[24;80H]\x1b" "8");

	struct Case
	{
		int current, max;
		int equals;
	};
	// Over-full and negative shares are clamped; the smallest share still
	// shows one mark.
	const Case cases[] = { { 9, 4, 9 }, { -3, 4, 0 }, { 1, 1000, 0 }, { 1, 9, 1 } };
	for (const Case& test : cases)
	{
		CapturedStdout narrow = CapturedStdout::Terminal(10, 5);
		RedrawProgressBar(test.current, test.max);
		const std::string text = narrow.Finish();
		const std::string expected = std::string(size_t(test.equals), '=') + std::string(size_t(9 - test.equals), '.');
		EXPECT_NE(text.find("[" + expected + "\x1b[5;10H]"), std::string::npos) << test.current << "/" << test.max;
	}
}

TEST_F(TerminalOutput, NoBarWithoutRoomOrWithoutATerminal)
{
	CapturedStdout terminal = CapturedStdout::Terminal(0, 0);
	RedrawProgressBar(1, 2);
	EXPECT_EQ(terminal.Finish(), Erase(0));

	CapturedStdout pipe = CapturedStdout::Pipe();
	RedrawProgressBar(1, 2);
	CleanProgressBar();
	EXPECT_EQ(pipe.Finish(), "");
}

TEST_F(TerminalOutput, ColourEscapesOnATerminalAndOffIt)
{
	CapturedStdout terminal = CapturedStdout::Terminal(80, 24);
	I_PrintStr("a\x1cGred\x1c[Gold]gold\n");
	EXPECT_EQ(terminal.Finish(), "a\x1b[38;2;255;48;48mred\x1b[38;2;255;215;0mgold\n\x1b[0m")
		<< "colour names come from the font code";

	con_4bitansi = true;
	CapturedStdout fourBit = CapturedStdout::Terminal(80, 24);
	I_PrintStr("\x1cGred\x1c" "Cgray");
	EXPECT_EQ(fourBit.Finish(), "\x1b[91mred\x1b[37mgray\x1b[0m");

	CapturedStdout pipe = CapturedStdout::Pipe();
	I_PrintStr("plain\x1cGtext\x1c");
	EXPECT_EQ(pipe.Finish(), "plaintext");
}

TEST_F(TerminalOutput, SixteenColourPalette)
{
	struct Case
	{
		uint32_t rgb;
		const char* sequence;
	};
	const Case cases[] = {
		{ 0xFF0000, "\x1b[91m" },
		{ 0x808080, "\x1b[37m" },
		{ 0x202020, "\x1b[90m" },
		{ 0xF0F0F0, "\x1b[97m" },
		{ 0x800000, "\x1b[31m" },
		{ 0x00FFFF, "\x1b[96m" },
		{ 0xFFFF00, "\x1b[93m" },
	};
	for (const Case& test : cases)
	{
		EXPECT_STREQ(I_TerminalColor(test.rgb, true).GetChars(), test.sequence) << std::hex << test.rgb;
	}
	EXPECT_STREQ(I_TerminalColor(0x102030, false).GetChars(), "\x1b[38;2;16;32;48m");
}

TEST_F(TerminalOutput, PrintingKeepsTheProgressBarBelow)
{
	CapturedStdout first = CapturedStdout::Terminal(20, 10);
	RedrawProgressBar(1, 2);
	first.Finish();

	StartScreenShowsProgress = true;
	CapturedStdout terminal = CapturedStdout::Terminal(20, 10);
	I_PrintStr("line\n");
	const std::string text = terminal.Finish();
	EXPECT_EQ(text.rfind(Erase(10) + "line\n\x1b[0m", 0), 0u) << "erased first";
	EXPECT_NE(text.find("[" + std::string(10, '=') + std::string(9, '.') + "\x1b[10;20H]"), std::string::npos)
		<< "and drawn again with the last values";
}

TEST(FontColorEscapes, ArgumentsAndWhereTheyEnd)
{
	struct Case
	{
		const char* text;
		int range;
		size_t length;
	};
	const Case cases[] = {
		{ "Gx", CR_RED, 1 },
		{ "gx", CR_RED, 1 },
		{ "-x", 11, 1 },
		{ "+x", 10, 1 },
		{ "[Gold]x", CR_GOLD, 6 },
		{ "[NoSuchColour]x", CR_UNTRANSLATED, 14 },
		{ "[Gold", -1, 5 },
		{ "", -1, 0 },
		{ "%x", -1, 1 },
	};
	for (const Case& test : cases)
	{
		const auto* start = reinterpret_cast<const uint8_t*>(test.text);
		const uint8_t* cursor = start;
		EXPECT_EQ(V_ParseFontColor(cursor, 11, 10), test.range) << test.text;
		EXPECT_EQ(size_t(cursor - start), test.length) << test.text;
	}
	EXPECT_EQ(V_LogColorFromColorRange(CR_RED), 0xFF3030u);
}

}
