#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/command_buffer.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/tab_completion.h"
#include "command_recorder.h"
#include "support/print_capture.h"
#include "console/cvar_definitions.h"

namespace
{
// A name in the completion list for the lifetime of the object.
class TabName
{
public:
	explicit TabName(const char* name) : name(name) { C_AddTabCommand(name); }
	~TabName() { C_RemoveTabCommand(name.c_str()); }

private:
	std::string name;
};

class TabComplete : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedScale = con_scale;
		savedNoList = con_notablist;
		con_scale = 1;
		con_notablist = false;
		ConsoleInput.columns = 80;
	}
	void TearDown() override
	{
		con_scale = savedScale;
		con_notablist = savedNoList;
		Type("");
	}

	// Typing resets the completion state, as every edit of the line does.
	void Type(const char* line)
	{
		ConsoleInput.SetString(line);
		C_ResetTabCompletion();
	}
	std::string Tab(bool forward = true)
	{
		C_TabComplete(forward);
		return ConsoleInput.GetText().GetChars();
	}
	std::vector<std::string> Presses(int count, bool forward = true)
	{
		std::vector<std::string> lines;
		for (int i = 0; i < count; i++)
		{
			lines.push_back(Tab(forward));
		}
		return lines;
	}

	int savedScale = 4;
	bool savedNoList = false;
	PrintCapture output;
};

using Lines = std::vector<std::string>;

TEST_F(TabComplete, SingleMatchCompletesAndTheNextPressRestoresThePrefix)
{
	TabName solo("tqzsolo");
	Type("tqzs");
	EXPECT_EQ(Presses(3), (Lines{ "tqzsolo ", "tqzs", "tqzsolo " }));
	EXPECT_EQ(output.Take(), "");

	// The prefix comes back in the letter case of the completion.
	Type("TQZS");
	EXPECT_EQ(Presses(2), (Lines{ "tqzsolo ", "tqzs" }));
}

TEST_F(TabComplete, LeadingBlanksStayInTheLine)
{
	TabName solo("tqzsolo");
	Type("   tqzs");
	EXPECT_EQ(Presses(2), (Lines{ "   tqzsolo ", "   tqzs" }));
}

TEST_F(TabComplete, LinesThatCompleteNothingStayAsTheyAre)
{
	TabName solo("tqzsolo");
	const char* lines[] = { "", "    ", "tqzsolo more", "tqnothing", "tqzs " };
	for (const char* line : lines)
	{
		Type(line);
		EXPECT_EQ(Tab(), line);
		EXPECT_EQ(Tab(false), line);
	}
	EXPECT_EQ(output.Take(), "");
}

class ThreeMatches : public TabComplete
{
protected:
	FConsoleCommand command{ "tqxcmd_a", nullptr };
	FIntCVar variable{ "tqxcmd_b", 0, 0 };
	FakeAlias alias{ "tqxcmd_c", nullptr };
};

TEST_F(ThreeMatches, ListExtendsToTheCommonPrefixThenPressesCycle)
{
	Type("tqx");
	EXPECT_EQ(Tab(), "tqxcmd_");
	EXPECT_EQ(output.Take(),
		"\x1cHCompletions for tqx:\n"
		"\x1cNtqxcmd_a   \x1c" "Dtqxcmd_b   \x1cGtqxcmd_c   \n");
	EXPECT_EQ(Presses(5), (Lines{ "tqxcmd_a ", "tqxcmd_b ", "tqxcmd_c ", "tqxcmd_", "tqxcmd_a " }));
	EXPECT_EQ(output.Take(), "");
}

TEST_F(ThreeMatches, ShiftTabWalksFromTheLast)
{
	con_notablist = true;
	Type("tqx");
	EXPECT_EQ(Presses(5, false), (Lines{ "tqxcmd_c ", "tqxcmd_b ", "tqxcmd_a ", "tqx", "tqxcmd_c " }));
	EXPECT_EQ(output.Take(), "");
}

TEST_F(ThreeMatches, ShiftTabAfterTheListShowsTheFirstMatchThenWalksFromTheLast)
{
	Type("tqx");
	EXPECT_EQ(Tab(false), "tqxcmd_");
	EXPECT_EQ(Presses(6, false),
		(Lines{ "tqxcmd_a ", "tqxcmd_", "tqxcmd_c ", "tqxcmd_b ", "tqxcmd_a ", "tqxcmd_" }));
}

TEST_F(ThreeMatches, NoListWhenTurnedOff)
{
	con_notablist = true;
	Type("tqx");
	EXPECT_EQ(Presses(4), (Lines{ "tqxcmd_a ", "tqxcmd_b ", "tqxcmd_c ", "tqx" }));
	EXPECT_EQ(output.Take(), "");
}

