// The local time zone read once: TZ names the system's zone file when it was
// unset, and a zone the user chose stays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "foundation/time_zone.h"

namespace
{

struct SavedTimeZone
{
	std::optional<std::string> saved;
	SavedTimeZone()
	{
		if (const char* value = std::getenv("TZ"))
			saved = value;
	}
	~SavedTimeZone()
	{
		if (saved)
			setenv("TZ", saved->c_str(), 1);
		else
			unsetenv("TZ");
		tzset();
	}
};

TEST(TimeZone, PinnedZoneIsTheSystemsOwnAndAChosenOneStays)
{
	SavedTimeZone restore;
	unsetenv("TZ");
	tzset();
	const std::time_t moment = 1700000000;
	std::tm before {};
	localtime_r(&moment, &before);
	PinLocalTimeZone();
	ASSERT_NE(std::getenv("TZ"), nullptr);
	EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
	tzset();
	std::tm after {};
	localtime_r(&moment, &after);
	EXPECT_EQ(after.tm_hour, before.tm_hour);
	EXPECT_EQ(after.tm_gmtoff, before.tm_gmtoff);

	setenv("TZ", "Pacific/Auckland", 1);
	PinLocalTimeZone();
	EXPECT_STREQ(std::getenv("TZ"), "Pacific/Auckland");
}

}
