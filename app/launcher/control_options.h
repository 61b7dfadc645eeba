#pragma once
// The control options of the launcher that the engine reads while playing.

struct ControlOptionsViewModel
{
	// Factor on the system pointer's relative motion; the launcher's options
	// screen owns the value, 1 until it sets one.
	static float aimSensitivity();
	static void setAimSensitivity(float value);
	// The virtual stick's dead zone in points, on each axis separately,
	// read at every move of the finger; 10 until the screen sets one.
	static float touchJoystickDeadzone();
	static void setTouchJoystickDeadzone(float points);
};
