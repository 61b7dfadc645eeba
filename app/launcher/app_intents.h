#pragma once
// The two actions the application declares to the system's shortcuts and
// control centre. Neither carries launcher logic: running the first brings
// the application to the front (the system does that before perform), the
// second does nothing. Linux has no such service, so nothing registers them
// here; they exist so that the declarations stay one with the device's.

#include <string_view>

// What perform completes with: no value, no dialog.
struct IntentResult
{
	bool operator==(const IntentResult&) const = default;
};

struct LaunchAppIntent
{
	static constexpr std::string_view title = "Launch App";
	static constexpr bool openAppWhenRun = true;

	IntentResult perform() const { return {}; }
};

struct PerformAction
{
	static constexpr std::string_view title = "Perform action";
	static constexpr bool openAppWhenRun = false;

	IntentResult perform() const { return {}; }
};
