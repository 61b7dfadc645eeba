#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "support/utc_clock.h"
#include "utility/random.h"
#include "utility/system_time.h"

namespace
{

// Runs with the clock in UTC and the date offset and command state restored.
class SystemTime : public ::testing::Test
{
protected:
	testsupport::UtcClock clock;
	testsupport::CommandsInALevel inLevel;
	PrintCapture output;
};

}

TEST_F(SystemTime, SetDateRejectsAndAccepts)
{
	struct Case
	{
		const char* command;
		const char* printed;
	};
	const char* usage = "setdate HH:MM:SS DD-MM-YYYY: Set the current date\n";
	const Case cases[] = {
		{ "setdate 08:00:00 01-01-2000", "Invalid hour\n" },
		{ "setdate 12:09:00 01-01-2000", "Invalid minutes\n" },
		{ "setdate 12:00:x 01-01-2000", "Invalid seconds\n" },
		{ "setdate 12:00:00 0x-01-2000", "Invalid day\n" },
		{ "setdate 12:00:00 01-09-2000", "Invalid month\n" },
		{ "setdate 12:00:00 01-01-", "Invalid year\n" },
		{ "setdate 12:00 24-12-2030", usage },
		{ "setdate 12:00:00:00 24-12-2030", usage },
		{ "setdate 12:00:00 24-12", usage },
		{ "setdate 12:00:00", usage },
		{ "setdate", usage },
	};
	systemTimeOffset = 0;
	for (const Case& c : cases)
	{
		C_DoCommand(c.command);
		EXPECT_EQ(output.Take(), c.printed) << c.command;
		EXPECT_EQ(systemTimeOffset, 0) << c.command;
	}
}

TEST_F(SystemTime, SetDateMovesGetDateAndNow)
{
	C_DoCommand("setdate 12:00:00 24-12-2030");
	EXPECT_EQ(output.Take(), "");
	C_DoCommand("getdate");
	const std::string shown = output.Take();
	EXPECT_EQ(shown.substr(0, 7), "12:00:0") << shown;
	EXPECT_EQ(shown.substr(8), " 24-12-2030\n\n") << shown;

	const int64_t target = 1924344000; // 2030-12-24 12:00:00 UTC
	const int64_t now = int64_t(uint32_t(SystemTime_Now()));
	EXPECT_GE(now, target);
	EXPECT_LE(now, target + 60);

	// Octal parts: 010 is eight; hour 25 rolls over into the next day.
	C_DoCommand("setdate 25:00:010 31-12-1999");
	EXPECT_EQ(output.Take(), "");
	C_DoCommand("getdate");
	EXPECT_EQ(output.Take().substr(0, 6), "01:00:");
	const int64_t rolled = int64_t(time(nullptr)) + systemTimeOffset;
	EXPECT_GE(rolled, 946688408);
	EXPECT_LE(rolled, 946688408 + 60);
}

TEST_F(SystemTime, SetDateCorrectsDaylightSaving)
{
	// A zone with summer time written as a rule, so no zone database is
	// needed; one of the two dates lies across a switch from today.
	setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
	tzset();
	for (const char* date : { "15-07-2030", "15-01-2030" })
	{
		C_DoCommand((std::string("setdate 12:00:00 ") + date).c_str());
		EXPECT_EQ(output.Take(), "");
		C_DoCommand("getdate");
		const std::string shown = output.Take();
		EXPECT_EQ(shown.substr(0, 6), "12:00:") << shown;
		EXPECT_EQ(shown.substr(8), std::string(" ") + date + "\n\n") << shown;
	}
}

TEST_F(SystemTime, SetDateIsRefusedInUnsafeContext)
{
	systemTimeOffset = 0;
	UnsafeContext = true;
	C_DoCommand("setdate 12:00:00 24-12-2030");
	UnsafeContext = false;
	EXPECT_EQ(systemTimeOffset, 0);
	EXPECT_NE(output.Take().find("Cannot execute unsafe command"), std::string::npos);
}

//==========================================================================
// The rngseed command
//==========================================================================

TEST_F(SystemTime, RngSeedCommand)
{
	const uint32_t savedSeed = rngseed;
	const int savedStatic = staticRngSeed;
	const bool savedUse = useStaticRngSeed;
	rngseed = 4242;
	useStaticRngSeed = false;
	staticRngSeed = 0;

	struct Case
	{
		const char* command;
		const char* printed;
		bool useStatic;
		int staticSeed;
	};
	const Case cases[] = {
		{ "rngseed", "Usage: rngseed get|set|clear\n", false, 0 },
		{ "rngseed GET", "rngseed is 4242\n", false, 0 },
		{ "rngseed set", "You need to specify a value to set\n", false, 0 },
		{ "rngseed set 5", "Static rngseed 5 will be set for next game\n", true, 5 },
		{ "rngseed bogus", "", true, 5 },
		{ "rngseed set 12abc", "Static rngseed 12 will be set for next game\n", true, 12 },
		{ "rngseed set none", "Static rngseed 0 will be set for next game\n", true, 0 },
		{ "rngseed clear", "Static rngseed cleared\n", false, 0 },
	};
	for (const Case& c : cases)
	{
		C_DoCommand(c.command);
		EXPECT_EQ(output.Take(), c.printed) << c.command;
		EXPECT_EQ(useStaticRngSeed, c.useStatic) << c.command;
		EXPECT_EQ(staticRngSeed, c.staticSeed) << c.command;
	}
	EXPECT_EQ(rngseed, 4242u) << "the current seed stays";

	rngseed = savedSeed;
	staticRngSeed = savedStatic;
	useStaticRngSeed = savedUse;
}
