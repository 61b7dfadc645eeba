#include "utility/system_time.h"

#include <ctime>

int64_t systemTimeOffset = 0;

int SystemTime_Now()
{
	const time_t now = time(nullptr);
	if (now == time_t(-1))
	{
		return -1;
	}
	return int(uint32_t(int64_t(now) + systemTimeOffset));
}
