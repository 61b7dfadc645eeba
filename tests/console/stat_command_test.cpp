#include <string>

#include <gtest/gtest.h>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "support/print_capture.h"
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

std::string RunStat(const char* line)
{
	PrintCapture output;
	FCommandLine argv(line);
	FConsoleCommand* command = FConsoleCommand::FindByName("stat");
	EXPECT_NE(command, nullptr);
	if (command != nullptr)
	{
		command->Run(argv, 0);
	}
	return output.text;
}

// The usage line and the listing; statistics of other subsystems linked into
// the program may be listed around the test's own.
void ExpectListing(const std::string& output, const std::string& ownLines)
{
	const std::string header = "Usage: stat <statistics>\nAvailable stats:\n";
	EXPECT_EQ(output.substr(0, header.size()), header);
	EXPECT_NE(output.find(ownLines, header.size()), std::string::npos) << output;
}

}

TEST(StatsTest, CommandListsTogglesAndReportsUnknownNames)
{
	TextStat fps("fps", "");
	TextStat second("second", "");

	ExpectListing(RunStat("stat"), "  second\n  fps\n");
	EXPECT_EQ(RunStat("stat FPS"), "");
	EXPECT_TRUE(fps.IsActive());
	ExpectListing(RunStat("stat"), "  second\n *fps\n");
	ExpectListing(RunStat("stat fps second"), "  second\n *fps\n");
	EXPECT_TRUE(fps.IsActive());
	EXPECT_EQ(RunStat("stat fps"), "");
	EXPECT_FALSE(fps.IsActive());
	EXPECT_EQ(RunStat("stat nosuch"), "Unknown stat: nosuch\n");

	PrintCapture output;
	FStat::EnableStat("Second", true);
	FStat::EnableStat("Second", true);
	EXPECT_TRUE(second.IsActive());
	FStat::EnableStat("third", false);
	EXPECT_EQ(output.text, "Unknown stat: third\n");
}
