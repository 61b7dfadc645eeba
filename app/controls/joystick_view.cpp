#include "controls/joystick_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "controls/control_options.h"
#include "controls/debug_log.h"
#include "controls/input_holders.h"
#include "views/drawing_context.h"

namespace
{

// A number as the platform prints a real by default: shortest form, with
// ".0" on whole numbers. Only the debug line uses it.
[[maybe_unused]] std::string DefaultDecimal(double value)
{
	char text[32];
	const auto [end, error] = std::to_chars(text, text + sizeof(text), value);
	std::string result(text, error == std::errc() ? end : text);
	if (std::isfinite(value) && result.find_first_of(".e") == std::string::npos)
		result += ".0";
	return result;
}

float ClampedAxis(double offset)
{
	return float(std::clamp(offset / JoystickView::baseRadius, -1.0, 1.0));
}

}

JoystickView::JoystickView(const Rect& frame) : View(frame)
{
	setBackgroundColor(std::nullopt);
}

void JoystickView::touchesBegan(const TouchSet& touches, const Event*)
{
	const Touch* finger = FirstFinger(touches);
	if (finger == nullptr)
		return;
	if (auto told = reports.lock())
		told->joystickDidBegin();
	centre = knob = finger->locationIn(this);
	touching = true;
}

void JoystickView::touchesMoved(const TouchSet& touches, const Event*)
{
	const Touch* finger = FirstFinger(touches);
	if (finger == nullptr)
		return;
	const Point at = finger->locationIn(this);
	// Each axis has its own dead zone: a square, not a circle. A dead zone
	// that is no number lets every offset through.
	const double deadZone = ControlOptionsViewModel::shared().touchJoystickDeadzone.get();
	const double dx = std::fabs(at.x - centre.x) > deadZone || std::isnan(deadZone) ? at.x - centre.x : 0;
	const double dy = std::fabs(at.y - centre.y) > deadZone || std::isnan(deadZone) ? at.y - centre.y : 0;
	CONTROLS_DEBUG_LOG("touchesMoved: dx = %s, dy = %s\n", DefaultDecimal(dx).c_str(), DefaultDecimal(dy).c_str());

	if (std::hypot(dx, dy) > baseRadius)
	{
		const double angle = std::atan2(dy, dx);
		knob = {centre.x + baseRadius * std::cos(angle), centre.y + baseRadius * std::sin(angle)};
	}
	else
	{
		knob = at;
	}
	JoystickInputHolder& holder = JoystickInputHolder::shared();
	holder.axisX = ClampedAxis(dx);
	holder.axisY = ClampedAxis(dy);
}

void JoystickView::letGo()
{
	touching = false;
	if (auto told = reports.lock())
		told->joystickDidEnd();
	JoystickInputHolder& holder = JoystickInputHolder::shared();
	holder.axisX = 0;
	holder.axisY = 0;
}

void JoystickView::touchesEnded(const TouchSet& touches, const Event*)
{
	if (FirstFinger(touches) != nullptr)
		letGo();
}

void JoystickView::touchesCancelled(const TouchSet& touches, const Event*)
{
	if (FirstFinger(touches) != nullptr)
		letGo();
}

void JoystickView::draw(DrawingContext& context) const
{
	if (!touching)
		return;
	const Rect base(centre.x - baseRadius, centre.y - baseRadius, 2 * baseRadius, 2 * baseRadius);
	context.fillEllipse(base, Color::black().withAlpha(0.5));
	const Rect knobArea(knob.x - knobRadius, knob.y - knobRadius, 2 * knobRadius, 2 * knobRadius);
	context.fillEllipse(knobArea, Color::gray());
}
