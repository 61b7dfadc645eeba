#pragma once
// Int arithmetic on numbers a script or map gave, which may be any int:
// results that do not fit are held at the nearest int instead of wrapping.

#include <algorithm>
#include <climits>
#include <cstdint>

// An argument negated: a script may give INT_MIN, which has no negation.
inline int Negated(int value)
{
	return value == INT_MIN ? INT_MAX : -value;
}

// A sum or product of arguments, computed wide, as the nearest int.
inline int Saturated(int64_t value)
{
	return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Counts a tic off a wait; true when it reaches 0. A wait a script or map
// gave as 0 or less would count down through every int before it ends, as
// good as never: it stops at the least int instead of overflowing, and the
// effect waits for good.
inline bool CountDown(int& count)
{
	if (count != INT_MIN) count--;
	return count == 0;
}
