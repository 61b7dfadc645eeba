#include "scripting/natives/system_time_natives.h"

#include <cstring>
#include <ctime>

#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "utility/system_time.h"

namespace
{

constexpr size_t FormatBufferSize = 1024;

// The conversions every strftime we run on knows; anything else would
// depend on the platform's library.
constexpr const char ValidConversions[] = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ";

void ValidateFormat(const char* format)
{
	for (const char* p = format; *p != 0; p++)
	{
		if (*p != '%')
		{
			continue;
		}
		const char next = p[1];
		if (next == '%' || (next != 0 && strchr(ValidConversions, next) != nullptr))
		{
			p++;
			continue;
		}
		const char specifier[3] = { '%', next, 0 };
		ThrowAbortException(X_FORMAT_ERROR, "'%s' is not a valid format specifier of SystemTime.Format()", specifier);
	}
}

}

FString SystemTime_Format(const FString& format, int timestamp)
{
	ValidateFormat(format.GetChars());
	const time_t when = time_t(timestamp);
	struct tm broken;
	if (localtime_r(&when, &broken) == nullptr)
	{
		return FString();
	}
	char buffer[FormatBufferSize];
	const size_t length = strftime(buffer, sizeof(buffer), format.GetChars(), &broken);
	if (length == 0)
	{
		return FString();
	}
	return FString(buffer, length);
}

VELMOR_NATIVE_DIRECT(_SystemTime, Now, SystemTime_Now)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(SystemTime_Now());
	return 1;
}

VELMOR_NATIVE_DIRECT(_SystemTime, Format, SystemTime_Format)
{
	if (paramCount < 1 || param[0].a == nullptr)
	{
		NullParam("format");
	}
	const FString result = SystemTime_Format(*static_cast<const FString*>(param[0].a), paramCount > 1 ? param[1].i : 0);
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetString(result);
	return 1;
}
