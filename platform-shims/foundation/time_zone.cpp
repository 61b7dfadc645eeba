#include "foundation/time_zone.h"

#include <cstdlib>

void PinLocalTimeZone()
{
	if (std::getenv("TZ") == nullptr)
		setenv("TZ", ":/etc/localtime", 0);
}
