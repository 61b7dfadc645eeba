#include "views/animation.h"

#include <cmath>

std::optional<double> BasicAnimation::valueAt(Clock::TimePoint now) const
{
	if (!(duration > 0) || !std::isfinite(duration))
		return std::nullopt;
	const Clock::TimePoint begin = beginTime.value_or(now);
	if (now < begin)
		return fromValue;
	const double elapsed = ToSeconds(now - begin);
	const double cycle = autoreverses ? 2 * duration : duration;
	const double repetitions = repeatCount >= 1 ? repeatCount : 1;
	if (elapsed >= cycle * repetitions)
		return std::nullopt;
	double progress = std::fmod(elapsed, cycle) / duration;
	if (progress > 1)
		progress = 2 - progress;
	return fromValue + (toValue - fromValue) * progress;
}
