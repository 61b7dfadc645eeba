#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "objects/registration_sections.h"
#include "scripting/natives/system_time_natives.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "support/utc_clock.h"
#include "utility/engine_errors.h"
#include "utility/system_time.h"

namespace
{

// Runs with the clock in UTC and the date offset restored.
class SystemTime : public ::testing::Test
{
protected:
	testsupport::UtcClock clock;
};

const NativeFunctionRecord* SystemTimeNative(const char* name)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "_SystemTime") == 0 && strcmp(record->FunctionName, name) == 0)
		{
			found = record;
		}
	});
	return found;
}

}

TEST_F(SystemTime, FormatConversionsAndAborts)
{
	EXPECT_STREQ(SystemTime_Format("%Y-%m-%d", 0).GetChars(), "1970-01-01");
	EXPECT_STREQ(SystemTime_Format("100%%", 0).GetChars(), "100%");
	EXPECT_STREQ(SystemTime_Format("%H:%M:%S", -1).GetChars(), "23:59:59") << "timestamps are signed";
	EXPECT_STREQ(SystemTime_Format("", 0).GetChars(), "");

	struct Case
	{
		const char* format;
		const char* specifier;
	};
	const Case cases[] = { { "%Q", "%Q" }, { "ok %Y then %", "%" }, { "%%%", "%" }, { "%E", "%E" } };
	for (const Case& c : cases)
	{
		try
		{
			SystemTime_Format(c.format, 0);
			ADD_FAILURE() << "no abort for " << c.format;
		}
		catch (const CVMAbortException& error)
		{
			const std::string expected = std::string("VM execution aborted: string format failed. '") + c.specifier +
				"' is not a valid format specifier of SystemTime.Format()";
			EXPECT_EQ(std::string(error.GetMessage()), expected);
		}
	}
}

TEST_F(SystemTime, NativesAreRegistered)
{
	const NativeFunctionRecord* format = SystemTimeNative("Format");
	const NativeFunctionRecord* now = SystemTimeNative("Now");
	ASSERT_NE(format, nullptr);
	ASSERT_NE(now, nullptr);
	EXPECT_NE(format->DirectEntry, nullptr);
	EXPECT_NE(now->DirectEntry, nullptr);

	const FString pattern = "%d.%m.%Y";
	VMValue params[2] = { VMValue(&pattern), VMValue(86400) };
	FString result;
	VMReturn ret(&result);
	EXPECT_EQ(format->Entry(params, 2, &ret, 1), 1);
	EXPECT_STREQ(result.GetChars(), "02.01.1970");
	EXPECT_EQ(format->Entry(params, 2, &ret, 0), 0) << "no result asked, none written";

	const FString bad = "%Q";
	VMValue badParams[2] = { VMValue(&bad), VMValue(0) };
	EXPECT_THROW(format->Entry(badParams, 2, &ret, 1), CVMAbortException);

	systemTimeOffset = 1000;
	int stamp = 0;
	VMReturn stampRet(&stamp);
	ASSERT_EQ(now->Entry(nullptr, 0, &stampRet, 1), 1);
	const int64_t expected = int64_t(time(nullptr)) + 1000;
	EXPECT_GE(int64_t(uint32_t(stamp)), expected - 60);
	EXPECT_LE(int64_t(uint32_t(stamp)), expected);
}
