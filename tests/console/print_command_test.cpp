#include <gtest/gtest.h>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "support/print_capture.h"
#include "utility/string_table.h"

TEST(StringTableLoad, PrintCommand)
{
	if (FConsoleCommand::FindByName("print") == nullptr)
	{
		GTEST_SKIP() << "the print command is not built into this program";
	}
	const gamestate_t savedState = gamestate;
	gamestate = GS_LEVEL;
	LocalStrings.InsertString(0, default_table, FName("PRINTTEST_SHOWN"), "shown text");
	LocalStrings.UpdateLanguage(nullptr);
	{
		PrintCapture output;
		C_DoCommand("print PRINTTEST_SHOWN");
		C_DoCommand("print printtest_nothing_here");
		C_DoCommand("print");
		EXPECT_EQ(output.text, "shown text\n"
							   "printtest_nothing_here unknown\n"
							   "print <name>: Print a string from the string table\n");
	}
	gamestate = savedState;
	LocalStrings.languageTables.Clear();
	LocalStrings.UpdateLanguage(nullptr);
}
