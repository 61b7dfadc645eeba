#pragma once
// The script's SystemTime: Now() (utility/system_time.h) and Format().

#include "utility/fstring.h"

// SystemTime.Format(): the timestamp (without the offset) as local time in
// strftime's form; "" when formatting fails or gives nothing. A format with a
// conversion outside strftime's portable set aborts the calling script.
FString SystemTime_Format(const FString& format, int timestamp);
