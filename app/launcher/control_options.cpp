#include "launcher/control_options.h"

namespace
{
float AimSensitivity = 1.0f;
float TouchJoystickDeadzone = 10.0f;
float TouchControlsOpacity = 0.8f;
bool TouchControlHapticFeedback = true;
bool EnableTouchControlsGuideOverlay = true;
bool TouchButtonDraggingToAim = true;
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

float ControlOptionsViewModel::touchControlsOpacity()
{
	return TouchControlsOpacity;
}

void ControlOptionsViewModel::setTouchControlsOpacity(float value)
{
	TouchControlsOpacity = value;
}

bool ControlOptionsViewModel::touchControlHapticFeedback()
{
	return TouchControlHapticFeedback;
}

void ControlOptionsViewModel::setTouchControlHapticFeedback(bool on)
{
	TouchControlHapticFeedback = on;
}

bool ControlOptionsViewModel::enableTouchControlsGuideOverlay()
{
	return EnableTouchControlsGuideOverlay;
}

void ControlOptionsViewModel::setEnableTouchControlsGuideOverlay(bool on)
{
	EnableTouchControlsGuideOverlay = on;
}

bool ControlOptionsViewModel::touchButtonDraggingToAim()
{
	return TouchButtonDraggingToAim;
}

void ControlOptionsViewModel::setTouchButtonDraggingToAim(bool on)
{
	TouchButtonDraggingToAim = on;
}
