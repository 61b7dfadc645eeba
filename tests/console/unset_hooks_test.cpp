// The console's hook tables are filled by the layers above it. With them
// empty, as in a program that links nothing above the console, the console
// must still work as a program without a screen or a game would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_buffer.h"
#include "console/cvars.h"
#include "console/display_callbacks.h"
#include "console/dispatch.h"
#include "console/exec_file.h"
#include "console/keyconf.h"
#include "console/notify.h"
#include "console/scrollback.h"
#include "console/printf.h"

namespace
{

std::vector<std::string> DisplayTexts(const FConsoleBuffer& buffer)
{
	std::vector<std::string> texts;
	for (const FBrokenLines& line : buffer.GetLines())
	{
		texts.emplace_back(line.Text.GetChars());
	}
	return texts;
}

class NoNotifyText : public FNotifyBufferBase
{
public:
	void AddString(int, FString) override {}
	void Draw() override {}
};

// Empties the tables for the test and puts back whatever a higher layer
// linked into the program had installed.
class UnsetHooks : public testing::Test
{
protected:
	void SetUp() override
	{
		savedDisplay = ConsoleDisplay;
		savedKeyConf = KeyConfHooks;
		ConsoleDisplay = {};
		KeyConfHooks = {};
		savedAdder = SetDataFileAdder(nullptr);
	}
	void TearDown() override
	{
		ConsoleDisplay = savedDisplay;
		KeyConfHooks = savedKeyConf;
		SetDataFileAdder(savedAdder);
	}

private:
	ConsoleDisplayCallbacks savedDisplay{};
	KeyConfCallbacks savedKeyConf{};
	DataFileAdder savedAdder = nullptr;
};

TEST_F(UnsetHooks, ScrollBackBreaksAtLineFeedsOnly)
{
	FConsoleBuffer buffer;
	buffer.AddText(PRINT_HIGH, "first\n");
	buffer.AddText(PRINT_HIGH, "a line far wider than the width given below\n");
	buffer.FormatText(nullptr, 8);
	EXPECT_EQ(DisplayTexts(buffer),
		(std::vector<std::string>{"\x1c" "Bfirst", "\x1c" "Ba line far wider than the width given below"}));
}

TEST_F(UnsetHooks, NotifyLinesBreakAtLineFeedsAndLiveTheDefaultTicRate)
{
	NoNotifyText notify;
	// Any font pointer will do: without the drawer it is never looked at.
	FFont* font = reinterpret_cast<FFont*>(&notify);
	notify.FNotifyBufferBase::AddString(2, font, "one\ntwo\n", 8, 2.f, 0);
	ASSERT_EQ(notify.lines.Size(), 2u);
	EXPECT_STREQ(notify.lines[0].text.GetChars(), "one");
	EXPECT_STREQ(notify.lines[1].text.GetChars(), "two");
	EXPECT_EQ(notify.lines[0].timeOut, 70);
	EXPECT_EQ(notify.lineHeight, 0);
}

TEST_F(UnsetHooks, InputLineCountsOneCellPerCharacterAndDrawsNothing)
{
	const int savedScale = con_scale;
	const struct
	{
		int setting;
		int scale;
	} scales[] = {{0, 1}, {1, 1}, {3, 3}};
	for (const auto& c : scales)
	{
		con_scale = c.setting;
		EXPECT_EQ(ConsoleTextScale(), c.scale) << c.setting;
	}
	con_scale = savedScale;

	FCommandBuffer line;
	line.SetString("ab\xe4\xb8\xad");
	EXPECT_EQ(line.CalcCellSize(3), 3u);
	line.Draw(0, 0, 1, true);
}

TEST_F(UnsetHooks, PullinsJoinTheLoadListAsGivenUntilAnAdderIsInstalled)
{
	FExecList exec;
	exec.pullinList.Push("mods/extra.wad");
	exec.pullinList.Push("more.pk3");
	std::vector<std::string> list = {"base.wad"};
	exec.AddPullins(list, nullptr);
	EXPECT_EQ(list, (std::vector<std::string>{"base.wad", "mods/extra.wad", "more.pk3"}));

	static std::vector<std::string> asked;
	asked.clear();
	SetDataFileAdder([](std::vector<std::string>& wads, const char* file, FConfigFile*) {
		asked.emplace_back(file);
		wads.emplace_back(std::string("found/") + file);
		return true;
	});
	list.clear();
	exec.AddPullins(list, nullptr);
	EXPECT_EQ(asked, (std::vector<std::string>{"mods/extra.wad", "more.pk3"}));
	EXPECT_EQ(list, (std::vector<std::string>{"found/mods/extra.wad", "found/more.pk3"}));
}

TEST_F(UnsetHooks, KeySectionWithoutAGameLoadsNoSavedBindings)
{
	const bool savedParsing = KeyConfParsing;
	KeyConfParsing = true;
	MenuKeySections.Clear();
	C_DoCommand("addkeysection \"Mod keys\" modkeys");
	C_DoCommand("addmenukey \"Jump high\" +highjump");
	KeyConfParsing = savedParsing;
	ASSERT_EQ(MenuKeySections.Size(), 1u);
	EXPECT_STREQ(MenuKeySections[0].iniName.GetChars(), "modkeys");
	ASSERT_EQ(MenuKeySections[0].actions.Size(), 1u);
	EXPECT_STREQ(MenuKeySections[0].actions[0].command.GetChars(), "+highjump");
	MenuKeySections.Clear();
	activeKeySection = -1;
}

}
