#pragma once
// A value that runs from one number to another over time, attached to a view
// under a key: the scale of its drawing ("transform.scale") or a value the
// view reads while drawing (a dashed line's "lineDashPhase"). The model
// value of the view is not changed; only what is drawn moves. Time is the
// window's clock, so a test's fake clock drives it.

#include <limits>
#include <optional>
#include <string>

#include "runloop/clock.h"

struct BasicAnimation
{
	// An endless repetition, as the largest finite count of the device's
	// animations is.
	static constexpr double repeatForever = std::numeric_limits<float>::max();

	std::string keyPath;
	double fromValue = 0;
	double toValue = 0;
	TimeInterval duration = 0.25;
	// Runs back to fromValue after each run to toValue; a repetition is
	// then both ways.
	bool autoreverses = false;
	// How many repetitions; below 1 counts as 1.
	double repeatCount = 1;
	// When the first repetition starts; set when the view is first drawn
	// with the animation, unless given.
	std::optional<Clock::TimePoint> beginTime;

	// The value at the time (fromValue before the start), linear in between;
	// none once every repetition is over, or for a duration that is not a
	// positive number.
	std::optional<double> valueAt(Clock::TimePoint now) const;
};
