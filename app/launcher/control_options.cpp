#include "launcher/control_options.h"

namespace
{
float AimSensitivity = 1.0f;
float TouchJoystickDeadzone = 10.0f;
}

float ControlOptionsViewModel::aimSensitivity()
{
	return AimSensitivity;
}

void ControlOptionsViewModel::setAimSensitivity(float value)
{
	AimSensitivity = value;
}

float ControlOptionsViewModel::touchJoystickDeadzone()
{
	return TouchJoystickDeadzone;
}

void ControlOptionsViewModel::setTouchJoystickDeadzone(float points)
{
	TouchJoystickDeadzone = points;
}
