#pragma once
// For the life of the scope: the local clock in UTC, so that dates print
// the same on every machine, and the date offset of the system-time
// commands as it was; both are put back when it ends.

#include <cstdlib>
#include <ctime>
#include <string>

#include "utility/system_time.h"

namespace testsupport
{

class UtcClock
{
public:
	UtcClock()
	{
		const char* zone = getenv("TZ");
		hadZone = zone != nullptr;
		if (hadZone)
		{
			savedZone = zone;
		}
		setenv("TZ", "UTC", 1);
		tzset();
	}
	~UtcClock()
	{
		if (hadZone)
		{
			setenv("TZ", savedZone.c_str(), 1);
		}
		else
		{
			unsetenv("TZ");
		}
		tzset();
		systemTimeOffset = savedOffset;
	}
	UtcClock(const UtcClock&) = delete;
	UtcClock& operator=(const UtcClock&) = delete;

private:
	int64_t savedOffset = systemTimeOffset;
	bool hadZone = false;
	std::string savedZone;
};

}