TEST_F(ThreeMatches, ListBreaksLinesByTheScaledColumns)
{
	struct Layout
	{
		int columns;
		int scale;
		const char* names;
	};
	const Layout layouts[] = {
		{ 80, 1, "\x1cNtqxcmd_a   \x1c" "Dtqxcmd_b   \x1cGtqxcmd_c   \n" },
		{ 30, 1, "\x1cNtqxcmd_a   \x1c" "Dtqxcmd_b   \n\x1cGtqxcmd_c   \n" },
		{ 80, 4, "\x1cNtqxcmd_a   \n\x1c" "Dtqxcmd_b   \n\x1cGtqxcmd_c   \n" },
	};
	for (const Layout& layout : layouts)
	{
		ConsoleInput.columns = layout.columns;
		con_scale = layout.scale;
		Type("tqxcmd");
		Tab();
		EXPECT_EQ(output.Take(), std::string("\x1cHCompletions for tqxcmd:\n") + layout.names)
			<< layout.columns << " columns, scale " << layout.scale;
	}
}

TEST_F(TabComplete, ButtonFormsAreListedWithoutColour)
{
	TabName press("+tqbfire"), release("-tqbfire"), other("+tqbfly");
	Type("+tqbf");
	EXPECT_EQ(Tab(), "+tqbf");
	EXPECT_EQ(output.Take(), "\x1cHCompletions for +tqbf:\n+tqbfire   +tqbfly    \n");
	EXPECT_EQ(Tab(), "+tqbfire ");
}

TEST_F(TabComplete, CommandAndVariableOfOneNameShareOneEntry)
{
	auto command = std::make_unique<FConsoleCommand>("tqdual", nullptr);
	auto variable = std::make_unique<FIntCVar>("tqdual", 1, 0);
	Type("tqdu");
	EXPECT_EQ(Tab(), "tqdual ");
	EXPECT_EQ(output.Take(), "");

	command.reset();
	Type("tqdu");
	EXPECT_EQ(Tab(), "tqdual ");

	variable.reset();
	Type("tqdu");
	EXPECT_EQ(Tab(), "tqdu");
}

TEST_F(TabComplete, RefusedSecondRegistrationLeavesTheEntry)
{
	FConsoleCommand first("tqonce", nullptr);
	{
		FConsoleCommand second("tqonce", nullptr);
	}
	output.Take();
	Type("tqon");
	EXPECT_EQ(Tab(), "tqonce ");
}

TEST_F(TabComplete, RemovingANameNeverAddedChangesNothing)
{
	TabName kept("tqkept");
	C_RemoveTabCommand("tqnever_added_name");
	C_RemoveTabCommand(nullptr);
	Type("tqke");
	EXPECT_EQ(Tab(), "tqkept ");
}

//==========================================================================
// The input line
//==========================================================================

TEST(CommandBuffer, KeepsTheTextAsCodePoints)
{
	FCommandBuffer line;
	line.columns = 80;
	line.SetString("h\xc3\xa9llo \xe2\x82\xac");
	EXPECT_EQ(line.text.size(), 7u);
	EXPECT_EQ(line.cursorPos, 7u);
	EXPECT_STREQ(line.GetText().GetChars(), "h\xc3\xa9llo \xe2\x82\xac");

	// Stray bytes of older 8-bit text are read as Latin-1.
	line.SetString("a\xe9");
	EXPECT_STREQ(line.GetText().GetChars(), "a\xc3\xa9");
}

TEST(CommandBuffer, ShownPartFollowsTheCursor)
{
	struct Scroll
	{
		unsigned length;
		unsigned cursor;
		unsigned startBefore;
		unsigned startAfter;
	};
	// 10 cells wide: the cursor keeps two cells of room at the right edge.
	const Scroll scrolls[] = {
		{ 5, 5, 0, 0 },
		{ 20, 20, 0, 12 },
		{ 20, 15, 12, 12 },
		{ 20, 3, 12, 3 },
		{ 20, 0, 12, 0 },
		{ 20, 7, 0, 0 },
		{ 20, 8, 0, 0 },
		{ 20, 9, 0, 1 },
		{ 4, 2, 30, 2 },
	};
	const int savedScale = con_scale;
	con_scale = 1;
	for (const Scroll& scroll : scrolls)
	{
		FCommandBuffer line;
		line.columns = 10;
		line.text.assign(scroll.length, U'x');
		line.cursorPos = scroll.cursor;
		line.startPos = scroll.startBefore;
		line.MakeStartPosGood();
		EXPECT_EQ(line.startPos, scroll.startAfter)
			<< scroll.length << " characters, cursor " << scroll.cursor << ", start " << scroll.startBefore;
	}
	con_scale = savedScale;
}
}
