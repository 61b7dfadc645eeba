// "getdate" and "setdate": the date as the game sees it, and a pretended one.

#include <ctime>

#include "console/dispatch.h"
#include "utility/fstring.h"
#include "utility/printf.h"
#include "utility/system_time.h"

namespace
{

constexpr size_t FormatBufferSize = 1024;

void PrintSetDateUsage()
{
	Printf("setdate HH:MM:SS DD-MM-YYYY: Set the current date\n");
}

}

CCMD(getdate)
{
	const time_t now = time_t(int64_t(time(nullptr)) + systemTimeOffset);
	struct tm broken;
	char buffer[FormatBufferSize];
	if (localtime_r(&now, &broken) == nullptr || strftime(buffer, sizeof(buffer), "%H:%M:%S %d-%m-%Y%n", &broken) == 0)
	{
		Printf("Error Retrieving Current Date\n");
		return;
	}
	Printf("%s\n", buffer);
}

UNSAFE_CCMD(setdate)
{
	if (argv.argc() != 3)
	{
		PrintSetDateUsage();
		return;
	}
	const time_t now = time(nullptr);
	struct tm current;
	if (localtime_r(&now, &current) == nullptr)
	{
		Printf("Unable to set the date\n");
		return;
	}

	const FString timeText = argv[1];
	const FString dateText = argv[2];
	const auto timeParts = timeText.Split(":", FString::KeepEmpty);
	const auto dateParts = dateText.Split("-", FString::KeepEmpty);
	if (timeParts.Size() != 3 || dateParts.Size() != 3)
	{
		PrintSetDateUsage();
		return;
	}

	const FString* parts[6] = { &timeParts[0], &timeParts[1], &timeParts[2], &dateParts[0], &dateParts[1], &dateParts[2] };
	static const char* const errors[6] = { "Invalid hour\n", "Invalid minutes\n", "Invalid seconds\n", "Invalid day\n",
		"Invalid month\n", "Invalid year\n" };
	long values[6];
	for (int i = 0; i < 6; i++)
	{
		if (!parts[i]->IsInt())
		{
			Printf("%s", errors[i]);
			return;
		}
		// Base 0: "010" is eight, as for every integer the console reads.
		values[i] = long(parts[i]->ToLong(0));
	}

	struct tm requested = current;
	requested.tm_hour = int(values[0]);
	requested.tm_min = int(values[1]);
	requested.tm_sec = int(values[2]);
	requested.tm_mday = int(values[3]);
	requested.tm_mon = int(values[4]) - 1;
	requested.tm_year = int(values[5]) - 1900;
	struct tm currentCopy = current;
	const time_t requestedTime = mktime(&requested);
	const time_t currentTime = mktime(&currentCopy);
	if (requestedTime == time_t(-1) || currentTime == time_t(-1))
	{
		Printf("Unable to set the date\n");
		return;
	}

	int64_t offset = int64_t(requestedTime) - int64_t(currentTime);

	// The current time's daylight-saving flag went into the conversion; when
	// the requested date lies on the other side of a switch, the shown hour
	// is one off, which this puts right.
	const time_t shown = time_t(int64_t(now) + offset);
	struct tm shownTime;
	if (localtime_r(&shown, &shownTime) != nullptr)
	{
		const long hour = shownTime.tm_hour;
		const long wanted = values[0];
		if (hour == wanted - 1 || hour == wanted + 23)
		{
			offset += 3600;
		}
		else if (hour == wanted + 1 || hour == wanted - 23)
		{
			offset -= 3600;
		}
	}
	systemTimeOffset = offset;
}
