#include <gtest/gtest.h>

#include <ctime>

#include "utility/system_time.h"

namespace
{

TEST(SystemTimeNow, AddsTheOffsetAndWrapsTo32Bits)
{
	const int64_t savedOffset = systemTimeOffset;
	// An offset that carries the sum past 2^32 wraps, as the script's int does.
	for (const int64_t offset : { int64_t(0), int64_t(86400), int64_t(-3600), int64_t(1) << 32 })
	{
		systemTimeOffset = offset;
		const int64_t before = int64_t(time(nullptr));
		const uint32_t now = uint32_t(SystemTime_Now());
		const int64_t after = int64_t(time(nullptr));
		EXPECT_GE(now, uint32_t(before + offset)) << offset;
		EXPECT_LE(now, uint32_t(after + offset)) << offset;
	}
	systemTimeOffset = savedOffset;
}

}
