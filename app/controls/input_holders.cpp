#include "controls/input_holders.h"

#include <algorithm>
#include <cmath>
#include <limits>

JoystickInputHolder& JoystickInputHolder::shared()
{
	static JoystickInputHolder holder;
	return holder;
}

MouseInputHolder& MouseInputHolder::shared()
{
	static MouseInputHolder holder;
	return holder;
}

int64_t TouchAimDelta(float points, float sensitivity)
{
	const float whole = points >= 0 ? std::ceil(points) : std::floor(points);
	const float scaled = std::trunc(whole * sensitivity);
	if (std::isnan(scaled))
		return 0;
	constexpr float Lowest = float(std::numeric_limits<int32_t>::min());
	// The largest float below 2^31.
	constexpr float Highest = 2147483520.0f;
	return int64_t(std::clamp(scaled, Lowest, Highest));
}

void MouseInputHolder::setTouchAimDeltas(float dx, float dy, float sensitivity)
{
	deltaX = TouchAimDelta(dx, sensitivity);
	deltaY = TouchAimDelta(dy, sensitivity);
}

void MouseInputHolder::clearTouchAimDeltas()
{
	deltaX = 0;
	deltaY = 0;
}
